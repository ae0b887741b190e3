// The enabling rules of the main window's commands, as tables of selections and run states.
#include "TreeBuilder.h"

#include "converter/queue/view/ControlRules.h"
#include "converter/queue/view/FocusReaction.h"

#include <gtest/gtest.h>

#include <string>

using namespace converter;
using namespace viewtest;

namespace {

// A queue with one of every kind a rule tells apart.
struct Queue {
    TaskTree tree;
    TaskNode* file;
    TaskNode* file2;
    TaskNode* merged;       // two inputs
    TaskNode* trimmed;      // two clips
    TaskNode* disc;         // two titles
    // title, mergedInput and clip each return the first child of their parent node.
    TaskNode* title() const { return disc->child(0); }
    TaskNode* mergedInput() const { return merged->child(0); }
    TaskNode* clip() const { return trimmed->child(0); }

    // Adds, in order, two files, a merged item of two inputs, a trimmed item with two clips and a
    // disc with two titles.
    Queue()
    {
        file = addFile(tree, "a");
        file2 = addFile(tree, "b");
        merged = addMerged(tree, {"c", "d"});
        trimmed = addTrimmed(tree, "e", 2);
        disc = addDisc(tree, 2);
    }
};

TEST(ControlRules, EditOpensOneEditableSelectedNodeOutsideARun)
{
    Queue q;
    struct Case {
        std::string what;
        std::vector<TaskNode*> selected;
        bool converting;
        bool allowed;
    };
    // Edit is allowed only for exactly one selected file, DVD title or trimmed item outside a run.
    // A disc, a merged item and the children of merged or trimmed items are refused.
    const std::vector<Case> cases = {
        {"a media file", {q.file}, false, true},
        {"a DVD title", {q.title()}, false, true},
        {"a trimmed item", {q.trimmed}, false, true},
        {"during a run", {q.file}, true, false},
        {"nothing selected", {}, false, false},
        {"two files", {q.file, q.file2}, false, false},
        {"a DVD disc", {q.disc}, false, false},
        {"a merged item", {q.merged}, false, false},
        {"an input of a merged item", {q.mergedInput()}, false, false},
        {"a clip of a trimmed item", {q.clip()}, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditAllowed(c.selected, c.converting), c.allowed) << c.what;
}

TEST(ControlRules, TheListReactionUsesTheSameEditAndStopRules)
{
    // The focus reaction once had rules of its own: it must agree with the command rules
    // whatever node has the focus.
    Queue q;
    // TaskIndex 0 puts the file in a slot, so during a run Stop selected can be enabled for it.
    q.file->data().TaskIndex = 0;
    const std::vector<std::vector<TaskNode*>> selections = {
        {q.file}, {q.merged}, {q.mergedInput()}, {q.clip()}, {q.disc}, {q.title()}, {q.file, q.file2}};
    for (bool converting : {false, true}) {
        for (const auto& selected : selections) {
            // The focused node is the first selected one; the third argument passes converting and
            // a second flag left false.
            const ListControlState s = FocusChanged(selected.front(), selected, {converting, false});
            EXPECT_EQ(s.editEnabled, EditAllowed(selected, converting));
            EXPECT_EQ(s.stopSelectedEnabled, StopSelectedEnabled(selected, converting));
        }
    }
    // Edit opens the selected node: the focus elsewhere, or nowhere, changes nothing.
    EXPECT_FALSE(FocusChanged(q.file, {q.merged}, {}).editEnabled);
    // With no focus, Edit still follows the selection.
    EXPECT_TRUE(FocusChanged(nullptr, {q.file}, {}).editEnabled);
    EXPECT_FALSE(FocusChanged(nullptr, {q.clip()}, {}).editEnabled);
}

TEST(ControlRules, MergeButtonNeedsTwoConvertibleLinesOutsideARun)
{
    struct Case {
        std::string what;
        int files;
        int mergedInputs;   // a merged item's inputs do not count
        int titles;
        bool converting;
        bool allowed;
    };
    // Merging needs two convertible lines, where files and DVD titles count. A merged item's
    // inputs do not count, so one file beside a merged item of three inputs is refused.
    const std::vector<Case> cases = {
        {"two files", 2, 0, 0, false, true},
        {"a file and a DVD title", 1, 0, 1, false, true},
        {"two files during a run", 2, 0, 0, true, false},
        {"one file", 1, 0, 0, false, false},
        {"one file and a merged item", 1, 3, 0, false, false},
        {"empty list", 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        TaskTree tree;
        for (int i = 0; i < c.files; ++i)
            addFile(tree, QString("f%1").arg(i));
        if (c.mergedInputs > 0) {
            QStringList inputs;
            for (int i = 0; i < c.mergedInputs; ++i)
                inputs << QString("m%1").arg(i);
            addMerged(tree, inputs);
        }
        if (c.titles > 0)
            addDisc(tree, c.titles);
        EXPECT_EQ(MergeButtonAllowed(tree, c.converting), c.allowed) << c.what;
    }
}

TEST(ControlRules, SelectionRules)
{
    Queue q;
    q.file->data().TaskIndex = 0;
    // -1 leaves the second file outside every slot. One such file in a selection keeps Stop
    // selected off during a run.
    q.file2->data().TaskIndex = -1;
    struct Case {
        std::string what;
        std::vector<TaskNode*> selected;
        bool converting;
        bool canMerge, remove, stopSelected;
    };
    // Merging the selection needs two or more files or titles; a merged item, trimmed item or disc
    // in it refuses the merge. During a run, merging and removing are refused.
    const std::vector<Case> cases = {
        {"two files", {q.file, q.file2}, false, true, true, false},
        {"two files during a run, one queued", {q.file, q.file2}, true, false, false, false},
        {"a file in a slot during a run", {q.file}, true, false, false, true},
        {"one file", {q.file}, false, false, true, false},
        {"a file and a DVD title", {q.file, q.title()}, false, true, true, false},
        {"a file and a merged item", {q.file, q.merged}, false, false, true, false},
        {"a file and a trimmed item", {q.file, q.trimmed}, false, false, true, false},
        {"a file and a DVD disc", {q.file, q.disc}, false, false, true, false},
        {"nothing", {}, false, false, false, false},
        {"nothing during a run", {}, true, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanMergeSelection(c.selected, c.converting), c.canMerge) << c.what;
        EXPECT_EQ(RemoveAllowed(c.selected, c.converting), c.remove) << c.what;
        EXPECT_EQ(StopSelectedEnabled(c.selected, c.converting), c.stopSelected) << c.what;
    }
}

TEST(ControlRules, ListRules)
{
    TaskTree tree;
    // An empty tree allows neither clearing nor starting.
    EXPECT_FALSE(ClearAllowed(tree, false));
    EXPECT_FALSE(StartAllowed(tree, false));
    TaskNode* n = addFile(tree, "a");
    EXPECT_TRUE(ClearAllowed(tree, false));
    EXPECT_FALSE(ClearAllowed(tree, true));
    // Start needs at least one checked node, while clearing needs only a node and no run.
    tree.setCheckState(n, TCheckState::csUncheckedNormal);
    EXPECT_FALSE(StartAllowed(tree, false)) << "nothing checked";
    tree.setCheckState(n, TCheckState::csCheckedNormal);
    EXPECT_TRUE(StartAllowed(tree, false));
    EXPECT_FALSE(StartAllowed(tree, true));
    // Pause depends only on whether a run is going.
    EXPECT_TRUE(PauseAllowed(true));
    EXPECT_FALSE(PauseAllowed(false));
}

}  // namespace

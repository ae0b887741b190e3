// Remove, Clear and the reset of trimmed items on the task tree. Under AddressSanitizer a
// selection that holds parents together with their children shows any read of a freed node.
#include "TreeBuilder.h"

#include "converter/queue/view/TaskListLogic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converter;
using namespace viewtest;

namespace {

// Gives every node of the tree in the order nodes() lists them, used as a selection that removes
// everything.
std::vector<TaskNode*> allNodes(const TaskTree& tree) { return tree.nodes(); }

TEST(Remove, MergedItemOfThreeLosesOneInputAndItsDuration)
{
    TaskTree tree;
    TaskNode* m = addMerged(tree, {"a", "b", "c"});
    // Removing b, at index 1, leaves a and c; the merged length falls from three inputs to two,
    // 20e6, and b's path leaves the input list.
    RemoveNodes(tree, {m->child(1)}, "/out");
    ASSERT_EQ(tree.topLevelCount(), 1);
    EXPECT_EQ(m->childCount(), 2);
    EXPECT_EQ(m->child(0)->data().Caption, "a");
    EXPECT_EQ(m->child(1)->data().Caption, "c");
    EXPECT_DOUBLE_EQ(m->data().Length, 20e6);
    EXPECT_DOUBLE_EQ(m->data().InputLength, 20e6);
    EXPECT_EQ(m->data().InputFileNameList, QStringList({"/in/a.avi", "/in/c.avi"}));
}

TEST(Remove, OneOfTwoMergedInputsDeletesTheMergedItem)
{
    TaskTree tree;
    addFile(tree, "before");
    TaskNode* m = addMerged(tree, {"a", "b"});
    // With one input left no merge remains, so the merged item goes while the unrelated task
    // before it stays.
    RemoveNodes(tree, {m->child(0)}, "/out");
    EXPECT_EQ(topCaptions(tree), QStringList{"before"});
}

TEST(Remove, TrimmedFileWithTwoClipsBecomesAPlainTaskWithAFreeName)
{
    QTemporaryDir out;
    TaskTree tree;
    TaskNode* other = addFile(tree, "movie");   // already writes <out>/movie.mp4
    other->data().OutputFileName = out.path() + "/movie.mp4";
    QFile f(out.path() + "/movie_1.mp4");       // and this one is on disk
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Removing one of the two clips leaves a single clip, so the item is reset to a plain media
    // file whose output name must avoid both the list's movie.mp4 and the movie_1.mp4 on disk.
    TaskNode* t = addTrimmed(tree, "movie", 2);
    RemoveNodes(tree, {t->child(0)}, out.path());
    ASSERT_EQ(tree.topLevelCount(), 2);
    const TMyRec& r = t->data();
    EXPECT_EQ(t->childCount(), 0);
    EXPECT_EQ(r.ImageIndex, TaskKind::MediaFile);
    EXPECT_EQ(r.CheckType, TCheckType::ctCheckBox);
    EXPECT_EQ(r.CheckState, TCheckState::csCheckedNormal);
    EXPECT_DOUBLE_EQ(r.InputLength, r.Length);
    EXPECT_TRUE(r.InputFileNameList.isEmpty());
    EXPECT_EQ(r.OutFileSet->FileName, r.InputFileName);
    // Each pass appends to the previous name: movie_1 is on disk, so movie_1_2.
    EXPECT_EQ(r.OutputFileName, out.path() + "/movie_1_2.mp4");
    EXPECT_EQ(r.OutFileSet->OutputFileName, r.OutputFileName);
}

TEST(Remove, TrimmedDvdTitleGoesWhole)
{
    TaskTree tree;
    TaskNode* t = addTrimmed(tree, "title", 2, TaskKind::DvdTitle);
    // A DVD title is not reset as a file is: removing one of its clips removes the whole item.
    RemoveNodes(tree, {t->child(1)}, "/out");
    EXPECT_FALSE(tree.hasNodes());
}

TEST(Remove, ClipOfThreeSubtractsItsLength)
{
    TaskTree tree;
    TaskNode* t = addTrimmed(tree, "movie", 3);
    // Removing the third clip takes its length off InputLength, leaving 4e6.
    RemoveNodes(tree, {t->child(2)}, "/out");
    EXPECT_EQ(t->childCount(), 2);
    EXPECT_DOUBLE_EQ(t->data().InputLength, 4e6);
    EXPECT_DOUBLE_EQ(t->data().Length, 60e6) << "only merged inputs take their length off";
}

TEST(Remove, LastTitleTakesItsDiscAlong)
{
    TaskTree tree;
    TaskNode* two = addDisc(tree, 2);
    TaskNode* one = addDisc(tree, 1);
    // Disc one has a single title, so removing that title removes disc one; disc two keeps its
    // second title and stays at the top.
    RemoveNodes(tree, {two->child(0), one->child(0)}, "/out");
    ASSERT_EQ(tree.topLevelCount(), 1);
    EXPECT_EQ(tree.topLevel(0), two);
    EXPECT_EQ(two->childCount(), 1);
}

// Selections that hold parents and their children in either order; each must end with the
// listed top-level captions and never read a node an earlier step freed.
TEST(Remove, ParentsTogetherWithTheirChildrenInAnyOrder)
{
    struct Case {
        const char* name;
        std::function<std::vector<TaskNode*>(TaskTree&)> build;   // makes the tree, gives the selection
        QStringList remaining;
    };
    const Case cases[] = {
        {"every node, parents first",
         [](TaskTree& t) {
             addMerged(t, {"a", "b", "c"});
             addTrimmed(t, "clips", 2);
             addDisc(t, 2);
             addFile(t, "plain");
             return allNodes(t);
         },
         {}},
        {"every node, children first",
         [](TaskTree& t) {
             addMerged(t, {"a", "b", "c"});
             addTrimmed(t, "clips", 3);
             addDisc(t, 3);
             addFile(t, "plain");
             auto nodes = allNodes(t);
             // Reversed, the list matches the case's name, with each child ahead of its parent.
             std::reverse(nodes.begin(), nodes.end());
             return nodes;
         },
         {}},   // the clips reset the trimmed item to a task, which then goes itself
        {"both inputs of a pair",
         [](TaskTree& t) {
             TaskNode* m = addMerged(t, {"a", "b"});
             addFile(t, "keep");
             return std::vector<TaskNode*>{m->child(0), m->child(1)};
         },
         {"keep"}},
        {"a disc and its titles",
         [](TaskTree& t) {
             TaskNode* d = addDisc(t, 2);
             addFile(t, "keep");
             // The disc sits between its own titles, so one title comes before the disc in the
             // selection and the other after it.
             return std::vector<TaskNode*>{d->child(0), d, d->child(1)};
         },
         {"keep"}},
        {"both clips of a pair",
         [](TaskTree& t) {
             TaskNode* c = addTrimmed(t, "clips", 2);
             // With both clips gone the trimmed item is reset to a plain task, which stays under
             // the caption clips.
             return std::vector<TaskNode*>{c->child(1), c->child(0)};
         },
         {"clips"}},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case keeps the node pointers of one selection apart from every
        // other case.
        TaskTree tree;
        const auto selection = c.build(tree);
        RemoveNodes(tree, selection, "/out");
        EXPECT_EQ(topCaptions(tree), c.remaining) << c.name;
    }
}

TEST(ResetTrimNode, OutputNameCountsPastTakenNames)
{
    TaskTree tree;
    for (const char* n : {"movie", "movie_1"})
        addFile(tree, n);
    TaskNode* t = addTrimmed(tree, "movie", 3);
    // Called directly, the reset drops all three clips and picks an output name past the taken
    // ones.
    ResetTrimNode(tree, t, "/out");
    EXPECT_EQ(t->data().OutputFileName, "/out/movie_1_2.mp4");
    EXPECT_EQ(t->childCount(), 0);
}

TEST(Clear, TreeEmptiesAndEveryNodeReleasesItsRecord)
{
    TaskTree tree;
    addMerged(tree, {"a", "b"});
    addTrimmed(tree, "c", 2);
    addDisc(tree, 2);
    // The asserts see only an empty tree; the release of each record shows as the absence of a
    // leak report under AddressSanitizer.
    tree.clear();
    EXPECT_FALSE(tree.hasNodes());
    EXPECT_TRUE(tree.nodes().empty());
}

}  // namespace

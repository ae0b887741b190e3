/*
 * Turns the focused node, the selection and the run and preview flags into a ListControlState that
 * the window applies; nothing is changed here. FocusChanged derives most flags from the focused
 * record's kind and Merged flag. With no focused node it sets only edit and play, and the rest
 * keep the struct defaults. ClickedWithoutSelection returns a fixed state and is the only place
 * that sets clearFocus and clearCanMerge.
 */
#include "converter/queue/view/FocusReaction.h"

#include "converter/queue/view/ControlRules.h"

namespace converter {

namespace {

// DVD titles and chapters count alike as titles for the subtitle, deinterlace and combo rules.
bool isTitle(int kind)
{
    return kind == TaskKind::DvdTitle || kind == TaskKind::DvdChapter;
}

}  // namespace

ListControlState FocusChanged(const TaskNode* focused, const std::vector<TaskNode*>& selected,
                              const ListContext& context)
{
    ListControlState s;
    if (!focused) {
        // Edit opens the selected node, focus or not: the same rule as everywhere.
        s.editEnabled = EditAllowed(selected, context.converting);
        // The other fields keep their defaults here, so Remove stays enabled and the add-subtitle
        // button stays visible.
        s.playEnabled = false;
        return s;
    }
    const TMyRec& r = focused->data();
    const int kind = r.ImageIndex;
    s.addSubtitleVisible = kind != TaskKind::DvdDisc && !isTitle(kind);
    // Inputs of merged items are MediaFile nodes too, so a single selected merged input also
    // enables the button.
    s.addSubtitleEnabled = selected.size() == 1 && kind == TaskKind::MediaFile && !context.converting;
    s.deinterlaceVisible = isTitle(kind);
    s.playEnabled = selected.size() == 1 && !context.previewOpening && kind != TaskKind::DvdDisc
                    && r.FileType != 2 && !context.converting;
    s.editEnabled = EditAllowed(selected, context.converting);
    s.resetPreview = !context.converting;
    s.stopSelectedEnabled = StopSelectedEnabled(selected, context.converting);
    // The lists show the focused task's own choice, also among several selected ones.
    if (isTitle(kind) && !r.Merged)
        s.combos = ListControlState::Combos::FromTitle;
    else if (kind == TaskKind::MediaFile && !r.Merged)
        s.combos = ListControlState::Combos::FromAudioList;
    else if (selected.size() == 1)
        s.combos = ListControlState::Combos::Clear;
    // The profile combos move only for a focused task with settings that is neither a disc nor a
    // merged input. Otherwise they stay at -1, which leaves the combos as they are.
    if (kind != TaskKind::DvdDisc && !r.Merged && r.OutFileSet) {
        s.profileCategory = r.OutFileSet->cbxProfile1ItemIndex;
        s.profileIndex = r.OutFileSet->cbxProfile2ItemIndex;
    }
    return s;
}

ListControlState ClickedWithoutSelection()
{
    ListControlState s;
    s.combos = ListControlState::Combos::Clear;
    s.addSubtitleVisible = true;
    s.addSubtitleEnabled = false;
    s.clearFocus = true;
    s.playEnabled = false;
    s.editEnabled = false;
    s.removeEnabled = false;
    s.clearCanMerge = true;
    s.stopSelectedEnabled = false;
    return s;
}

}  // namespace converter

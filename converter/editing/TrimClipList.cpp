/*
 * Keeps the Trim page's clip list as padded "start-end" captions, with a selected index and
 * whether Modify, Delete and Merge are enabled. add and modify pass both box texts through refusal
 * before they write a caption, and click splits a caption back into times. Each change to the
 * number of captions rechecks Merge, which stays checked only while there are two or more clips.
 */
#include "converter/editing/TrimClipList.h"

#include "converter/editing/TimeBoxes.h"
#include "converter/queue/UiTextTable.h"

namespace converter::editing {

void TrimClipList::reset(const QStringList& captions, bool mergeChecked)
{
    captions_ = captions;
    selected_ = -1;
    modifyEnabled_ = deleteEnabled_ = false;
    // A checked merge from the caller is dropped when fewer than two captions are handed over.
    mergeChecked_ = mergeChecked && mergeEnabled();
}

QString TrimClipList::refusal(int taskKind, const QString& startText, const QString& endText) const
{
    // Only add passes a real task kind; modify passes 0, so the merged-item refusal never applies
    // to it.
    if (taskKind == kMergedItemKind)
        return uiText(QStringLiteral("OutputSettings"), QStringLiteral("CutInfo"));
    const TimeText s = ReadTimeText(startText);
    if (!s.ok)
        return s.message;
    const TimeText e = ReadTimeText(endText);
    if (!e.ok)
        return e.message;
    if (s.microseconds >= e.microseconds)
        return QStringLiteral("The start of a clip must lie before its end.");
    return {};
}

QString TrimClipList::add(int taskKind, const QString& startText, const QString& endText)
{
    const QString why = refusal(taskKind, startText, endText);
    if (!why.isEmpty())
        return why;
    captions_.append(caption(startText, endText));
    // The selection before the new clip decides, as the form's buttons did.
    modifyEnabled_ = deleteEnabled_ = selected_ >= 0;
    selected_ = int(captions_.size()) - 1;
    return {};
}

ClipTimes TrimClipList::click(int i)
{
    // An index outside the list changes nothing and returns empty texts with zero times.
    if (i < 0 || i >= captions_.size())
        return {};
    selected_ = i;
    modifyEnabled_ = deleteEnabled_ = true;
    return split(captions_[i]);
}

QString TrimClipList::modify(const QString& startText, const QString& endText)
{
    if (selected_ < 0)
        return {};
    const QString why = refusal(0, startText, endText);
    if (!why.isEmpty())
        return why;
    captions_[selected_] = caption(startText, endText);
    mergeChecked_ = mergeChecked_ && mergeEnabled();
    return {};
}

void TrimClipList::remove()
{
    if (selected_ < 0 || selected_ >= captions_.size())
        return;
    // The selection index is kept, so the next clip moves into it. With three clips and item 2
    // selected, removal leaves two clips and selects item 1; removing the only clip leaves -1.
    captions_.removeAt(selected_);
    modifyEnabled_ = deleteEnabled_ = false;
    mergeChecked_ = mergeChecked_ && mergeEnabled();
    if (selected_ >= captions_.size())
        selected_ = int(captions_.size()) - 1;
}

void TrimClipList::timesChanged(const QString& startText, const QString& endText)
{
    modifyEnabled_ = AddClipEnabled(startText, endText) && !captions_.isEmpty() && selected_ >= 0;
}

QString TrimClipList::title(int i) const
{
    return uiText(QStringLiteral("OutputSettings"), QStringLiteral("Clip")) + QLatin1Char(' ')
           + QString::number(i + 1);
}

QString TrimClipList::caption(const QString& startText, const QString& endText)
{
    // Stored padded so characters 1-12 and 14-25 always hold the two times.
    return ReadTimeText(startText).text + QLatin1Char('-') + ReadTimeText(endText).text;
}

ClipTimes TrimClipList::split(const QString& caption)
{
    ClipTimes t;
    t.startText = caption.mid(0, 12);
    t.endText = caption.mid(13, 12);
    const TimeText s = ReadTimeText(t.startText);
    const TimeText e = ReadTimeText(t.endText);
    // A part that does not read counts as time 0.
    t.start = s.ok ? s.microseconds : 0;
    t.end = e.ok ? e.microseconds : 0;
    return t;
}

}  // namespace converter::editing

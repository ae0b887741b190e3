#pragma once
// The clip list of the Trim page without its window: captions "start-end" in time text,
// the selection and which of "Add", "Modify", "Delete" and "Merge all clips" are offered.
// The form shows item i as the clip title, a blank and i + 1, so deleting renumbers.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace converter::editing {

// Task kind of a merged item: it cannot be trimmed as a whole.
inline constexpr int kMergedItemKind = 3;

struct ClipTimes {
    QString startText, endText;    // caption characters 1-12 and 14-25
    int64_t start = 0, end = 0;    // microseconds
};

class TrimClipList {
public:
    // The caller's hand-over before a showing: one stored caption per clip.
    void reset(const QStringList& captions = {}, bool mergeChecked = false);

    // Appends the clip of the two boxes. Refused (text to show, nothing added) for a merged
    // item and for times that do not read or do not make a clip.
    QString add(int taskKind, const QString& startText, const QString& endText);
    // Selects item i and gives its times for the boxes and the trim window.
    ClipTimes click(int i);
    // Replaces the selected clip's caption; refused like add.
    QString modify(const QString& startText, const QString& endText);
    // Deletes the selected clip and selects the one now at its place (or the one before).
    void remove();

    const QStringList& captions() const { return captions_; }
    int selected() const { return selected_; }
    QString title(int i) const;   // "Clip 2"

    bool modifyEnabled() const { return modifyEnabled_; }
    bool deleteEnabled() const { return deleteEnabled_; }
    bool mergeEnabled() const { return captions_.size() > 1; }
    bool mergeChecked() const { return mergeChecked_; }
    void setMergeChecked(bool on) { mergeChecked_ = on && mergeEnabled(); }

    // "Modify" after a time box was left: "Add" is offered, the list has clips, one is selected.
    void timesChanged(const QString& startText, const QString& endText);

    static QString caption(const QString& startText, const QString& endText);
    static ClipTimes split(const QString& caption);

private:
    QString refusal(int taskKind, const QString& startText, const QString& endText) const;

    QStringList captions_;
    int selected_ = -1;
    bool modifyEnabled_ = false;
    bool deleteEnabled_ = false;
    bool mergeChecked_ = false;
};

}  // namespace converter::editing

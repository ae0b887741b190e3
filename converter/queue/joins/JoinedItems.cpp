/*
 * Builds the task-list items that stand for several pieces of media: a merged item that joins
 * queued items, and trimmed items that hold clips cut from one source. Both copy nodes with
 * CloneTaskNode from the fields identityOf picks, then give each copy its own clone of the
 * settings record, so later edits to one never reach another. Output names go through uniqueName,
 * which asks the tree whether a path is already taken. Clips come from the "start-end" lines of a
 * record's InputFileNameList through clipsOf and ParseClipLine, and each change ends with
 * notifyChanged on the nodes it touched.
 */
#include "converter/queue/joins/JoinedItems.h"

#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/profiles/UniqueOutputName.h"
#include "converter/queue/scripts/MergeScript.h"
#include "converter/queue/sources/InputFacts.h"
#include "common/FolderName.h"

#include <QFileInfo>

namespace converter {
namespace {

using common::withSlash;

// self: the node being named again keeps its own name when nothing else holds it.
QString uniqueName(const TaskTree& tree, const QString& path, const TaskNode* self = nullptr)
{
    // The predicate given to MakeUniqueOutputName reports a path as taken when the tree lists it
    // as some task's output. Passing self leaves that node out, so renaming an item does not
    // collide with its own old name.
    return MakeUniqueOutputName(path, [&tree, self](const QString& p) { return tree.isOutputFileInList(p, self); });
}

QString sizeText(const TOutFileSet& s, double lengthUs)
{
    // The profile's video rate times the length in microseconds, scaled down. Example: a rate of
    // 1,000,000 over 8,000,000 µs gives 8,000,000, then /8 = 1,000,000, /1000 = 1000, /1024 ≈
    // 0.98, shown as "0.98MB".
    const double bits = double(GetVedioBitRate(s.ProfileStr.options()));
    return QString::asprintf("%.2fMB", bits * lengthUs / 1000000.0 / 8.0 / 1000.0 / 1024.0);
}

// The fields CloneTaskNode copies, taken from a node, so a copy can be made with changes. A
// DVD record is copied too: a choice made on a clip or piece never changes the others.
TMyRec identityOf(const TMyRec& r)
{
    TMyRec t;
    t.Caption = r.Caption;
    t.InputLength = r.InputLength;
    t.Length = r.Length;
    t.FileExt = r.FileExt;
    t.Merged = r.Merged;
    t.OutputSize = r.OutputSize;
    t.ImageIndex = r.ImageIndex;
    t.TitleIndex = r.TitleIndex;
    t.InputFileName = r.InputFileName;
    t.OutputFileName = r.OutputFileName;
    t.LItem = r.LItem ? std::make_shared<TDVDItem>(*r.LItem) : nullptr;
    return t;
}

void removeChildren(TaskTree& tree, TaskNode* node)
{
    // Each pass removes the last child, so the index stays valid, and the loop stops when no child
    // is left.
    while (node->childCount() > 0)
        tree.remove(node->child(node->childCount() - 1));
}

// One readable clip line with its range in microseconds, as ParseClipLine gives it.
struct Clip {
    QString line;
    int64_t start = 0, end = 0;
};

std::vector<Clip> clipsOf(const TMyRec& r)
{
    std::vector<Clip> clips;
    // Lines that do not read are dropped, so clip numbers later count only readable lines, in list
    // order.
    for (const QString& line : r.InputFileNameList) {
        Clip c{line.trimmed()};
        if (ParseClipLine(c.line, c.start, c.end))
            clips.push_back(c);
    }
    return clips;
}

}  // namespace

std::vector<TaskNode*> MergeAllCandidates(const TaskTree& tree)
{
    std::vector<TaskNode*> out;
    for (TaskNode* n : tree.nodes()) {
        const TMyRec& r = n->data();
        // Accepts DVD titles, DVD chapters and media files. A node must not already be a merge
        // input and must carry settings. A DVD title qualifies even below its disc; the other
        // kinds qualify only at top level.
        const bool kind = r.ImageIndex == TaskKind::DvdTitle || r.ImageIndex == TaskKind::DvdChapter ||
                          r.ImageIndex == TaskKind::MediaFile;
        if (kind && !r.Merged && r.OutFileSet && (!n->parent() || r.ImageIndex == TaskKind::DvdTitle))
            out.push_back(n);
    }
    return out;
}

MergeOutcome BuildMergedItem(TaskTree& tree, const std::vector<TaskNode*>& candidates, int mergeNumber,
                             const JoinProfile& profile, const QString& outputFolder, const JoinTexts& texts)
{
    MergeOutcome outcome;
    std::vector<TaskNode*> inputs;
    // Only candidates with settings count, and null pointers are skipped. With fewer than two
    // left, nothing in the tree changes and the outcome's item stays null.
    for (TaskNode* n : candidates)
        if (n && n->data().OutFileSet)
            inputs.push_back(n);
    if (inputs.size() < 2)
        return outcome;
    const ProfileLine line(profile.line);
    TMyRec head;
    head.Caption = texts.mergeTitle + QString::number(mergeNumber);
    head.Merged = false;
    head.InputLength = 0;
    head.FileExt = GetProfileExt(line.options());
    head.ImageIndex = TaskKind::MergedItem;
    head.OutputFileName = uniqueName(tree, withSlash(outputFolder) + head.Caption + head.FileExt);
    // The merged item is a new top-level node. Its settings record is made fresh below rather than
    // cloned from any input.
    TaskNode* item = CloneTaskNode(tree, head, nullptr);
    TMyRec& m = item->data();
    m.OutFileSet = std::make_unique<TOutFileSet>();
    m.MergedUseInCore = true;
    m.MergeHasDVDs = false;
    m.InputLength = 0;
    m.Length = 0;

    std::vector<const TOutFileSet*> sets;
    // Starts true only to be narrowed: it stays true just when every input's extra options are
    // exactly " -map 0".
    bool keepEveryTrack = !inputs.empty();
    for (TaskNode* n : inputs) {
        const TMyRec& in = n->data();
        TMyRec copy = identityOf(in);
        copy.Merged = true;
        // Each input gets a child copy marked Merged, with its own clone of the settings. The
        // facts folded below therefore point into the children's records, which live as long as
        // the merged item.
        TaskNode* child = CloneTaskNode(tree, copy, item);
        TMyRec& c = child->data();
        c.OutFileSet = in.OutFileSet->clone();
        c.AudioList = in.AudioList;
        c.AudioIndex = in.AudioIndex;
        sets.push_back(c.OutFileSet.get());
        m.InputFileNameList << in.OutFileSet->FileName;
        keepEveryTrack = keepEveryTrack && in.OutFileSet->MyExtOptions == QLatin1String(" -map 0");
        // Core merging stays on only while no input is cut to a clip or has subtitles enabled; one
        // such input turns it off for the whole join.
        m.MergedUseInCore = m.MergedUseInCore && !in.OutFileSet->chkCutClipChecked && !in.OutFileSet->SubtitleEnabled;
        m.MergeHasDVDs = m.MergeHasDVDs || in.ImageIndex != TaskKind::MediaFile;
        // Lengths add up: inputs of 10 s and 20 s give the merged item 30 s.
        m.InputLength += in.InputLength;
        m.Length += in.Length;
        // The input rows stay in the list but unchecked.
        tree.setCheckState(n, TCheckState::csUncheckedNormal);
    }
    // Facts from the inputs themselves, never from a fixed cap.
    const MergedFacts f = FoldMergedFacts(sets);
    TOutFileSet& s = *m.OutFileSet;
    s.IFP_FileIndex = TaskKind::MergedItem;
    s.IFP_Caption = m.Caption;
    s.ProfileStr = profile.line;
    s.cbxProfile1ItemIndex = profile.categoryIndex;
    s.cbxProfile2ItemIndex = profile.profileIndex;
    // The first input's output file. The list holds at least two entries because of the early
    // return above.
    s.FileName = m.InputFileNameList.first();
    s.OutputFileName = m.OutputFileName;
    s.IFP_VideoBitRate = f.videoBitRate;
    s.IFP_AudioBitRate = f.audioBitRate;
    s.IFP_VideoWidth = f.width;
    s.IFP_VideoHeight = f.height;
    s.IFP_VideoWidth_Original = f.width;
    s.IFP_VideoHeight_Original = f.height;
    s.IFP_AudioSampleRate = f.audioSampleRate;
    s.IFP_VideoFrameRate = f.frameRate;
    s.IFP_DisplayAspectRatio = f.displayAspectRatio;
    s.IFP_InputChannels = 2;   // the merge script gives stereo
    s.IFP_FirstVideoStreamIndex = 0;
    s.IFP_AudioTrackIndex = -1;
    if (keepEveryTrack) {
        // Every input keeps the original: so does the join, part after part.
        s.MyExtOptions = QStringLiteral(" -map 0");
        // The track count is taken from the first input, since every input keeps its original
        // tracks.
        s.IFP_AudioCount = sets.front()->IFP_AudioCount;
    }
    s.IFP_IOFileDuration = static_cast<int64_t>(m.Length);
    // The size is computed from the summed input length before the DVD case below may replace that
    // length.
    m.OutputSize = sizeText(s, m.InputLength);
    if (m.MergeHasDVDs) {
        // The encoder joins whole titles and files: trims no longer count.
        m.InputLength = m.Length;
        for (int i = 0; i < item->childCount(); ++i) {
            TMyRec& c = item->child(i)->data();
            if (c.ImageIndex == TaskKind::MediaFile)
                c.InputLength = c.Length;
        }
    }
    tree.notifyChanged(item);
    outcome.item = item;
    outcome.hasDvds = m.MergeHasDVDs;
    return outcome;
}

bool ParseClipLine(const QString& line, int64_t& start, int64_t& end)
{
    // Fixed layout: 12 characters of start, a '-' at index 12, then 12 characters of end.
    // "00:00:10.000-00:00:20.000" is exactly 25 characters; start is read from 0–11 and end from
    // 13–24.
    if (line.size() < 25 || line.at(12) != QLatin1Char('-'))
        return false;
    start = ParseTimeText(line.mid(0, 12));
    end = ParseTimeText(line.mid(13, 12));
    // The parser's "unreadable" is one microsecond; a real start of 0 reads as 0.
    return start != 1 && end != 1 && end > start;
}

TaskNode* SetTrimItemInList(TaskTree& tree, TaskNode* item, bool merge, const QString& outputFolder,
                            const JoinTexts& texts)
{
    if (!item || !item->data().OutFileSet)
        return nullptr;
    const std::vector<Clip> clips = clipsOf(item->data());
    // With no readable clip line, the item is left untouched and null is returned.
    if (clips.empty())
        return nullptr;
    const QString out = withSlash(outputFolder);
    // The kind comes from the settings record, not ImageIndex. A container already marked
    // TrimmedClips keeps its title or chapter kind there, so it still takes the DVD branch below.
    const int fileIndex = item->data().OutFileSet->IFP_FileIndex;
    const bool dvd = fileIndex == TaskKind::DvdTitle || fileIndex == TaskKind::DvdChapter;

    if (!dvd) {
        TMyRec& r = item->data();
        // Media files are trimmed in place: the old clips are removed and the node itself becomes
        // the container.
        removeChildren(tree, item);
        // Prefers the record's input name and falls back to the settings' file name.
        const QString source = r.InputFileName.isEmpty() ? r.OutFileSet->FileName : r.InputFileName;
        const QString name = QFileInfo(source).fileName();
        const QString base = QFileInfo(source).completeBaseName();
        // When merged, the parent's length is rebuilt as the sum of its clips. Clips of 10–20 s
        // and 30–45 s give 10 s + 15 s = 25 s.
        if (merge)
            r.InputLength = 0;
        for (size_t k = 1; k <= clips.size(); ++k) {
            const Clip& clip = clips[k - 1];
            TMyRec copy = identityOf(r);
            copy.ImageIndex = TaskKind::MediaFile;
            copy.Merged = false;
            TaskNode* child = CloneTaskNode(tree, copy, item);
            TMyRec& c = child->data();
            c.OutFileSet = r.OutFileSet->clone();
            TOutFileSet& s = *c.OutFileSet;
            s.FileName = source;
            s.chkCutClipChecked = true;
            s.trcPreviewSelStart = clip.start;
            s.trcPreviewSelEnd = clip.end;
            c.InputFileNameList.clear();
            c.AudioList = r.AudioList;
            c.AudioIndex = r.AudioIndex;
            c.Trimed = true;
            const QString tag = texts.clip + QString::number(k);
            // Caption example with the default texts: "Clip1(00:00:10.000-00:00:20.000) -
            // movie.mp4".
            c.Caption = tag + QLatin1Char('(') + clip.line + QStringLiteral(") - ") + name;
            QString line_ = clip.line;
            // Colons become underscores for the file name. With the default texts this gives "Trim
            // - movie - Clip1(00_00_10.000-00_00_20.000)" followed by the extension.
            line_.replace(QLatin1Char(':'), QLatin1Char('_'));
            c.OutputFileName = uniqueName(tree, out + texts.trim + QStringLiteral(" - ") + base + QStringLiteral(" - ") +
                                                    tag + QLatin1Char('(') + line_ + QLatin1Char(')') + r.FileExt);
            s.OutputFileName = c.OutputFileName;
            c.InputLength = double(clip.end - clip.start);
            c.OutputSize = sizeText(s, c.InputLength);
            if (merge) {
                // Merged clips carry no check box, so only the parent row is a task, and its
                // length grows by each clip's length.
                c.CheckType = TCheckType::ctNone;
                r.InputLength += c.InputLength;
            } else {
                c.CheckType = TCheckType::ctCheckBox;
                c.CheckState = TCheckState::csCheckedNormal;
            }
            tree.notifyChanged(child);
        }
        r.ImageIndex = TaskKind::TrimmedClips;
        r.OutFileSet->chkCutClipChecked = false;   // the clips carry the ranges
        if (merge) {
            r.CheckType = TCheckType::ctCheckBox;
            r.CheckState = TCheckState::csCheckedNormal;
            r.Caption = texts.mergeClips + QStringLiteral(" - ") + name;
            r.OutputFileName =
                uniqueName(tree, out + texts.mergeClips + QStringLiteral(" - ") + base + r.FileExt, item);
            r.OutFileSet->OutputFileName = r.OutputFileName;
            r.OutputSize = sizeText(*r.OutFileSet, r.InputLength);
        } else {
            // The clips write the files; the row above them writes none.
            r.CheckType = TCheckType::ctNone;
            r.Caption = texts.trim + QStringLiteral(" - ") + name;
            r.OutputFileName.clear();
            r.OutputSize.clear();
        }
        tree.notifyChanged(item);
        return item;
    }

    // DVD titles and chapters: the clips are always tasks of their own.
    TaskNode* container = item;
    // A DVD container that was trimmed before is reused, with its clips rebuilt. Otherwise the
    // title is unchecked and a new top-level container is copied from it, leaving the title where
    // it was.
    const bool wasTrimmed = item->data().ImageIndex == TaskKind::TrimmedClips;
    if (wasTrimmed) {
        removeChildren(tree, item);
    } else {
        TMyRec& title = item->data();
        tree.setCheckState(item, TCheckState::csUncheckedNormal);
        container = CloneTaskNode(tree, identityOf(title), nullptr);
        TMyRec& c = container->data();
        c.OutFileSet = title.OutFileSet->clone();
        c.InputFileNameList = title.InputFileNameList;
        c.AudioList = title.AudioList;
        c.AudioIndex = title.AudioIndex;
    }
    TMyRec& box = container->data();
    const QString dvdMark = texts.trim + QStringLiteral(" - DVD-");
    // The caption without the "Trim - DVD-" mark, so clip captions do not repeat it.
    QString shortCaption = box.Caption;
    if (const qsizetype at = shortCaption.indexOf(dvdMark); at >= 0)
        shortCaption.remove(at, dvdMark.size());
    for (size_t k = 1; k <= clips.size(); ++k) {
        const Clip& clip = clips[k - 1];
        TMyRec copy = identityOf(box);
        // Each clip keeps the title's or chapter's kind, so it converts as a DVD task of its own.
        copy.ImageIndex = fileIndex;
        copy.Merged = false;
        TaskNode* child = CloneTaskNode(tree, copy, container);
        TMyRec& c = child->data();
        c.OutFileSet = box.OutFileSet->clone();
        TOutFileSet& s = *c.OutFileSet;
        s.chkCutClipChecked = true;
        s.trcPreviewSelStart = clip.start;
        s.trcPreviewSelEnd = clip.end;
        c.AudioList = box.AudioList;
        c.AudioIndex = box.AudioIndex;
        c.Trimed = true;
        c.CheckType = TCheckType::ctCheckBox;
        c.CheckState = TCheckState::csCheckedNormal;
        const QString tag = texts.clip + QString::number(k);
        c.Caption = tag + QLatin1Char('(') + clip.line + QStringLiteral(") - DVD-") + shortCaption;
        QString line_ = clip.line;
        line_.replace(QLatin1Char(':'), QLatin1Char('_'));
        // A reused container's caption already starts with the mark, so the mark is not added
        // again; a new container gets the mark in front.
        const QString named = wasTrimmed
                                  ? out + box.Caption + QStringLiteral(" - DVD-") + tag + QLatin1Char('(') + line_ + QLatin1Char(')')
                                  : out + dvdMark + box.Caption + QStringLiteral(" - ") + tag + QLatin1Char('(') + line_ +
                                        QLatin1Char(')');
        c.OutputFileName = uniqueName(tree, named + box.FileExt);
        s.OutputFileName = c.OutputFileName;
        c.InputLength = double(clip.end - clip.start);
        c.OutputSize = sizeText(s, c.InputLength);
        tree.notifyChanged(child);
    }
    box.CheckType = TCheckType::ctNone;
    // The mark is put in front only once, so trimming again does not stack it.
    if (!wasTrimmed)
        box.Caption = dvdMark + box.Caption;
    box.ImageIndex = TaskKind::TrimmedClips;
    box.OutFileSet->chkCutClipChecked = false;
    tree.notifyChanged(container);
    // For a DVD title this is the new container, not the item that was passed in.
    return container;
}

}  // namespace converter

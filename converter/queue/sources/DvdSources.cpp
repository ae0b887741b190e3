/*
 * Reads a disc's titles through the DVD library into TDVDTitle records plus probed facts, then
 * builds the task tree from them. That tree has a root node for the disc, a node for each readable
 * title, and a chapter node for each chapter below it; each node gets an input text from
 * DvdInputText and its own output set. For the panel, FillDVDTrackLists turns a record into list
 * lines, DvdAudioIdAt and DvdSubtitleIdAt map lines back to ids, and the Apply functions write a
 * choice into each selected task's TDVDParam and regenerate its input text. ReadDvdTitles runs
 * first; AddDVDTitlesToList then reads its titles and facts vectors in parallel by title index.
 */
#include "converter/queue/sources/DvdSources.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/model/EditFit.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/profiles/UniqueOutputName.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/dvd/DvdInput.h"
#include "platform/dvd/DvdInputText.h"
#include "platform/media/input/Decoder.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace converter {

namespace {

QString dvdMainText(const char* key)
{
    return uiText(QStringLiteral("Main"), QLatin1String(key));
}

TDVDTitle toRecord(const dvd::TitleInfo& t)
{
    TDVDTitle r;
    r.Length = t.length;
    r.Video.Type_ = t.video.type;
    r.Video.ID = t.video.id;
    r.Video.Width = t.video.width;
    r.Video.Height = t.video.height;
    r.Video.Norm = t.video.ntsc ? TDVDNorm::dnNTSC : TDVDNorm::dnPAL;
    r.Video.Aspect = t.video.wide ? TDVDAspect::daHDTV : TDVDAspect::daTV;
    // The counts are clamped to the record's fixed arrays, so a larger library count cannot index
    // past them, and a negative count becomes 0; the subtitle and chapter loops below do the same.
    r.AudioCount = std::clamp(t.audioCount, 0, int(r.Audios.size()));
    for (int i = 0; i < r.AudioCount; ++i) {
        r.Audios[i].Type_ = t.audios[i].type;
        r.Audios[i].ID = t.audios[i].id;
        r.Audios[i].Channels = t.audios[i].channels;
        r.Audios[i].Name = QString::fromStdString(t.audios[i].language);
    }
    r.SubtitleCount = std::clamp(t.subtitleCount, 0, int(r.Subtitles.size()));
    for (int i = 0; i < r.SubtitleCount; ++i) {
        r.Subtitles[i].ID = t.subtitles[i].id;
        r.Subtitles[i].Name = QString::fromStdString(t.subtitles[i].language);
    }
    r.ChapterCount = std::clamp(t.chapterCount, 0, int(r.Chapters.size()));
    for (int i = 0; i < r.ChapterCount; ++i)
        r.Chapters[i] = t.chapters[i];
    r.IsValid = t.valid;
    return r;
}

QString withoutTrailingSeparator(QString path)
{
    // At least one character is kept, so "/" stays "/", while "/mnt/dvd//" becomes "/mnt/dvd".
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

QString sizeText(const TOutputProfileOptions& profile, double seconds)
{
    // A rate of 1000000 over 60 seconds gives 1000000*60/8/1000/1024 ≈ 7.32, shown as "7.32MB".
    return QString::asprintf("%.2fMB", double(GetVedioBitRate(profile)) * seconds / 8.0 / 1000.0 / 1024.0);
}

// The input text of a node rewritten from its choice; the path is kept as the text has it.
void rewriteInput(TaskTree& tree, TaskNode* node)
{
    TMyRec& r = node->data();
    dvd::DvdInputSpec spec;
    std::string error;
    // The current text is parsed to recover the path exactly as written. A node without a record,
    // or a text that does not parse, is left unchanged.
    if (!r.LItem || !dvd::parseDvdInput(r.InputFileName.toStdString(), spec, error))
        return;
    r.InputFileName = DvdInputText(QString::fromStdString(spec.path), r.LItem->Param);
    // The output set's FileName is kept equal to the rewritten input text.
    if (r.OutFileSet)
        r.OutFileSet->FileName = r.InputFileName;
    tree.notifyChanged(node);
}

bool isDvdTask(const TMyRec& r)
{
    // Only title and chapter tasks that hold a record qualify; merged items are always skipped.
    return (r.ImageIndex == TaskKind::DvdTitle || r.ImageIndex == TaskKind::DvdChapter) && !r.Merged && r.LItem;
}

template <typename Change>
std::vector<TaskNode*> applyToSelected(TaskTree& tree, const std::vector<TaskNode*>& selected, Change change)
{
    std::vector<TaskNode*> changed;
    for (TaskNode* n : selected) {
        if (!n || !isDvdTask(n->data()))
            continue;
        // The change goes into this node's own record; chapters hold copies, so each write reaches
        // only that node.
        change(n->data().LItem->Param);
        rewriteInput(tree, n);
        changed.push_back(n);
    }
    return changed;
}

}  // namespace

namespace {

DvdTitleFacts FactsOf(const media::FileStreamInfo& info)
{
    DvdTitleFacts f;
    // A stream index below 0 means there is no such stream.
    const media::StreamInfo* video = info.firstVideoStream >= 0 ? &info.streams[info.firstVideoStream] : nullptr;
    const media::StreamInfo* audio = info.firstAudioStream >= 0 ? &info.streams[info.firstAudioStream] : nullptr;
    f.width = video ? video->width : 0;
    f.height = video ? video->height : 0;
    // A title counts as probed only when a picture height was found.
    f.probed = f.height > 0;
    // NTSC discs run at 30000/1001 pictures a second, PAL ones at 25.
    f.frameRate = f.height == 480 ? 30000.0 / 1001.0 : 25.0;
    if (info.duration != media::kNoTime)
        f.durationUs = info.duration;
    const int64_t audioRate = audio ? audio->bitRate : 0;
    // The video rate is chosen in order: the video stream's own rate, then 100000000 when the file
    // gives no overall rate, then the overall rate when there is no audio rate, and otherwise
    // overall minus audio. For example, 6000000 overall with 192000 of audio gives 5808000.
    if (video && video->bitRate > 0)
        f.videoBitRate = int(video->bitRate);
    else if (info.bitRate < 1)
        f.videoBitRate = 100000000;
    else if (audioRate < 1)
        f.videoBitRate = int(info.bitRate);
    else
        f.videoBitRate = int(info.bitRate - audioRate);
    f.audioBitRate = double(audioRate);
    return f;
}

}  // namespace

DvdDiscTitles ReadDvdTitles(const QString& path, const std::atomic<bool>* cancel,
                            const std::function<void(int done, int count)>& progress)
{
    // Titles read here are converted and played through their input texts.
    dvd::registerDvdInput();
    DvdDiscTitles out;
    // The disc is shared with describeDvdTitle, so one open disc serves every title.
    auto disc = std::make_shared<dvd::DvdDisc>();
    if (!disc->open(path.toStdString(), cancel)) {
        out.error = QString::fromStdString(disc->error());
        return out;
    }
    const int count = disc->titleCount();
    for (int t = 0; t < count; ++t) {
        // Cancel is checked before each title; the titles read so far are returned with cancelled
        // set.
        if (cancel && *cancel) {
            out.cancelled = true;
            return out;
        }
        dvd::TitleInfo info;
        std::optional<DvdTitleFacts> facts;
        if (disc->title(t, info)) {
            const TDVDTitle title = toRecord(info);
            out.titles.push_back(title);
            media::FileStreamInfo streams;
            std::string error;
            // Only titles with a positive length are probed, through the input text of their
            // default choice.
            if (title.Length > 0
                && dvd::describeDvdTitle(disc, DvdInputText(path, DefaultDvdParam(title, t)).toStdString(), streams,
                                         error))
                facts = FactsOf(streams);
            // Facts without a picture are dropped, so the title counts as unprobed and later
            // borrows remembered facts.
            if (facts && !facts->probed)
                facts.reset();
        } else {
            // An entry is pushed into both titles and facts for every index, keeping the two
            // vectors parallel.
            out.titles.push_back(std::nullopt);
        }
        out.facts.push_back(facts);
        if (progress)
            progress(t + 1, count);
    }
    return out;
}

TDVDParam DefaultDvdParam(const TDVDTitle& title, int titleIndex)
{
    TDVDParam p;
    p.Title = uint32_t(titleIndex);
    p.FromChapter = 0;
    // A title with 3 chapters gets FromChapter 0 and ToChapter 3, which its input text writes as 1
    // and 4.
    p.ToChapter = uint32_t(title.ChapterCount);
    // A title without sounds or subtitles gets id 0 for that choice.
    p.AudioID = title.AudioCount >= 1 ? title.Audios[0].ID : 0;
    p.SubtitleID = title.SubtitleCount >= 1 ? title.Subtitles[0].ID : 0;
    p.AudioChannels = 2;
    p.Deinterlace = true;
    return p;
}

QString DvdInputText(const QString& path, const TDVDParam& p)
{
    dvd::DvdInputSpec s;
    s.path = path.toStdString();
    // The stored numbers are zero-based and the input text is one-based.
    s.title = int(p.Title) + 1;
    s.fromChapter = int(p.FromChapter) + 1;
    s.toChapter = int(p.ToChapter) + 1;
    s.audioId = int(p.AudioID);
    s.subtitleId = int(p.SubtitleID);
    s.audioChannels = int(p.AudioChannels);
    s.deinterlace = p.Deinterlace;
    s.disableVideo = false;
    return QString::fromStdString(dvd::formatDvdInput(s));
}

QString DvdRootCaption(const QString& path)
{
    return QStringLiteral("DVD  ( ") + withoutTrailingSeparator(path) + QStringLiteral(" )");
}

QString DvdTitleCaption(int titleNumber)
{
    return dvdMainText("DVDTitle") + QString::number(titleNumber);
}

QString DvdChapterCaption(int titleNumber, int chapterNumber)
{
    // For example, (2, 5) gives the "DVDTitle" text followed by "2_", then the "DVDChapter" text
    // followed by "5".
    return DvdTitleCaption(titleNumber) + QLatin1Char('_') + dvdMainText("DVDChapter") + QString::number(chapterNumber);
}


DvdAddResult AddDVDTitlesToList(TaskTree& tree, const QString& path, const DvdDiscTitles& disc,
                                const ProbeContext& context)
{
    DvdAddResult result;
    // This return comes before the root is made, so an empty disc adds no node.
    if (disc.titles.empty()) {
        result.errorText = uiText(QStringLiteral("Dialog"), QStringLiteral("ValidDVD"));
        return result;
    }
    TMyRec rootRec;
    rootRec.Caption = DvdRootCaption(path);
    rootRec.ImageIndex = TaskKind::DvdDisc;
    rootRec.TitleIndex = -1;
    TaskNode* root = CloneTaskNode(tree, rootRec, nullptr);
    result.root = root;

    QString folder = context.outputFolder;
    // An empty folder stays empty, so output names are then the bare caption plus extension.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const TOutputProfileOptions profile = ParseProfileString(context.profileLine);
    const QString ext = GetProfileExt(profile);
    const auto uniqueName = [&](const QString& caption) {
        return MakeUniqueOutputName(folder + caption + ext,
                                    [&tree](const QString& p) { return tree.isOutputFileInList(p); });
    };
    const auto newSet = [&](int kind, const QString& input, const QString& output) {
        // Every set starts from the edit defaults, then takes this task's profile and files.
        auto set = std::make_unique<TOutFileSet>(context.editDefaults);
        set->IFP_FileIndex = uint8_t(kind);
        set->ProfileStr = context.profileLine;
        set->cbxProfile1ItemIndex = context.categoryIndex;
        set->cbxProfile2ItemIndex = context.profileIndex;
        set->FileName = input;
        set->OutputFileName = output;
        // The disc gives its own subtitles; no subtitle file is burnt into a title.
        set->SubtitleEnabled = false;
        set->SubtitleFile.clear();
        return set;
    };

    // Facts of the last title that could be probed, for titles that cannot.
    std::optional<DvdTitleFacts> remembered;
    double total = 0;
    for (int t = 0; t < int(disc.titles.size()); ++t) {
        // An unreadable title becomes a disc-kind placeholder with TitleIndex -1, captioned with
        // its one-based number, for example "#3 is invalid".
        if (!disc.titles[size_t(t)]) {
            TMyRec bad;
            bad.Caption = dvdMainText("DVDTitle") + QStringLiteral(" #") + QString::number(t + 1) +
                          QStringLiteral(" is invalid");
            bad.ImageIndex = TaskKind::DvdDisc;
            bad.TitleIndex = -1;
            CloneTaskNode(tree, bad, root);
            continue;
        }
        auto item = std::make_shared<TDVDItem>();
        item->Title = *disc.titles[size_t(t)];
        const TDVDTitle& title = item->Title;
        item->Param = DefaultDvdParam(title, t);
        const TDVDParam& p = item->Param;

        TMyRec rec;
        rec.Caption = DvdTitleCaption(t + 1);
        // Seconds become microseconds: 90.5 s gives 90500000. The total sums titles only, not
        // chapters.
        rec.Length = rec.InputLength = title.Length * 1000000.0;
        total += rec.Length;
        rec.OutputSize = sizeText(profile, title.Length);
        rec.FileExt = ext;
        rec.ImageIndex = TaskKind::DvdTitle;
        rec.TitleIndex = t + 1;
        rec.InputFileName = DvdInputText(path, p);
        rec.OutputFileName = uniqueName(rec.Caption);
        rec.LItem = item;
        TaskNode* titleNode = CloneTaskNode(tree, rec, root);
        TMyRec& made = titleNode->data();
        made.FileType = 1;
        made.OutFileSet = newSet(TaskKind::DvdTitle, made.InputFileName, made.OutputFileName);

        // A title that could not be probed takes the last probed facts.
        TOutFileSet& set = *made.OutFileSet;
        // The duration starts as the title's length and is replaced by the probed duration when
        // that is 0 or more.
        set.IFP_IOFileDuration = int64_t(rec.Length);
        // This bounds check covers a facts vector shorter than titles.
        std::optional<DvdTitleFacts> facts = size_t(t) < disc.facts.size() ? disc.facts[size_t(t)] : std::nullopt;
        if (facts) {
            // remembered only ever holds probed facts, because ReadDvdTitles dropped the rest.
            remembered = facts;
            if (facts->durationUs >= 0)
                set.IFP_IOFileDuration = facts->durationUs;
        }
        // A title before any probed one stays without facts, and applyFacts then leaves its set
        // unchanged.
        if (!facts)
            facts = remembered;
        // facts is captured by reference, so this title's chapters get the same facts as the
        // title.
        const auto applyFacts = [&](TOutFileSet& s, const QString& caption) {
            if (!facts)
                return;
            s.IFP_Caption = caption;
            s.IFP_VideoWidth = facts->width;
            s.IFP_VideoHeight = facts->height;
            s.IFP_VideoBitRate = facts->videoBitRate;
            s.IFP_AudioBitRate = facts->audioBitRate;
            s.IFP_VideoFrameRate = facts->frameRate;
            // The defaults were made on no picture of this disc.
            FitCopiedEditsInto(s, {});
        };
        applyFacts(set, made.Caption);
        tree.notifyChanged(titleNode);

        for (int c = 0; c < title.ChapterCount; ++c) {
            // A chapter has its own choice: it owns a copy of the title's record.
            auto chapterItem = std::make_shared<TDVDItem>(*item);
            chapterItem->Param.FromChapter = uint32_t(c);
            chapterItem->Param.ToChapter = uint32_t(c);
            TMyRec ch;
            ch.Caption = DvdChapterCaption(t + 1, c + 1);
            ch.Length = ch.InputLength = title.Chapters[size_t(c)] * 1000000.0;
            ch.OutputSize = sizeText(profile, title.Chapters[size_t(c)]);
            ch.FileExt = ext;
            ch.ImageIndex = TaskKind::DvdChapter;
            // For a chapter, TitleIndex holds the chapter number, not the title's.
            ch.TitleIndex = c + 1;
            ch.InputFileName = DvdInputText(path, chapterItem->Param);
            ch.OutputFileName = uniqueName(ch.Caption);
            ch.LItem = chapterItem;
            TaskNode* chapterNode = CloneTaskNode(tree, ch, titleNode);
            TMyRec& cm = chapterNode->data();
            cm.FileType = 1;
            cm.OutFileSet = newSet(TaskKind::DvdChapter, cm.InputFileName, cm.OutputFileName);
            applyFacts(*cm.OutFileSet, cm.Caption);
            // This is set after applyFacts, so a chapter's duration is always its own length,
            // never the probed title duration.
            cm.OutFileSet->IFP_IOFileDuration = int64_t(ch.Length);
            tree.notifyChanged(chapterNode);
        }
    }
    root->data().Length = root->data().InputLength = total;
    tree.notifyChanged(root);
    return result;
}

DvdTrackLists FillDVDTrackLists(const TDVDItem& item)
{
    DvdTrackLists l;
    const TDVDTitle& t = item.Title;
    const int audios = std::clamp(t.AudioCount, 0, int(t.Audios.size()));
    // The index starts on the final line and takes the first sound whose id matches. With ids 0x80
    // and 0x81, AudioID 0x81 gives 1, while AudioID 0 stays on 2, the "DisableAudio" line.
    l.audioIndex = audios;
    for (int i = 0; i < audios; ++i) {
        const TDVDAudio& a = t.Audios[size_t(i)];
        // For example, name "en", 6 channels and id 0x80 give "en <type> 6ch[x80]", with the id in
        // hex.
        l.audio << QStringLiteral("%1 %2 %3ch[x%4]")
                       .arg(a.Name, QLatin1String(dvd::streamTypeName(a.Type_)))
                       .arg(a.Channels)
                       .arg(a.ID, 0, 16);
        if (a.ID == item.Param.AudioID && l.audioIndex == audios)
            l.audioIndex = i;
    }
    // The extra line is always added, so the list has one more line than there are sounds; the
    // subtitle list below works the same way.
    l.audio << dvdMainText(audios > 0 ? "DisableAudio" : "NoAudio");
    const int subs = std::clamp(t.SubtitleCount, 0, int(t.Subtitles.size()));
    l.subtitleIndex = subs;
    for (int i = 0; i < subs; ++i) {
        const TDVDSubtitle& s = t.Subtitles[size_t(i)];
        l.subtitles << QStringLiteral("%1[x%2]").arg(s.Name).arg(s.ID, 0, 16);
        if (s.ID == item.Param.SubtitleID && l.subtitleIndex == subs)
            l.subtitleIndex = i;
    }
    l.subtitles << dvdMainText(subs > 0 ? "DisableSubtitle" : "NoSubtitle");
    l.deinterlace = item.Param.Deinterlace;
    return l;
}

uint32_t DvdAudioIdAt(const TDVDTitle& title, int line)
{
    // Any line outside the sounds, including the final "disable" line, gives id 0.
    return line >= 0 && line < std::clamp(title.AudioCount, 0, int(title.Audios.size())) ? title.Audios[size_t(line)].ID
                                                                                          : 0;
}

uint32_t DvdSubtitleIdAt(const TDVDTitle& title, int line)
{
    return line >= 0 && line < std::clamp(title.SubtitleCount, 0, int(title.Subtitles.size()))
               ? title.Subtitles[size_t(line)].ID
               : 0;
}

AudioLineKind DvdAudioLineKind(const TDVDTitle& title, uint32_t audioId)
{
    const int audios = std::clamp(title.AudioCount, 0, int(title.Audios.size()));
    // With no sounds, the only line ("NoAudio") counts as a track line.
    if (audios == 0)
        return AudioLineKind::Track;
    for (int i = 0; i < audios; ++i)
        if (title.Audios[size_t(i)].ID == audioId)
            return AudioLineKind::Track;
    // An id matching no sound, such as the 0 from the disable line, means the disable line.
    return AudioLineKind::Disable;
}

AudioRefusal RecheckDvdAudioChoice(TaskTree& tree, TaskNode& node)
{
    TMyRec& r = node.data();
    // Non-DVD tasks and tasks without an output set are left unchanged and report None.
    if (!isDvdTask(r) || !r.OutFileSet)
        return AudioRefusal::None;
    TDVDItem& item = *r.LItem;
    const AudioRefusal refusal =
        AudioLineRefusal(r.OutFileSet->ProfileStr.options(), DvdAudioLineKind(item.Title, item.Param.AudioID));
    if (refusal != AudioRefusal::None) {
        // The choice goes back to the first sound's id (0 if the title has none), and the input
        // text is regenerated.
        item.Param.AudioID = DvdAudioIdAt(item.Title, 0);
        rewriteInput(tree, &node);
    }
    return refusal;
}

std::vector<TaskNode*> ApplyDvdAudioChoice(TaskTree& tree, const std::vector<TaskNode*>& selected, uint32_t audioId,
                                           AudioRefusal* refusal)
{
    // The choice is written to all selected DVD tasks first, then each changed task is rechecked;
    // the caller sees the last refusal found, while every refused task is reset.
    const std::vector<TaskNode*> changed =
        applyToSelected(tree, selected, [audioId](TDVDParam& p) { p.AudioID = audioId; });
    for (TaskNode* n : changed)
        if (const AudioRefusal r = RecheckDvdAudioChoice(tree, *n); r != AudioRefusal::None && refusal)
            *refusal = r;
    return changed;
}

std::vector<TaskNode*> ApplyDvdSubtitleChoice(TaskTree& tree, const std::vector<TaskNode*>& selected,
                                              uint32_t subtitleId)
{
    return applyToSelected(tree, selected, [subtitleId](TDVDParam& p) { p.SubtitleID = subtitleId; });
}

std::vector<TaskNode*> ApplyDvdDeinterlace(TaskTree& tree, const std::vector<TaskNode*>& selected, bool on)
{
    return applyToSelected(tree, selected, [on](TDVDParam& p) { p.Deinterlace = on; });
}

QStringList GetCDROMDrives()
{
    // Optical drives show up as sr0, sr1, ... in the kernel's block devices.
    QStringList drives;
    const QDir dev(QStringLiteral("/sys/block"));
    // Entries come sorted by name, for example sr0 before sr1.
    for (const QString& name : dev.entryList({QStringLiteral("sr*")}, QDir::AllEntries | QDir::NoDotAndDotDot,
                                             QDir::Name)) {
        const QString node = QStringLiteral("/dev/") + name;
        // A name is offered only when its device node exists under /dev.
        if (QFileInfo::exists(node))
            drives << node;
    }
    return drives;
}

}  // namespace converter

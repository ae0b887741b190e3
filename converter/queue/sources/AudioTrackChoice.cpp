/*
 * Turns a media file's audio list into a choice stored in its task. FillFileAudioList appends the
 * "Keep the original" and "Disable audio" lines, and FileAudioLineKind finds those positions again
 * from the line count. AudioLineRefusal checks a position's kind against the profile;
 * SetAudioTrackOptions then maps it to a track index, channel count and mapping options.
 * ApplyAudioChoice stores that result, or the first line's result when the choice is refused.
 * RecheckFileAudioChoice repeats the check after a profile change, and the subtitle and reset
 * helpers clear what conflicts with them.
 */
#include "converter/queue/sources/AudioTrackChoice.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/profiles/ProfileLine.h"

#include <QRegularExpression>

#include <algorithm>

namespace converter {

// Two streams give four lines (stream, stream, keep, disable), one stream gives two lines (stream,
// disable), and none gives the single noAudio line.
AudioListFill FillFileAudioList(const QStringList& audioList, int index, const AudioListTexts& texts)
{
    AudioListFill f;
    f.lines = audioList;
    if (f.lines.isEmpty()) {
        f.lines << texts.noAudio;
    } else {
        if (f.lines.size() >= 2)
            f.lines << texts.keepOriginal;
        f.lines << texts.disableAudio;
    }
    f.selected = index > 0 && index < f.lines.size() ? index : 0;
    return f;
}

bool ParseAudioLine(const QString& line, int& channels, int& streamIndex)
{
    // The whole number before "ch [" (two digits as well as one) and the hex number in "[x…]".
    static const QRegularExpression re(QStringLiteral("(\\d+)ch \\[x([0-9A-Fa-f]+)\\]"));
    QRegularExpressionMatch m;
    // Each match replaces the one before, so m ends with the last match or none.
    for (auto it = re.globalMatch(line); it.hasNext();)
        m = it.next();  // the last one: a title may hold the pattern too
    if (!m.hasMatch())
        return false;
    bool okC = false, okS = false;
    // For "English, AC3, 6ch [x1a]" this gives 6 channels and stream index 26.
    channels = m.captured(1).toInt(&okC);
    streamIndex = m.captured(2).toInt(&okS, 16);
    return okC && okS;
}

AudioRefusal AudioLineRefusal(const TOutputProfileOptions& profile, AudioLineKind line)
{
    if (line == AudioLineKind::KeepOriginal && HoldsOneSoundTrack(profile))
        return AudioRefusal::NotSupMulAudio;
    if (line == AudioLineKind::Disable && IsAudioOnlyProfile(profile))
        return AudioRefusal::CanNotDisAudio;
    return AudioRefusal::None;
}

QString AudioRefusalText(AudioRefusal refusal)
{
    const char* key = refusal == AudioRefusal::KeepMulAudio1    ? "KeepMulAudio1"
                      : refusal == AudioRefusal::NotSupMulAudio ? "NotSupMulAudio"
                      : refusal == AudioRefusal::CanNotDisAudio ? "CanNotDisAudio"
                                                                : nullptr;
    return key ? uiText(QStringLiteral("Dialog"), QLatin1String(key)) : QString();
}

// With count 4, p 2 is KeepOriginal, p 3 is Disable and p 0 and 1 are tracks. With count 2, p 1 is
// Disable. With count 1, the lone "No Audio" line is a track.
AudioLineKind FileAudioLineKind(int p, int count)
{
    if (p == count - 2 && count > 3)
        return AudioLineKind::KeepOriginal;
    if (p == count - 1 && count > 1)
        return AudioLineKind::Disable;
    return AudioLineKind::Track;
}

AudioChoice SetAudioTrackOptions(const TOutFileSet& task, int p, const QStringList& lines)
{
    AudioChoice c;
    const int count = int(lines.size());
    const TOutputProfileOptions& profile = task.ProfileStr.options();
    const bool audioOnly = IsAudioOnlyProfile(profile);
    const AudioLineKind kind = FileAudioLineKind(p, count);
    c.refusal = AudioLineRefusal(profile, kind);
    if (c.refusal != AudioRefusal::None)
        return c;
    if (kind == AudioLineKind::KeepOriginal) {
        // "Keep the original": every stream.
        int ch = 0, stream = -1;
        if (ParseAudioLine(lines.value(0), ch, stream))
            c.previewStream = stream;
        c.options = QStringLiteral(" -map 0");
        return c;
    }
    if (kind == AudioLineKind::Disable) {
        c.trackIndex = -2;
        // With a subtitle attached the options stay empty, and only trackIndex -2 and mute record
        // that there is no sound.
        if (!task.SubtitleEnabled)
            c.options = QStringLiteral("-an");
        c.mute = true;
        return c;
    }
    int ch = 0, stream = -1;
    // An out-of-range p also keeps the defaults: trackIndex -1 and empty options.
    if (p < 0 || p >= count || !ParseAudioLine(lines.at(p), ch, stream))
        return c;   // "No Audio" or a line that names no stream: the default sound
    c.channels = ch;
    c.previewStream = stream;
    // Position 0 keeps trackIndex -1 and no mapping, since the first stream is the default.
    if (p > 0) {
        c.trackIndex = stream;
        // With subtitles the script picks the track itself.
        if (!task.SubtitleEnabled)
            c.options = audioOnly ? QStringLiteral(" -map 0:a:%1").arg(p) : QStringLiteral(" -map 0:v -map 0:a:%1").arg(p);
    }
    return c;
}

namespace {

void store(TMyRec& task, const AudioChoice& c, int p)
{
    TOutFileSet& s = *task.OutFileSet;
    s.MyExtOptions = c.options;
    s.IFP_AudioTrackIndex = c.trackIndex;
    // Channels are written only when a line was parsed, clamped so that they fit a uint8_t.
    if (c.channels >= 0)
        s.IFP_InputChannels = static_cast<uint8_t>(std::min(c.channels, 255));
    task.AudioIndex = p;
}

}  // namespace

AudioChoice ApplyAudioChoice(TMyRec& task, int p, const QStringList& lines)
{
    if (!task.OutFileSet)
        return {};
    const TOutFileSet& s = *task.OutFileSet;
    AudioRefusal refusal = AudioRefusal::None;
    // With a subtitle and at least three lines, the second-last position is "Keep the original" in
    // the four-line case.
    if (s.SubtitleEnabled && lines.size() > 2 && p == lines.size() - 2)
        refusal = AudioRefusal::KeepMulAudio1;   // burned-in subtitles keep one track
    AudioChoice c = refusal == AudioRefusal::None ? SetAudioTrackOptions(s, p, lines) : AudioChoice{refusal};
    if (c.refusal == AudioRefusal::None) {
        store(task, c, p);
        return c;
    }
    // The list goes back to its first line, and so does the task.
    AudioChoice first = SetAudioTrackOptions(s, 0, lines);
    first.refusal = c.refusal;
    store(task, first, 0);
    return first;
}

int AudioPositionFor(const QStringList& shown, int p, const QStringList& taskAudioList, const AudioListTexts& texts)
{
    // The task's own list is built the same way, so its special lines sit at the same places
    // relative to its end.
    const QStringList own = FillFileAudioList(taskAudioList, 0, texts).lines;
    const int n = int(shown.size());
    if (p < 0 || p >= n)
        return -1;
    // For example, with four lines shown and a task with one stream (two lines of its own), p 3
    // gives 1, while p 2 and p 1 give -1.
    if (p == n - 1 && n > 1)
        return own.size() > 1 ? int(own.size()) - 1 : -1;          // "Disable audio"
    if (p == n - 2 && n > 3)
        return own.size() > 3 ? int(own.size()) - 2 : -1;          // "Keep the original"
    // A task with no streams has an empty list here, so p 0 gives -1.
    return p < taskAudioList.size() ? p : -1;                       // the same stream place
}

bool KeepOriginalChosen(const QStringList& lines, int chosen)
{
    return FileAudioLineKind(chosen, int(lines.size())) == AudioLineKind::KeepOriginal;
}

AudioRefusal RecheckFileAudioChoice(TMyRec& task)
{
    if (!task.OutFileSet)
        return AudioRefusal::None;
    // Only the line count matters for the kind, so the default texts are used.
    const QStringList lines = FillFileAudioList(task.AudioList, 0).lines;
    // The clamp keeps a stale index inside the list: index 5 with four lines is checked as 3.
    const int p = std::clamp(task.AudioIndex, 0, int(lines.size()) - 1);
    const AudioRefusal refusal = AudioLineRefusal(task.OutFileSet->ProfileStr.options(),
                                                  FileAudioLineKind(p, int(lines.size())));
    if (refusal != AudioRefusal::None)
        ApplyAudioChoice(task, 0, lines);
    return refusal;
}

void AttachSubtitle(TOutFileSet& task, const QString& fileName)
{
    task.SubtitleEnabled = true;
    task.SubtitleFile = fileName;
    task.MyExtOptions.clear();
}

void DetachSubtitle(TOutFileSet& task)
{
    task.SubtitleEnabled = false;
    task.SubtitleFile.clear();
}

void ResetAudioChoice(TMyRec& task)
{
    task.AudioIndex = 0;
    if (!task.OutFileSet)
        return;
    task.OutFileSet->IFP_AudioTrackIndex = -1;
    // Only mapping text and the exact "-an" are removed; any other custom options stay.
    if (task.OutFileSet->MyExtOptions.contains(QLatin1String("-map")) || task.OutFileSet->MyExtOptions == u"-an")
        task.OutFileSet->MyExtOptions.clear();
}

}  // namespace converter

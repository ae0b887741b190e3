/*
 * Builds the merged lyric timeline from the ticked music items and finds which entry stands at a
 * given time. buildLyricTimeline walks the items in order and keeps a running start time. For each
 * item with an .lrc file, it reads the lines through readLyricFile and passes them to
 * appendLyricFile, which appends the timed lines shifted by that start plus the item's delay and
 * then inserts empty clearing entries. LyricAt and LyricFrameCursor::advance both resolve a time
 * through entryBefore; the cursor starts its scan from the entry it found last.
 */
#include "album/render/lyrics/LyricTimeline.h"

#include "album/render/lyrics/LrcFile.h"
#include "common/FileNameBytes.h"

#include <QFileInfo>
#include <algorithm>

namespace album::lyrics {

namespace {

constexpr int64_t kLongestLine = 20000000;  // a last line stays at most 20 s
// When the last line starts within 20 s of the song's end, the closing clear falls this long (1 s)
// before that end.
constexpr int64_t kClearBeforeEnd = 1000000;

}  // namespace

// A linear forward scan from `from`, so a caller that keeps its last entry pays only for the
// entries passed since. Example: times {0, 5, 5, 9} and t = 5. i stays at 0 because times[1] is
// not below 5, and times[0] < 5, so the result is 0.
int LyricTimeline::entryBefore(int64_t t, int from) const
{
    const int n = count();
    if (n == 0)
        return -1;
    int i = std::clamp(from, 0, n - 1);
    while (i + 1 < n && times[i + 1] < t)
        ++i;
    return times[i] < t ? i : -1;
}

std::optional<QString> LyricTimeline::LyricAt(int64_t t) const
{
    const int entry = entryBefore(t);
    if (entry < 0 || texts[entry].isEmpty())
        return std::nullopt;
    return texts[entry];
}

QStringList readLyricFile(const QString& fileName, const platform::os::TextSystem& system)
{
    const platform::os::LoadedText loaded = platform::os::LoadTextFile(fileName, true, true, system);
    // Bytes that are no text would draw as garbage lines over the video.
    if (loaded.encoding == platform::os::kTextBinary)
        throw platform::os::TextLoadError(
            QStringLiteral("\"%1\" is not a text file.").arg(common::readableFileName(fileName)));
    QStringList lines = platform::os::streamLines(loaded.stream, system);
    // A file whose detected stream yields no lines is read again in the encoding
    // DetectLrcFileEncoding picks.
    if (lines.isEmpty())
        lines = platform::os::loadLinesAs(fileName, platform::os::DetectLrcFileEncoding(fileName));
    return lines;
}

void appendLyricFile(LyricTimeline& timeline, const QStringList& fileLines, int64_t musicDuration, int64_t base)
{
    const QList<LrcLine> lines = timedLines(fileLines);
    if (lines.isEmpty())
        return;
    const int64_t offset = lrcOffsetMs(fileLines);
    // Marks where this file's entries begin, so the clears are searched for only among them and
    // earlier songs' entries stay in place.
    const qsizetype first = timeline.times.size();
    for (const LrcLine& l : lines) {
        // Compared on the file's own time, before the offset and base move it.
        if (l.time >= musicDuration)
            continue;
        timeline.times.append(saturatingAdd(offsetLineTime(l.time, offset), base));
        timeline.texts.append(l.text);
    }
    // A clear takes its place in time among the file's entries, before a line of the same
    // time, so the timeline stays in order for entryBefore.
    auto insertClear = [&](int64_t t) {
        const auto at = std::lower_bound(timeline.times.begin() + first, timeline.times.end(), t);
        const qsizetype k = at - timeline.times.begin();
        timeline.times.insert(k, t);
        timeline.texts.insert(k, QString());
        return k;
    };
    const int64_t last = lines.last().time;
    // Example: the last line is at 100 s. In a 200 s song, 100 s remain, more than 20 s, so the
    // clear goes at 120 s. In a 110 s song only 10 s remain, so it goes at 109 s.
    const int64_t closing = saturatingSub(musicDuration, last) > kLongestLine
                                ? saturatingAdd(last, kLongestLine)
                                : saturatingSub(musicDuration, kClearBeforeEnd);
    // The closing clear ends the line before it; a line of the song's last second starts after
    // it and shows to the song's end.
    if (insertClear(saturatingAdd(offsetLineTime(closing, offset), base)) + 1 < timeline.times.size())
        insertClear(saturatingAdd(musicDuration, base));
}

LyricTimelineBuild buildLyricTimeline(const QList<LyricMusicItem>& ticked, const platform::os::TextSystem& system)
{
    LyricTimelineBuild build;
    int64_t running = 0;
    for (const LyricMusicItem& item : ticked) {
        // Appended before this item's length is added, so it is the item's own start.
        build.preMusicDurations.append(running);
        // Only a file whose suffix is "lrc" in any letter case is read.
        if (!item.lrcFileName.isEmpty() && QFileInfo(item.lrcFileName).suffix().toLower() == QLatin1String("lrc")) {
            try {
                const QStringList lines = readLyricFile(item.lrcFileName, system);
                appendLyricFile(build.timeline, lines, item.musicDuration,
                                saturatingAdd(running, item.lrcDelayTime));
            } catch (const platform::os::TextLoadError& e) {
                build.problems << QStringLiteral("Lyrics left out: %1").arg(e.message());
            }
        }
        running = saturatingAdd(running, item.musicDuration);
        build.allAudioDuration = saturatingAdd(build.allAudioDuration, item.musicDuration);
    }
    return build;
}

int LyricFrameCursor::advance(const LyricTimeline& timeline, int64_t position)
{
    // A repeated position keeps the cursor; only a step back restarts at entry 0.
    if (last_ && position < *last_)
        cursor_ = 0;
    last_ = position;
    const int entry = timeline.entryBefore(position, cursor_);
    if (entry < 0)
        return -1;
    // The cursor also moves onto an empty entry, so the next scan starts past the cleared line;
    // only the return value hides it.
    cursor_ = entry;
    return timeline.texts[entry].isEmpty() ? -1 : entry;
}

void LyricFrameCursor::reset()
{
    // Clearing last_ means the next advance never compares against a position from the previous
    // pass.
    cursor_ = 0;
    last_.reset();
}

}  // namespace album::lyrics

/*
 * Implements the lyrics dialog's window-free rules. fileBoxState and parsePreviewLyrics decide
 * what a chosen file means. shiftedDelay and previewLine place lines in time through
 * saturatingAdd, so extreme shifts do not wrap. lyricRepaintDue throttles redraws, and
 * formatClock, colourPreset and lrcResetStyle supply fixed texts and values. Each function works
 * only from its arguments, apart from the file checks and the read.
 */
#include "album/dialogs/lyrics/LyricsRules.h"

#include "album/render/lyrics/LrcFile.h"
#include "common/FileNameBytes.h"

#include <QFileInfo>
#include <array>

namespace album::lyrics {

FileBoxState fileBoxState(const QString& text)
{
    FileBoxState s;
    // Remove is offered for any text, even a path that does not exist; OK and LRC mode need an
    // existing file whose suffix is "lrc" in any letter case.
    s.removeEnabled = !text.isEmpty();
    // Found by the bytes of its name.
    if (common::isFileAt(text) &&
        QFileInfo(text).suffix().toLower() == QLatin1String("lrc")) {
        s.lyricsMode = kLyricsModeLrc;
        s.okEnabled = true;
    }
    return s;
}

PreviewLyrics parsePreviewLyrics(const QString& fileName, int64_t audioDuration,
                                 const platform::os::TextSystem& system)
{
    PreviewLyrics r;
    // The suffix is checked before any read, so an empty name or another extension gives ok false
    // with an empty problem, which tells "not a lyric file" apart from "could not be read".
    if (fileName.isEmpty() || QFileInfo(fileName).suffix().toLower() != QLatin1String("lrc"))
        return r;
    QStringList lines;
    try {
        lines = readLyricFile(fileName, system);
    } catch (const platform::os::TextLoadError& e) {
        r.problem = e.message();
        return r;
    }
    appendLyricFile(r.timeline, lines, audioDuration, 0);
    const QList<LrcLine> timed = timedLines(lines);
    // firstTime is the first timed line with the file's [offset:] applied; a file with no timed
    // line leaves it 0, which caps shiftedDelay at 0.
    if (!timed.isEmpty())
        r.firstTime = offsetLineTime(timed.first().time, lrcOffsetMs(lines));
    r.ok = !r.timeline.isEmpty();
    return r;
}

int64_t shiftedDelay(int64_t delay, int64_t step, int64_t firstTime)
{
    // The shift may go as far negative as steps take it, but never above firstTime. Example: delay
    // 900000, step 1000000, firstTime 1500000 gives min(1900000, 1500000) = 1500000.
    return std::min(saturatingAdd(delay, step), firstTime);
}

std::optional<QString> previewLine(const LyricTimeline& timeline, int64_t position, int64_t delay)
{
    return timeline.LyricAt(saturatingAdd(position, delay));
}

bool lyricRepaintDue(int64_t position, int64_t lastPainted)
{
    // Example with the last paint at 1000000: 1150000 waits (150000 < 160000), 1160000 repaints,
    // and any earlier position such as 500000 repaints at once; an equal position does not.
    return position - lastPainted >= 160000 || position < lastPainted;
}

QString formatClock(int64_t microseconds)
{
    // Negative input counts as 0 and partial seconds are dropped: 3725999999 becomes 3725 s, so h
    // 1, m 2, s 5, giving "01:02:05". Hours are padded to at least two digits, never cut.
    const int64_t seconds = std::max<int64_t>(microseconds, 0) / 1000000;
    const int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const auto two = [](int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h > 0)
        return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    return two(m) + QLatin1Char(':') + two(s);
}

std::optional<ColourPair> colourPreset(int index)
{
    static constexpr std::array<ColourPair, 10> kPresets{{{0xFFFFFF, 0x00FFFF},
                                                          {0x00FF00, 0x00FFFF},
                                                          {0xFFFF00, 0xFFFFFF},
                                                          {0xFFFFFF, 0x997833},
                                                          {0x0099FF, 0x0000FF},
                                                          {0xFFFFFF, 0xFF00FF},
                                                          {0xFFFF00, 0xCC9900},
                                                          {0x00F0FF, 0x0099FF},
                                                          {0xFFFFFF, 0x00FF00},
                                                          {0xFFFFFF, 0x999999}}};
    // An index outside the table gives nullopt instead of reading past the array.
    if (index < 0 || index >= int(kPresets.size()))
        return std::nullopt;
    return kPresets[size_t(index)];
}

LyricStyle lrcResetStyle(const LyricStyle& current)
{
    // Starts from a copy of current, so every field not set below, such as the opacity, survives
    // Reset.
    LyricStyle s = current;
    s.Name = QStringLiteral("黑体");
    s.Size = 40;
    s.Style = 1;
    s.Position = 0;
    s.Shadow = 3;
    s.fColor = 0xFFFFFF;
    s.tColor = 0xC3781E;
    s.Direction = 0;
    return s;
}

}  // namespace album::lyrics

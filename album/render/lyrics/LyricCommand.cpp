/*
 * Decides how the lyric command starts from the two music counts, and turns the dialog's OK result
 * into the fields the item keeps.
 */
#include "album/render/lyrics/LyricCommand.h"

#include "album/render/lyrics/LrcFile.h"

namespace album::lyrics {

LyricCommandStart lyricCommandStart(int musicCount, int selectedMusicCount)
{
    LyricCommandStart start;
    if (musicCount <= 0) {
        start.action = LyricCommandStart::Action::AddMusicFirst;
        start.warningKey = QStringLiteral("AddMusicFirst");
        start.thenAddMusic = true;
    } else if (selectedMusicCount <= 0) {
        start.action = LyricCommandStart::Action::SelectMusicFirst;
        start.warningKey = QStringLiteral("SelectMusicFirst");
    }
    return start;
}

LyricItemFields lyricItemFields(const LyricDialogResult& result, const LyricStyleStore& styles)
{
    LyricItemFields f;
    f.LrcFileName = result.fileName;
    f.LrcTextProperty = result.lyricsMode != 0 ? formatKscStyleText(*styles.ksc()) : formatLrcStyleText(*styles.lrc());
    // The same negation as for the dialog's start, so a shift of 500 is stored as -500 and shown
    // again as 500.
    f.LrcDelayTime = dialogDelayFor(result.audioDelayTime);
    return f;
}

int64_t dialogDelayFor(int64_t lrcDelayTime)
{
    // saturatingSub keeps the negation from overflowing: 0 - INT64_MIN stops at INT64_MAX.
    return saturatingSub(0, lrcDelayTime);
}

}  // namespace album::lyrics

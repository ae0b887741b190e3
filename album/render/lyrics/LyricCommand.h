#pragma once
// The main window's lyric command ("Set Lyrics"), as decisions the window applies:
// whether it may open the lyrics dialog on a music item, and what the dialog's OK writes
// back into the item.

#include "album/render/lyrics/LyricStyleText.h"

#include <QString>
#include <cstdint>

namespace album::lyrics {

struct LyricCommandStart {
    enum class Action { OpenDialog, AddMusicFirst, SelectMusicFirst };
    Action action = Action::OpenDialog;
    // The warning's text key in section "Dialog" (empty for OpenDialog).
    QString warningKey;
    // After the AddMusicFirst warning the add-music command opens.
    bool thenAddMusic = false;
};

// An empty music list asks for music first (and opens the add-music command); no selected
// music item asks for a selection; otherwise the dialog opens on the first selected item.
LyricCommandStart lyricCommandStart(int musicCount, int selectedMusicCount);

// What the lyrics dialog hands back on OK.
struct LyricDialogResult {
    QString fileName;           // the dialog's file box, possibly empty
    int lyricsMode = 0;         // 0 LRC; anything else karaoke
    int64_t audioDelayTime = 0; // the dialog's shift; the item keeps its negative
};

// The item fields the OK writes.
struct LyricItemFields {
    QString LrcFileName;
    QString LrcTextProperty;
    int64_t LrcDelayTime = 0;
};

// The style text is made from the style set of the dialog's mode as it stands after the
// dialog (LRC form in mode 0, karaoke form otherwise).
LyricItemFields lyricItemFields(const LyricDialogResult& result, const LyricStyleStore& styles);

// The dialog's starting shift for an item: the negative of its LrcDelayTime.
int64_t dialogDelayFor(int64_t lrcDelayTime);

}  // namespace album::lyrics

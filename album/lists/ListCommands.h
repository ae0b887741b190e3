#pragma once
// Which commands the album window offers, decided from the state of the two lists and the run;
// the window applies the result to its tool bar, menu and popup items and panels, and the start
// dialog to its buttons and boxes: one rule per command for all of them.

namespace album {

// The dialogs of the album maker that are part of the program. A command that would open one
// not built yet stays disabled; offering it is setting its flag here.
struct BuiltDialogs {
    bool pictureEditor = true;   // edit picture: tool bar, menu, popup
    bool lyricSettings = true;   // lyric settings: tool bar, menu, popup
    bool slideShow = true;       // effect preview: tool bar, menu, start dialog
    bool albumExtras = true;     // header, trailer and frame: the start dialog's More and boxes
    bool options = true;         // the options dialog: tool bar
    bool templates = true;       // the Template menu and the chooser: tool bar, menu
    bool encoderSettings = true; // the encoder settings of the chosen profile: Settings button
    bool share = true;           // the share dialog: Share button and Help menu
};
inline constexpr BuiltDialogs kBuiltDialogs{};

struct ListFacts {
    int pictureCount = 0;
    int musicCount = 0;
    int selectedPictures = 0;
    int selectedMusic = 0;
    bool converting = false;  // a video is being made
    bool profileChosen = false;  // an output profile is selected
    BuiltDialogs built = kBuiltDialogs;
};

struct ListCommands {
    bool startAndPreview = false;   // Start and Preview buttons and menu items
    bool emptyPanelVisible = true;  // the empty-list picture over both lists
    bool clearAll = false;
    bool clearPictures = false;
    bool clearMusic = false;
    bool removeSelected = false;
    bool openFileLocation = false;
    bool canEditImage = false;      // exactly one picture selected, no video being made
    bool addFiles = true;
    bool editPicture = false;       // the picture editor for the one selected picture
    bool lyricSettings = false;
    bool slideShow = false;         // the effect preview of the album
    bool albumExtras = false;       // header, trailer and frame settings
    bool options = false;           // the options dialog
    bool templates = false;         // applying a template to the pictures, the chooser
    bool encoderSettings = false;   // the encoder settings of the chosen profile
    bool share = false;             // the share dialog
};

ListCommands listCommands(const ListFacts& f);

}  // namespace album

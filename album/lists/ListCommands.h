#pragma once
// Which list commands the album window offers, decided from the state of the two lists; the
// window applies the result to its buttons, menu items and panels.

namespace album {

struct ListFacts {
    int pictureCount = 0;
    int musicCount = 0;
    int selectedPictures = 0;
    int selectedMusic = 0;
    bool converting = false;  // a video is being made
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
};

ListCommands listCommands(const ListFacts& f);

}  // namespace album

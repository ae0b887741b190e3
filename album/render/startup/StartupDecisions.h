#pragma once
// The decisions of the album maker's start and close, without a window: the main window asks
// these and applies what they return.

#include <QString>
#include <optional>

namespace album {

inline constexpr char kPictureListFileName[] = "lastimage.lif";
inline constexpr char kMusicListFileName[] = "lastMusic.lif";
inline constexpr int kSmallScreenHeight = 720;

// What the first activation does about the lists of the last run.
struct FirstActivation {
    bool showWelcome = false;    // no list file: the welcome hint
    bool reload = false;         // reload without asking
    bool ask = false;            // ask whether to reload
    bool deleteLists = false;    // not reloading: delete the list files
};

struct ListMemory {
    bool pictureListExists = false;
    bool musicListExists = false;
    bool autoSaveLoadList = false;
    bool autoSaveLoadListNeverStored = true;
    bool nonNormalExit = false;
};

FirstActivation decideFirstActivation(const ListMemory& m);

// The answers of the reload question.
enum class LoadListAnswer { Yes, No, YesToAll, NoToAll };

struct LoadListOutcome {
    bool reload = false;
    std::optional<bool> storeAutoSaveLoadList;  // written as "1" or "0" when set
};

LoadListOutcome applyLoadListAnswer(LoadListAnswer answer);

// The warning about a screen too low for the window.
bool screenTooSmall(int screenHeight);

// The welcome hint's title and text, line breaks written as LF CR.
QString welcomeHintTitle(const QString& applicationTitle);
QString welcomeHintText();
// Dialog.SmallScreen with its line break filled in; a text that does not fit falls back to
// the English default.
QString smallScreenText(const QString& text, const QString& englishDefault);

// Whether the close saves the lists again (after deleting the old list files).
bool saveListsOnClose(bool listsHaveItems, bool autoSaveLoadList, bool autoSaveLoadListNeverStored);

// Deletes the edited pictures the program wrote into its cache folder ("Pictrues" + number +
// ".jpg" directly in the folder); anything else there is left. A file that cannot be deleted
// stays. Always true.
bool DeleteTempPictures(const QString& folder);

}  // namespace album

#pragma once
// What the profile editor does to the profiles, without its window: it browses its own copy
// of the main window's lists, changes the main window's profile table and lists at once
// (store, save as, rename, delete) and writes the per-user profile data file. The window
// shows the boxes and asks the questions; every change goes through here.

#include "converter/editing/ProfileSettings.h"
#include "converter/queue/profiles/ProfileCatalog.h"

#include <QString>
#include <functional>

namespace converter {
class TOutFileSet;
}

namespace converter::editing {

// A box the editor refuses and what it says.
struct ProfileBoxRefusal {
    ProfileBoxField field = ProfileBoxField::None;
    QString message;
};

struct ProfileEditorSetup {
    ProfileCatalog* main = nullptr;   // the main window's table and lists
    QString userFile;                 // the per-user profile data file
    uint32_t key = 0;
    QString userSection;              // the UI text [Main] Userdefined
    QString originalText;             // the UI text shown for "Original"
    TOutFileSet* task = nullptr;      // the edited task's settings; none: no task can be edited
};

// What a Save as or a rename did.
struct ProfileTitleOutcome {
    enum class Kind { Refused, Saved, Overwritten, Cancelled };
    Kind kind = Kind::Refused;
    QString message;   // why it was refused (empty for an empty title: the box keeps the focus)
    int row = -1;      // the profile's row in the user category
};

// What a store or a delete did. A change the user's profile file could not take is refused
// with a message, and the table, the lists and the task stay as the file is.
struct ProfileChangeOutcome {
    bool done = false;
    QString message;   // why the file was not written
    QString line;      // a store's line
};

class ProfileEditorModel {
public:
    explicit ProfileEditorModel(const ProfileEditorSetup& setup);

    // The editor's own lists and its copy of the table.
    ProfileCatalog& lists() { return lists_; }
    bool emptyOpenMode() const { return !setup_.task; }
    const QString& originalText() const { return setup_.originalText; }

    // The line the boxes show: the chosen grid line, or the task's own line while the editor
    // opens on it (userChose false).
    QString shownLine(bool userChose) const;
    // The shown line is a user profile: its key, else empty (Delete and Modify follow it).
    QString userProfileKey(const QString& shownLine) const;
    // The chosen category is the user category (its boxes take typed values).
    bool userCategoryChosen() const;
    int userCategory() const;   // its index, -1 when there is none

    // The first box the editor refuses and why, in the interface language: the frame size
    // first (not a size, out of the range or not of the sides the profile's video encoder
    // takes), then the rules of ValidateProfileBoxes. A number out of its range names the box
    // and the range; other texts are in the wrong format.
    ProfileBoxRefusal validate(const ProfileBoxTexts& boxes) const;
    // The frame size box alone; no message while it is taken.
    ProfileBoxRefusal frameSizeRefusal(const ProfileBoxTexts& boxes) const;

    // SaveProfileOptions: builds the chosen profile's line from the boxes into both tables and
    // the task; writeFile writes it into the user's data file first.
    ProfileChangeOutcome store(const ProfileBoxTexts& boxes, bool writeFile);

    // Save as: the chosen profile's line (with the boxes' values) saved as a user profile
    // under title. An existing title asks confirmOverwrite first.
    ProfileTitleOutcome saveAs(const QString& title, const ProfileBoxTexts& boxes,
                               const std::function<bool(const QString& title)>& confirmOverwrite);
    // Modify: the shown user profile renamed; a title that exists (its own included) is refused.
    ProfileTitleOutcome rename(const QString& oldTitle, const QString& title);
    // Delete: the user profile of this key removed from the file, the tables and the lists.
    ProfileChangeOutcome remove(const QString& key);

private:
    int userRow(const QString& title) const;
    void setCell(int column, int row, const QString& line);
    // A user profile's row takes a new line and title in the table and both lists.
    void retitle(int row, const QString& title, const QString& line);
    QString titleRefusal(const QString& title) const;
    static QString notSaved();

    ProfileEditorSetup setup_;
    ProfileCatalog lists_;
    UserProfileFile file_;
};

}  // namespace converter::editing

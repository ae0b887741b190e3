#pragma once
// The loaded output profiles: the category and profile lists the main window's two combo
// boxes show, the table of every profile line, and the current choice.
//
// Binding: cbxProfile1->setModel(categories()), cbxProfile2->setModel(profiles()); the
// combos' `activated` signals call setCategoryIndex / setProfileIndex, and the catalog's
// categoryIndexChanged / profileIndexChanged signals set the combos' current index.

#include "converter/queue/profiles/ProfileItemModel.h"
#include "converter/queue/profiles/ProfileTable.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace common {
class IniFile;
}

namespace converter {

// The profile data file in the program folder.
inline constexpr const char* kProfileDataFileName = "KTVCD_CHS.ktd";

// What the last load found wrong, for the message the user sees.
struct ProfileLoadReport {
    enum class File {
        Read,        // the file was read (some profiles may still be damaged)
        Missing,     // no file at the path
        Unreadable,  // not a regular file, too large, or not readable
    };
    File file = File::Missing;
    QString fileName;               // where the file was looked for
    QStringList damagedProfiles;    // "category / profile" of each profile of fileName skipped
    QString userFileName;           // the user's own data file laid over it, when there is one
    QStringList damagedUserProfiles;  // the same for the user's file
    int loadedProfiles = 0;
};
// The message for a load that went wrong, from the UI texts; empty when all is well. Damaged
// profiles are named under the file that holds them, a long list shortened with a count.
QString ProfileLoadMessage(const ProfileLoadReport& report);

// One section of the data files as read, each value marked with the file it came from.
struct ProfileSection;

class ProfileCatalog : public QObject {
    Q_OBJECT
public:
    explicit ProfileCatalog(QObject* parent = nullptr);

    // Loads the profile data file: one category per section with more than one key (the
    // first key, "ii", is the category's picture), one profile per further key. A value that
    // cannot be read is skipped and named in lastLoad(); a category left without profiles
    // is not offered. Then selects the saved category and profile (the first one where a
    // saved index is out of range). Gives false when the file is missing or unreadable or a
    // profile was skipped.
    bool GetProfileItems(const QString& fileName, uint32_t key, int savedCategory,
                         int savedProfile);
    // The same with the programs' fixed profile key.
    bool GetProfileItems(const QString& fileName, int savedCategory, int savedProfile);
    // The shipped file with the user's own data file laid over it: a key of the user's file
    // replaces the shipped value of that section and key (a shipped profile the user saved
    // as default), other keys and sections (the user-defined profiles) follow the shipped
    // ones. Either file may be missing.
    bool GetProfileItems(const QString& fileName, const QString& userFileName, uint32_t key,
                         int savedCategory, int savedProfile);

    const ProfileLoadReport& lastLoad() const { return report_; }

    ProfileItemModel* categories() { return &categories_; }
    ProfileItemModel* profiles() { return &profiles_; }
    const ProfileItemModel* categories() const { return &categories_; }
    const ProfileItemModel* profiles() const { return &profiles_; }
    ProfileTable& table() { return table_; }
    const ProfileTable& table() const { return table_; }

    int categoryIndex() const { return categoryIndex_; }
    int profileIndex() const { return profileIndex_; }
    // The line of the chosen profile; empty when there is none.
    QString currentProfileLine() const { return table_.cell(categoryIndex_, profileIndex_); }

    // Chooses a category and refills the profile list from its table column, choosing the
    // first profile (GetProfileItems2).
    void setCategoryIndex(int index);
    // Every profile line of every category.
    QStringList allProfileLines() const;
    // Profiles (by title) that cannot convert here, with the reason shown as their hint.
    void setUnavailableProfiles(const QHash<QString, QString>& reasons);
    void setProfileIndex(int index);
    // Refills the profile list of the chosen category.
    void GetProfileItems2();

    void clear();
    // Takes over another catalog's table, lists and choice (the profile editor's own copy).
    void copyFrom(const ProfileCatalog& other);

    // The profile editor saved, renamed or deleted a user-defined profile (its line is already
    // in the table); the lists follow. The user-defined category is always the last one.
    // Saved as a new profile: added to the user-defined category (made when missing) and chosen.
    void UpdateSaveAsProfile(bool userCategoryExists, int imageIndex, const QString& title,
                             const QString& caption);
    // Renamed: the user-defined category and that profile are chosen.
    void UpdateModifyProfile(int profileIndex, const QString& title, const QString& caption);
    // Deleted: the profile at the same place (or the one before) is chosen; the last
    // user-defined profile takes its category with it and the category before is chosen.
    void UpdateDeleteProfile(int profileIndex);

signals:
    void categoryIndexChanged(int index);
    void profileIndexChanged(int index);

private:
    bool load(const QList<ProfileSection>& sections, uint32_t key, int savedCategory, int savedProfile);

    ProfileTable table_;
    ProfileLoadReport report_;
    ProfileItemModel categories_;
    ProfileItemModel profiles_;
    int categoryIndex_ = -1;
    int profileIndex_ = -1;
    QHash<QString, QString> unavailable_;  // title -> what it lacks
};

// The profile data file the user's changes go to: the shipped file's name in the per-user
// data folder (the program folder is not written).
QString UserProfileDataFile();

// The indexes of the chosen category and profile kept in [Options] as "profile1" and
// "profile2" of the settings file.
struct SavedProfileIndexes {
    int category = 0;
    int profile = 0;
};
SavedProfileIndexes ReadSavedProfileIndexes(const common::IniFile& settings);
bool WriteSavedProfileIndexes(common::IniFile& settings, const SavedProfileIndexes& indexes);

}  // namespace converter

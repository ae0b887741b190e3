/*
 * Loads output profiles from one or two INI-style data files into a table of profile lines and two
 * list models: the categories, and the profiles of the chosen category. Sections are read with the
 * file each value came from, and the user's file is laid over the shipped one. load() then
 * unscrambles each value, stores the well-formed ones column by column and names the rest in the
 * report. A category's title holds its profile count plus one. GetProfileItems2 uses that count to
 * rebuild the profile list from the table whenever the category changes, emitting the index
 * signals the combos follow.
 */
#include "converter/queue/profiles/ProfileCatalog.h"

#include "common/IniFile.h"
#include "common/ProfileScramble.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/profiles/ProfileLine.h"

#include <QHash>
#include <QStandardPaths>

#include <algorithm>

namespace converter {

ProfileCatalog::ProfileCatalog(QObject* parent) : QObject(parent) {}

// Resets the report, table, lists and indexes without emitting signals. The unavailable hints are
// kept and apply to the next lists.
void ProfileCatalog::clear() {
    report_ = {};
    table_.clear();
    categories_.clear();
    profiles_.clear();
    categoryIndex_ = -1;
    profileIndex_ = -1;
}

void ProfileCatalog::copyFrom(const ProfileCatalog& other) {
    clear();
    report_ = other.report_;
    table_ = other.table_;
    for (const ProfileComboItem& item : other.categories_.items()) categories_.append(item);
    for (const ProfileComboItem& item : other.profiles_.items()) profiles_.append(item);
    categoryIndex_ = other.categoryIndex_;
    profileIndex_ = other.profileIndex_;
}

struct ProfileSection {
    struct Entry {
        QString key;
        QString value;
        bool fromUser = false;  // from the user's own file
    };
    QString name;
    QList<Entry> entries;
};

namespace {

using Entry = ProfileSection::Entry;
using Section = ProfileSection;

QList<Section> readSections(const common::IniFile& ini, bool fromUser) {
    QList<Section> out;
    for (const QString& name : ini.sections()) {
        Section s{name, {}};
        for (const auto& [key, value] : ini.sectionValues(name)) s.entries.append({key, value, fromUser});
        out.append(s);
    }
    return out;
}

// Names compare without case; looked up through hashes so a long file lays over in one pass.
void layOver(QList<Section>& base, const QList<Section>& user) {
    // Worked: shipped [Video: ii, A] with user [video: A, B] and [Mine] gives Video as ii, A (user
    // value, fromUser set), B, followed by Mine after all shipped sections.
    QHash<QString, qsizetype> sections;
    for (qsizetype i = 0; i < base.size(); ++i) sections.insert(base[i].name.toCaseFolded(), i);
    for (const Section& us : user) {
        const auto found = sections.constFind(us.name.toCaseFolded());
        if (found == sections.cend()) {
            sections.insert(us.name.toCaseFolded(), base.size());
            base.append(us);
            continue;
        }
        QList<Entry>& entries = base[*found].entries;
        QHash<QString, qsizetype> keys;
        for (qsizetype i = 0; i < entries.size(); ++i) keys.insert(entries[i].key.toCaseFolded(), i);
        for (const Entry& e : us.entries) {
            const auto key = keys.constFind(e.key.toCaseFolded());
            if (key == keys.cend()) {
                keys.insert(e.key.toCaseFolded(), entries.size());
                entries.append(e);
            } else {
                entries[*key].value = e.value;
                entries[*key].fromUser = true;
            }
        }
    }
}

// Any read status other than Read or Missing counts as Unreadable.
ProfileLoadReport::File fileState(const common::IniFile& ini) {
    switch (ini.readStatus()) {
    case common::FileReadStatus::Read: return ProfileLoadReport::File::Read;
    case common::FileReadStatus::Missing: return ProfileLoadReport::File::Missing;
    default: return ProfileLoadReport::File::Unreadable;
    }
}

// A stored value reads as "title||caption||image&format@values+lists".
bool isProfileValue(const QString& plain) {
    const QStringList cells = ProfileLineCells(plain);
    if (cells.size() < 3) return false;
    // Example: a third cell "3&mp4@x" has '&' at 1 and '@' at 5, so it passes. A '&' at position
    // 0, or no '@' after it, fails.
    const qsizetype amp = cells[2].indexOf(QLatin1Char('&'));
    return amp > 0 && cells[2].indexOf(QLatin1Char('@'), amp) > amp;
}

// The picture key is found by name anywhere in the section; without it the category's picture is
// 0.
int pictureOf(const Section& s) {
    for (const Entry& e : s.entries)
        if (e.key.compare(QStringLiteral("ii"), Qt::CaseInsensitive) == 0)
            return ProfileImageIndex(e.value.trimmed());
    return 0;
}

}  // namespace

bool ProfileCatalog::GetProfileItems(const QString& fileName, uint32_t key, int savedCategory,
                                     int savedProfile) {
    clear();
    const common::IniFile ini(fileName);
    report_.fileName = fileName;
    report_.file = fileState(ini);
    if (report_.file != ProfileLoadReport::File::Read) return false;
    return load(readSections(ini, false), key, savedCategory, savedProfile);
}

bool ProfileCatalog::GetProfileItems(const QString& fileName, const QString& userFileName,
                                     uint32_t key, int savedCategory, int savedProfile) {
    clear();
    const common::IniFile shipped(fileName);
    const common::IniFile user(userFileName);
    report_.fileName = fileName;
    report_.userFileName = userFileName;
    report_.file = fileState(shipped);
    if (report_.file != ProfileLoadReport::File::Read && fileState(user) == ProfileLoadReport::File::Read)
        report_.file = ProfileLoadReport::File::Read;  // the user's profiles stand in
    // The load goes on when at least one file exists; a missing one adds no sections.
    if (!shipped.exists() && !user.exists()) return false;
    QList<Section> sections = readSections(shipped, false);
    layOver(sections, readSections(user, true));
    return load(sections, key, savedCategory, savedProfile);
}

bool ProfileCatalog::load(const QList<Section>& sections, uint32_t key, int savedCategory,
                          int savedProfile) {
    bool complete = true;
    int column = -1;
    for (const Section& s : sections) {
        const QString& section = s.name;
        const QList<Entry>& values = s.entries;
        if (values.size() < 2) continue;   // only a picture number: not a category
        // column counts only categories that are kept, so table columns stay in step with the rows
        // of categories_.
        ++column;
        ProfileComboItem category;
        category.caption = section;
        category.imageIndex = pictureOf(s);
        int loaded = 0;
        // Starts at 1 because the first key is taken as the picture key; each later key is a
        // profile.
        for (qsizetype j = 1; j < values.size(); ++j) {
            const QString& profileKey = values[j].key;
            const std::optional<QString> plain =
                common::UnscrambleProfileValue(values[j].value, key);
            if (!plain || !isProfileValue(*plain)) {
                // One damaged profile costs only itself, and is named under its own file.
                complete = false;
                (values[j].fromUser ? report_.damagedUserProfiles : report_.damagedProfiles)
                    << section + QStringLiteral(" / ") + profileKey;
                continue;
            }
            // The stored line is section, key and plain value joined by "||". The plain value's
            // third cell therefore becomes the line's fifth, which GetProfileItems2 reads for the
            // picture.
            table_.setCell(column, loaded,
                           section + QStringLiteral("||") + profileKey + QStringLiteral("||") +
                               *plain);
            ProfileComboItem profile;
            profile.caption = profileKey;
            profile.title = profileKey;
            profile.imageIndex = ProfileImageIndex(ProfileLineCells(*plain).value(2));
            // Here profiles_ collects every category's profiles; choosing the category below
            // refills it with that category's profiles alone.
            profiles_.append(profile);
            ++loaded;
        }
        // The count says how many profiles the column really holds, so a damaged value
        // never shows up as an empty profile.
        category.title = QString::number(loaded + 1);
        report_.loadedProfiles += loaded;
        if (loaded > 0)
            categories_.append(category);
        else
            --column;  // no profile read: the next category takes this column
    }

    // setCategoryIndex refills profiles_ before the saved profile index is checked, so that index
    // is bounded by the chosen category's count. A saved category of 5 with three categories falls
    // back to 0.
    if (categories_.count() > 0 && profiles_.count() > 0) {
        setCategoryIndex(savedCategory >= 0 && savedCategory < categories_.count() ? savedCategory
                                                                                  : 0);
        if (profiles_.count() > 0)
            setProfileIndex(savedProfile >= 0 && savedProfile < profiles_.count() ? savedProfile
                                                                                 : 0);
    }
    // A partial load returns false but still leaves its good profiles selectable.
    return complete && report_.loadedProfiles > 0;
}

bool ProfileCatalog::GetProfileItems(const QString& fileName, int savedCategory,
                                     int savedProfile) {
    return GetProfileItems(fileName, common::ProfileScrambleKey(), savedCategory, savedProfile);
}

void ProfileCatalog::setCategoryIndex(int index) {
    // -1 is accepted and means no category; the refill then leaves the profile list empty.
    if (index < -1 || index >= categories_.count()) return;
    categoryIndex_ = index;
    // Emitted before the refill, so listeners see the category change before GetProfileItems2's
    // profileIndexChanged.
    emit categoryIndexChanged(index);
    GetProfileItems2();
}

QStringList ProfileCatalog::allProfileLines() const {
    QStringList lines;
    for (int c = 0; c < table_.columnCount(); ++c)
        for (int r = 0; r < table_.rowCount(c); ++r)
            lines << table_.cell(c, r);
    return lines;
}

void ProfileCatalog::setUnavailableProfiles(const QHash<QString, QString>& reasons) {
    // The reasons are kept for later refills. The current list's hints change now, and a title
    // without a reason gets an empty hint.
    unavailable_ = reasons;
    for (int row = 0; row < profiles_.count(); ++row) {
        ProfileComboItem item = profiles_.item(row);
        item.hint = unavailable_.value(item.title);
        profiles_.setItem(row, item);
    }
}

void ProfileCatalog::GetProfileItems2() {
    profiles_.clear();
    profileIndex_ = -1;
    if (categoryIndex_ >= 0) {
        bool ok = false;
        // A title that is not a number gives no rows.
        const int keys = categories_.item(categoryIndex_).title.toInt(&ok);
        const int rows = ok ? keys - 1 : 0;
        for (int row = 0; row < rows; ++row) {
            const QStringList cells = ProfileLineCells(table_.cell(categoryIndex_, row));
            ProfileComboItem item;
            // The line's third cell, the stored key, serves as both caption and title.
            item.caption = cells.value(2);
            item.title = item.caption;
            item.imageIndex = ProfileImageIndex(cells.value(4));
            item.hint = unavailable_.value(item.title);
            profiles_.append(item);
        }
    }
    // profileIndex_ stays -1 for an empty list. The signal is emitted either way so the combo
    // follows.
    if (profiles_.count() > 0) profileIndex_ = 0;
    emit profileIndexChanged(profileIndex_);
}

void ProfileCatalog::setProfileIndex(int index) {
    if (index < -1 || index >= profiles_.count()) return;
    profileIndex_ = index;
    emit profileIndexChanged(index);
}

QString ProfileLoadMessage(const ProfileLoadReport& report) {
    const UiTextTable& t = uiTexts();
    const QString startup = QStringLiteral("Startup");
    switch (report.file) {
    case ProfileLoadReport::File::Missing:
        return t.format(startup, QStringLiteral("ProfileFileMissing"), {report.fileName});
    case ProfileLoadReport::File::Unreadable:
        return t.format(startup, QStringLiteral("ProfileFileUnreadable"), {report.fileName});
    case ProfileLoadReport::File::Read:
        break;
    }
    // A file that was read but held no profile gets the empty-file message rather than a damaged
    // list.
    if (report.loadedProfiles == 0)
        return t.format(startup, QStringLiteral("ProfileFileEmpty"), {report.fileName});
    QStringList parts;
    // Each file's damaged list forms its own part, and an empty list adds nothing. A clean load
    // therefore returns an empty text.
    for (const auto& [fileName, damaged] : {std::pair{report.fileName, &report.damagedProfiles},
                                            std::pair{report.userFileName, &report.damagedUserProfiles}}) {
        if (damaged->isEmpty()) continue;
        // A message box holds a screenful: the first names, then how many more.
        constexpr qsizetype kListed = 10;
        QString list;
        for (qsizetype i = 0; i < std::min(kListed, damaged->size()); ++i)
            list += QStringLiteral("\n    ") + damaged->at(i);
        // Example: 13 damaged names list the first 10, then "… (+3)".
        if (damaged->size() > kListed)
            list += QStringLiteral("\n    … (+%1)").arg(damaged->size() - kListed);
        parts << t.format(startup, QStringLiteral("ProfilesDamaged"), {fileName, list});
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString UserProfileDataFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QLatin1Char('/') + QString::fromLatin1(kProfileDataFileName);
}

SavedProfileIndexes ReadSavedProfileIndexes(const common::IniFile& settings) {
    const QString options = QStringLiteral("Options");
    // Missing keys read as 0, the first category and profile.
    return {settings.readInteger(options, QStringLiteral("profile1"), 0),
            settings.readInteger(options, QStringLiteral("profile2"), 0)};
}

bool WriteSavedProfileIndexes(common::IniFile& settings, const SavedProfileIndexes& indexes) {
    const QString options = QStringLiteral("Options");
    // The && stops at a failed category write, so the profile index is then not written and false
    // is returned.
    return settings.writeInteger(options, QStringLiteral("profile1"), indexes.category) &&
           settings.writeInteger(options, QStringLiteral("profile2"), indexes.profile);
}

void ProfileCatalog::UpdateSaveAsProfile(bool userCategoryExists, int imageIndex, const QString& title,
                                         const QString& caption) {
    // Without a user category, or with none at all, a new one is appended whose title "2" counts
    // its one profile. Otherwise the last category's count goes up by one, for example from "3" to
    // "4".
    if (!userCategoryExists || categories_.count() == 0) {
        ProfileComboItem user;
        user.caption = uiText(QStringLiteral("Main"), QStringLiteral("Userdefined"));
        user.title = QStringLiteral("2");
        categories_.append(user);
    } else {
        ProfileComboItem user = categories_.item(categories_.count() - 1);
        user.title = QString::number(user.title.toInt() + 1);
        categories_.setItem(categories_.count() - 1, user);
    }
    // Refilled from the table, so the list is the user category's whatever was shown before.
    setCategoryIndex(categories_.count() - 1);
    // After the refill the new profile is the last row; it gets the given title, caption and
    // picture and is chosen. An empty list ends here.
    const int last = profiles_.count() - 1;
    if (last < 0)
        return;
    ProfileComboItem item = profiles_.item(last);
    item.title = title;
    item.caption = caption;
    item.imageIndex = imageIndex;
    profiles_.setItem(last, item);
    setProfileIndex(last);
}

void ProfileCatalog::UpdateModifyProfile(int profileIndex, const QString& title, const QString& caption) {
    const int user = categories_.count() - 1;
    if (user < 0)
        return;
    // Switching refills the list and picks its first profile, so profileIndex is checked against
    // the user category's list afterwards.
    if (categoryIndex_ != user)
        setCategoryIndex(user);
    if (profileIndex < 0 || profileIndex >= profiles_.count())
        return;
    ProfileComboItem item = profiles_.item(profileIndex);
    item.title = title;
    item.caption = caption;
    profiles_.setItem(profileIndex, item);
    setProfileIndex(profileIndex);
}

void ProfileCatalog::UpdateDeleteProfile(int profileIndex) {
    // Only the list and the chosen category's count change; the table is not touched.
    if (profileIndex < 0 || profileIndex >= profiles_.count() || categoryIndex_ < 0)
        return;
    profiles_.removeAt(profileIndex);
    ProfileComboItem category = categories_.item(categoryIndex_);
    // Example: deleting row 2 of three leaves two, sets the title "3" and chooses row min(2, 1) =
    // 1.
    category.title = QString::number(profiles_.count() + 1);
    categories_.setItem(categoryIndex_, category);
    if (profiles_.count() == 0) {
        // With no profile left, the last category is removed and the new last one is chosen, which
        // refills its list.
        categories_.removeAt(categories_.count() - 1);
        setCategoryIndex(categories_.count() - 1);
        return;
    }
    setProfileIndex(std::min(profileIndex, profiles_.count() - 1));
}

}  // namespace converter

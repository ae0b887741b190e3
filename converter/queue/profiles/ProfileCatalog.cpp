#include "converter/queue/profiles/ProfileCatalog.h"

#include "common/IniFile.h"
#include "common/ProfileScramble.h"
#include "converter/queue/profiles/ProfileLine.h"

namespace converter {

ProfileCatalog::ProfileCatalog(QObject* parent) : QObject(parent) {}

void ProfileCatalog::clear() {
    table_.clear();
    categories_.clear();
    profiles_.clear();
    categoryIndex_ = -1;
    profileIndex_ = -1;
}

bool ProfileCatalog::GetProfileItems(const QString& fileName, uint32_t key, int savedCategory,
                                     int savedProfile) {
    clear();
    const common::IniFile ini(fileName);
    if (!ini.exists()) return false;

    bool complete = true;
    int column = -1;
    for (const QString& section : ini.sections()) {
        const auto values = ini.sectionValues(section);
        if (values.size() < 2) continue;   // only a picture number: not a category
        ++column;
        ProfileComboItem category;
        category.caption = section;
        category.imageIndex = ini.readInteger(section, QStringLiteral("ii"), 0);
        int loaded = 0;
        for (qsizetype j = 1; j < values.size(); ++j) {
            const QString& profileKey = values[j].first;
            const std::optional<QString> plain =
                common::UnscrambleProfileValue(values[j].second, key);
            if (!plain) {
                complete = false;
                break;
            }
            table_.setCell(column, loaded,
                           section + QStringLiteral("||") + profileKey + QStringLiteral("||") +
                               *plain);
            ProfileComboItem profile;
            profile.caption = profileKey;
            profile.title = profileKey;
            profile.imageIndex = ProfileImageIndex(ProfileLineCells(*plain).value(2));
            profiles_.append(profile);
            ++loaded;
        }
        // The count says how many profiles the column really holds, so a damaged value
        // never shows up as an empty profile.
        category.title = QString::number(loaded + 1);
        if (loaded > 0) categories_.append(category);
        if (!complete) break;
    }

    if (categories_.count() > 0 && profiles_.count() > 0) {
        setCategoryIndex(savedCategory >= 0 && savedCategory < categories_.count() ? savedCategory
                                                                                  : 0);
        if (profiles_.count() > 0)
            setProfileIndex(savedProfile >= 0 && savedProfile < profiles_.count() ? savedProfile
                                                                                 : 0);
    }
    return complete;
}

bool ProfileCatalog::GetProfileItems(const QString& fileName, int savedCategory,
                                     int savedProfile) {
    return GetProfileItems(fileName, common::ProfileScrambleKey(), savedCategory, savedProfile);
}

void ProfileCatalog::setCategoryIndex(int index) {
    if (index < -1 || index >= categories_.count()) return;
    categoryIndex_ = index;
    emit categoryIndexChanged(index);
    GetProfileItems2();
}

void ProfileCatalog::GetProfileItems2() {
    profiles_.clear();
    profileIndex_ = -1;
    if (categoryIndex_ >= 0) {
        bool ok = false;
        const int keys = categories_.item(categoryIndex_).title.toInt(&ok);
        const int rows = ok ? keys - 1 : 0;
        for (int row = 0; row < rows; ++row) {
            const QStringList cells = ProfileLineCells(table_.cell(categoryIndex_, row));
            ProfileComboItem item;
            item.caption = cells.value(2);
            item.title = item.caption;
            item.imageIndex = ProfileImageIndex(cells.value(4));
            profiles_.append(item);
        }
    }
    if (profiles_.count() > 0) profileIndex_ = 0;
    emit profileIndexChanged(profileIndex_);
}

void ProfileCatalog::setProfileIndex(int index) {
    if (index < -1 || index >= profiles_.count()) return;
    profileIndex_ = index;
    emit profileIndexChanged(index);
}

SavedProfileIndexes ReadSavedProfileIndexes(const common::IniFile& settings) {
    const QString options = QStringLiteral("Options");
    return {settings.readInteger(options, QStringLiteral("profile1"), 0),
            settings.readInteger(options, QStringLiteral("profile2"), 0)};
}

bool WriteSavedProfileIndexes(common::IniFile& settings, const SavedProfileIndexes& indexes) {
    const QString options = QStringLiteral("Options");
    return settings.writeInteger(options, QStringLiteral("profile1"), indexes.category) &&
           settings.writeInteger(options, QStringLiteral("profile2"), indexes.profile);
}

}  // namespace converter

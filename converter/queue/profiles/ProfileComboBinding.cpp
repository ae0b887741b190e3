/*
 * Connects the two combo boxes to a catalog in both directions. The combos show the catalog's
 * models and indexes, a user's activation sets the catalog's index, and the catalog's index
 * signals move the combos.
 */
#include "converter/queue/profiles/ProfileComboBinding.h"

#include "converter/queue/profiles/ProfileCatalog.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace converter {

void BindProfileCombos(QComboBox* categoryCombo, QComboBox* profileCombo,
                       ProfileCatalog& catalog, const std::function<void()>& profileChosen) {
    categoryCombo->setModel(catalog.categories());
    profileCombo->setModel(catalog.profiles());
    categoryCombo->setCurrentIndex(catalog.categoryIndex());
    profileCombo->setCurrentIndex(catalog.profileIndex());

    // The catalog's choice shows without counting as the user's.
    QObject::connect(&catalog, &ProfileCatalog::categoryIndexChanged, categoryCombo,
                     [categoryCombo](int index) {
                         // Blocked so this programmatic change emits none of the combo's own
                         // signals.
                         const QSignalBlocker block(categoryCombo);
                         categoryCombo->setCurrentIndex(index);
                     });
    QObject::connect(&catalog, &ProfileCatalog::profileIndexChanged, profileCombo,
                     [profileCombo](int index) {
                         const QSignalBlocker block(profileCombo);
                         profileCombo->setCurrentIndex(index);
                     });

    // A category activation refills the profile list, and the catalog's profileIndexChanged then
    // moves the profile combo. profileChosen is not called for it.
    QObject::connect(categoryCombo, &QComboBox::activated, &catalog,
                     [&catalog](int index) { catalog.setCategoryIndex(index); });
    QObject::connect(profileCombo, &QComboBox::activated, &catalog,
                     [&catalog, profileChosen](int index) {
                         catalog.setProfileIndex(index);
                         // Runs only after a user's profile choice, once the catalog already holds
                         // it.
                         if (profileChosen) profileChosen();
                     });
}

}  // namespace converter

#pragma once
// Shows a profile catalog in the main window's two combo boxes and keeps both in step: the
// combos list the catalog's categories and profiles, a choice in a combo goes to the
// catalog, and the catalog's choice (loading, the profile editor) shows in the combos.

#include <functional>

class QComboBox;

namespace converter {

class ProfileCatalog;

// profileChosen runs after the user picked a profile in the profile combo; the window then
// applies it to the selected tasks. Choosing a category only refills the profile list.
void BindProfileCombos(QComboBox* categoryCombo, QComboBox* profileCombo,
                       ProfileCatalog& catalog, const std::function<void()>& profileChosen);

}  // namespace converter

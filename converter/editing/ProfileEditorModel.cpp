#include "converter/editing/ProfileEditorModel.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/model/OutFileSet.h"
#include "converter/queue/profiles/ProfileComponents.h"
#include "converter/queue/profiles/ProfileLine.h"

namespace converter::editing {

ProfileEditorModel::ProfileEditorModel(const ProfileEditorSetup& setup)
    : setup_(setup), file_(setup.userFile, setup.key) {
    if (setup_.main) lists_.copyFrom(*setup_.main);
}

QString ProfileEditorModel::shownLine(bool userChose) const {
    if (!setup_.task || userChose) return lists_.currentProfileLine();
    return setup_.task->ProfileStr.text();
}

QString ProfileEditorModel::userProfileKey(const QString& line) const {
    if (!line.contains(setup_.userSection + QStringLiteral("||"))) return {};
    return ProfileLineCells(line).value(1);
}

int ProfileEditorModel::userCategory() const {
    const int last = lists_.categories()->count() - 1;
    return last >= 0 && lists_.categories()->item(last).caption == setup_.userSection ? last : -1;
}

bool ProfileEditorModel::userCategoryChosen() const {
    return lists_.categoryIndex() >= 0 && lists_.categoryIndex() == userCategory();
}

ProfileBoxField ProfileEditorModel::validate(const ProfileBoxTexts& boxes) const {
    const ProfileBoxField refused = ValidateProfileBoxes(boxes, setup_.originalText);
    // The frame size is the first box checked.
    if (refused != ProfileBoxField::Resolution && boxes.videoEnabled && !frameSizeTaken(boxes))
        return ProfileBoxField::Resolution;
    return refused;
}

bool ProfileEditorModel::frameSizeTaken(const ProfileBoxTexts& boxes) const {
    // The size with the encoder the boxes choose, as the run would open it.
    const QString grid = lists_.currentProfileLine();
    return grid.isEmpty() || ProfileFrameSizeFits(BuildProfileLineFromBoxes(grid, boxes, setup_.originalText));
}

void ProfileEditorModel::setCell(int column, int row, const QString& line) {
    lists_.table().setCell(column, row, line);
    if (setup_.main) setup_.main->table().setCell(column, row, line);
}

ProfileChangeOutcome ProfileEditorModel::store(const ProfileBoxTexts& boxes, bool writeFile) {
    ProfileChangeOutcome out;
    const int column = lists_.categoryIndex();
    const int row = lists_.profileIndex();
    const QString grid = lists_.table().cell(column, row);
    if (grid.isEmpty()) return out;
    const QString line = BuildProfileLineFromBoxes(grid, boxes, setup_.originalText);
    if (writeFile) {
        const QStringList cells = ProfileLineCells(line);
        if (!file_.write(cells.value(0), cells.value(1), ProfileLineValue(line), cells.value(0) == setup_.userSection)) {
            out.message = notSaved();
            return out;
        }
    }
    setCell(column, row, line);
    if (setup_.task) setup_.task->ProfileStr = line;
    out.done = true;
    out.line = line;
    return out;
}

QString ProfileEditorModel::notSaved() {
    return uiText(QStringLiteral("Dialog"), QStringLiteral("ProfileNotSaved"));
}

void ProfileEditorModel::retitle(int row, const QString& title, const QString& line) {
    setCell(userCategory(), row, line);
    lists_.UpdateModifyProfile(row, title, title);
    if (setup_.main) setup_.main->UpdateModifyProfile(row, title, title);
}

int ProfileEditorModel::userRow(const QString& title) const {
    const int user = userCategory();
    if (user < 0) return -1;
    for (int r = 0; r < lists_.table().rowCount(user); ++r)
        if (ProfileLineCells(lists_.table().cell(user, r)).value(1).compare(title, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

QString ProfileEditorModel::titleRefusal(const QString& title) const {
    return AcceptableProfileTitle(title)
               ? QString()
               : uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("ProfileTitleWrong"), {title});
}

ProfileTitleOutcome ProfileEditorModel::saveAs(const QString& title, const ProfileBoxTexts& boxes,
                                               const std::function<bool(const QString&)>& confirmOverwrite) {
    ProfileTitleOutcome out;
    if (title.isEmpty()) return out;
    out.message = titleRefusal(title);
    if (!out.message.isEmpty()) return out;
    const QString source = lists_.currentProfileLine();
    if (source.isEmpty()) return out;
    // What the boxes show is what is saved, also when it was not stored before.
    const QString withBoxes = BuildProfileLineFromBoxes(source, boxes, setup_.originalText);
    const QString line = UserProfileLine(setup_.userSection, title, withBoxes);
    const int imageIndex = ProfileImageIndex(ProfileLineCells(source).value(4));

    const int existing = userRow(title);
    if (existing >= 0) {
        if (!confirmOverwrite || !confirmOverwrite(title)) {
            out.kind = ProfileTitleOutcome::Kind::Cancelled;
            return out;
        }
        // The key keeps its place and its spelling in the file.
        const QString key = ProfileLineCells(lists_.table().cell(userCategory(), existing)).value(1);
        const QString kept = UserProfileLine(setup_.userSection, key, withBoxes);
        if (!file_.write(setup_.userSection, key, ProfileLineValue(kept), true)) {
            out.message = notSaved();
            return out;
        }
        retitle(existing, key, kept);
        out.kind = ProfileTitleOutcome::Kind::Overwritten;
        out.row = existing;
        return out;
    }

    if (!file_.write(setup_.userSection, title, ProfileLineValue(line), true)) {
        out.message = notSaved();
        return out;
    }
    const int user = userCategory();
    const bool exists = user >= 0;
    if (exists) {
        out.row = lists_.table().rowCount(user);
        setCell(user, out.row, line);
    } else {
        out.row = 0;
        setCell(lists_.categories()->count(), 0, line);
    }
    lists_.UpdateSaveAsProfile(exists, imageIndex, title, title);
    if (setup_.main) setup_.main->UpdateSaveAsProfile(exists, imageIndex, title, title);
    out.kind = ProfileTitleOutcome::Kind::Saved;
    return out;
}

ProfileTitleOutcome ProfileEditorModel::rename(const QString& oldTitle, const QString& title) {
    ProfileTitleOutcome out;
    if (title.isEmpty()) return out;
    out.message = titleRefusal(title);
    if (!out.message.isEmpty()) return out;
    const int row = userRow(oldTitle);
    if (row < 0) return out;
    if (userRow(title) >= 0) {
        out.message = uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("SaveProfile1"), {title});
        return out;
    }
    const QString line = UserProfileLine(setup_.userSection, title, lists_.table().cell(userCategory(), row));
    // Written first, in one go: a failed write leaves the old profile where it was.
    if (!file_.rename(setup_.userSection, oldTitle, title, ProfileLineValue(line))) {
        out.message = notSaved();
        return out;
    }
    retitle(row, title, line);
    out.kind = ProfileTitleOutcome::Kind::Saved;
    out.row = row;
    return out;
}

ProfileChangeOutcome ProfileEditorModel::remove(const QString& key) {
    ProfileChangeOutcome out;
    const int user = userCategory();
    const int row = userRow(key);
    if (user < 0 || row < 0) return out;
    if (!file_.remove(setup_.userSection, key)) {
        out.message = notSaved();
        return out;
    }
    // Each list shows the user category (filled while the row is still there) before its
    // profile goes.
    for (ProfileCatalog* c : {&lists_, setup_.main}) {
        if (!c) continue;
        if (c->categoryIndex() != user) c->setCategoryIndex(user);
        c->table().removeRow(user, row);
        c->UpdateDeleteProfile(row);
    }
    out.done = true;
    return out;
}

}  // namespace converter::editing

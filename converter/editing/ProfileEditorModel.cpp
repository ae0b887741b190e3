/*
 * Edits the profile catalogue behind the profile editor: it checks the boxes' texts, stores a
 * changed profile, and saves, renames or removes user profiles. The model keeps its own copy of
 * the lists, taken from the main window's catalogue when one is given. Every change reaches both
 * through setCell and the Update... calls, so their rows stay aligned. Changes that touch the user
 * file are written there first; a failed write returns the ProfileNotSaved text and leaves both
 * catalogues as they were.
 */
#include "converter/editing/ProfileEditorModel.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/model/OutFileSet.h"
#include "converter/queue/profiles/ProfileComponents.h"
#include "converter/queue/profiles/ProfileLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace converter::editing {

ProfileEditorModel::ProfileEditorModel(const ProfileEditorSetup& setup)
    : setup_(setup), file_(setup.userFile, setup.key) {
    if (setup_.main) lists_.copyFrom(*setup_.main);
}

QString ProfileEditorModel::shownLine(bool userChose) const {
    // Without a task, or once the user has picked a profile, the list's current line is shown;
    // otherwise the task's own profile text is.
    if (!setup_.task || userChose) return lists_.currentProfileLine();
    return setup_.task->ProfileStr.text();
}

QString ProfileEditorModel::userProfileKey(const QString& line) const {
    // Only a line naming the user section followed by "||" has a user key, which is its second
    // cell; any other line gives an empty string.
    if (!line.contains(setup_.userSection + QStringLiteral("||"))) return {};
    return ProfileLineCells(line).value(1);
}

int ProfileEditorModel::userCategory() const {
    const int last = lists_.categories()->count() - 1;
    // The user category, when there is one, is the last category whose caption equals the user
    // section; -1 when it is missing or there are no categories.
    return last >= 0 && lists_.categories()->item(last).caption == setup_.userSection ? last : -1;
}

bool ProfileEditorModel::userCategoryChosen() const {
    return lists_.categoryIndex() >= 0 && lists_.categoryIndex() == userCategory();
}

namespace {

QString dialogText(const char* key) { return uiText(QStringLiteral("Dialog"), QLatin1String(key)); }

// A box's name in messages: its group and its label without the colon.
QString boxName(const char* group, const char* label) {
    QString name = uiText(QStringLiteral("Settings"), QLatin1String(label)).trimmed();
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A))) name.chop(1);
    return uiText(QStringLiteral("Settings"), QLatin1String(group)) + QLatin1Char(' ') + name;
}

bool digitsOnly(const QString& t) {
    // Empty text counts as not digits, and so does text with signs, spaces or decimal points.
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A text in the box's format whose value is out of its range, or in no format of it.
QString valueRefusal(ProfileBoxField field, const ProfileBoxTexts& b) {
    const auto outOfRange = [](const QString& name, const QString& value, const QString& low, const QString& high) {
        return uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("ValueOutOfRange"),
                                {name, value, low, high});
    };
    const auto notPositive = [](const QString& name, const QString& value) {
        return uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("ValueNotPositive"), {name, value});
    };
    const auto number = [](const QString& t) {
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        return ok && std::isfinite(v);
    };
    // A text that parses as a number can only have been refused for its range, so it gets the
    // range or not-positive message; anything else falls through to InputWrong.
    switch (field) {
    case ProfileBoxField::FrameRate:
        if (number(b.frameRate)) return notPositive(boxName("Video", "FrameRate"), b.frameRate.trimmed());
        break;
    case ProfileBoxField::VideoBitRate:
        // A whole number of kbit/s that an int holds.
        if (digitsOnly(b.videoBitRate.trimmed()))
            return outOfRange(boxName("Video", "BitRate"), b.videoBitRate.trimmed(), QStringLiteral("1"),
                              QString::number(std::numeric_limits<int>::max()));
        break;
    case ProfileBoxField::AudioBitRate:
        if (number(b.audioBitRate)) return notPositive(boxName("Audio", "BitRate"), b.audioBitRate.trimmed());
        break;
    default:
        break;
    }
    return dialogText("InputWrong");
}

}  // namespace

ProfileBoxRefusal ProfileEditorModel::validate(const ProfileBoxTexts& boxes) const {
    // The frame size is checked first, against the encoder the boxes choose; only after it passes
    // do the shared box rules run.
    if (ProfileBoxRefusal size = frameSizeRefusal(boxes); size.field != ProfileBoxField::None) return size;
    const ProfileBoxField refused = ValidateProfileBoxes(boxes, setup_.originalText);
    if (refused == ProfileBoxField::None) return {};
    return {refused, valueRefusal(refused, boxes)};
}

ProfileBoxRefusal ProfileEditorModel::frameSizeRefusal(const ProfileBoxTexts& boxes) const {
    const QString size = boxes.resolution;
    // There is nothing to check when video is off, or when the size is the original text or
    // "Original".
    if (!boxes.videoEnabled || size == setup_.originalText || size == QLatin1String("Original")) return {};
    const ProfileBoxRefusal wrong{ProfileBoxField::Resolution, dialogText("InputWrong")};
    const qsizetype star = size.indexOf(QLatin1Char('*'));
    // The size needs digits on both sides of a star that is not the first character: 720*480
    // passes, while 720x480 or *480 get the plain refusal.
    if (star <= 0 || !digitsOnly(size.left(star)) || !digitsOnly(size.mid(star + 1))) return wrong;
    // The size with the encoder the boxes choose, as the run would open it.
    const QString grid = lists_.currentProfileLine();
    // With no current profile line there is no encoder to ask, so ValidFrameSize alone decides.
    if (grid.isEmpty()) return ValidFrameSize(size) ? ProfileBoxRefusal{} : wrong;
    const FrameSizeRule rule = ProfileFrameSizeRule(BuildProfileLineFromBoxes(grid, boxes, setup_.originalText));
    bool wOk = false, hOk = false;
    const int w = size.left(star).toInt(&wOk), h = size.mid(star + 1).toInt(&hOk);
    const bool inRange = wOk && hOk && w > 0 && h > 0;
    if (inRange && rule.takes(w, h)) return {};
    // The smallest side named in the range message is 2 when either side must be even, else 1.
    const int low = rule.evenWidth || rule.evenHeight ? 2 : 1;
    // An odd side moves by step only when the rule needs it to be even, and never below 2: 721
    // gives 720 down and 722 up.
    const auto even = [](int v, bool needed, int step) { return needed && v % 2 != 0 ? std::max(2, v + step) : v; };
    const int w0 = even(w, rule.evenWidth, -1), h0 = even(h, rule.evenHeight, -1);
    const int w1 = even(w, rule.evenWidth, 1), h1 = even(h, rule.evenHeight, 1);
    const auto sizeText = [](int a, int b) { return QString::number(a) + QLatin1Char('*') + QString::number(b); };
    // Only the odd sides keep the encoder from it: the even sizes beside it are named.
    if (inRange && rule.takes(w0, h0))
        return {ProfileBoxField::Resolution,
                uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("FrameSizeEven"),
                                 {size, rule.encoder, sizeText(w0, h0),
                                  rule.takes(w1, h1) ? sizeText(w1, h1) : sizeText(w0, h0)})};
    // Without an encoder name the range message has nothing to name, so the plain refusal is used.
    if (rule.encoder.isEmpty()) return wrong;
    return {ProfileBoxField::Resolution,
            uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("FrameSizeRange"),
                             {size, rule.encoder, QString::number(low), QString::number(rule.largestWidth),
                              QString::number(rule.largestHeight), QString::number(rule.largestSquare)})};
}

void ProfileEditorModel::setCell(int column, int row, const QString& line) {
    lists_.table().setCell(column, row, line);
    // The main catalogue, when present, gets the same cell, so both tables stay aligned.
    if (setup_.main) setup_.main->table().setCell(column, row, line);
}

ProfileChangeOutcome ProfileEditorModel::store(const ProfileBoxTexts& boxes, bool writeFile) {
    ProfileChangeOutcome out;
    const int column = lists_.categoryIndex();
    const int row = lists_.profileIndex();
    const QString grid = lists_.table().cell(column, row);
    // With no profile selected, done stays false and nothing is written.
    if (grid.isEmpty()) return out;
    const QString line = BuildProfileLineFromBoxes(grid, boxes, setup_.originalText);
    if (writeFile) {
        const QStringList cells = ProfileLineCells(line);
        // The last argument tells the file whether the line's category is the user section.
        if (!file_.write(cells.value(0), cells.value(1), ProfileLineValue(line), cells.value(0) == setup_.userSection)) {
            out.message = notSaved();
            return out;
        }
    }
    // The lists and the task change only after the file write succeeded, or when no write was
    // asked for.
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
    // Rows renamed here are always in the user category.
    setCell(userCategory(), row, line);
    lists_.UpdateModifyProfile(row, title, title);
    if (setup_.main) setup_.main->UpdateModifyProfile(row, title, title);
}

int ProfileEditorModel::userRow(const QString& title) const {
    const int user = userCategory();
    if (user < 0) return -1;
    // Titles compare without regard to case, so "Foo" and "foo" are the same user profile; the
    // first match wins.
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
    // An empty title returns the default outcome with no message.
    if (title.isEmpty()) return out;
    out.message = titleRefusal(title);
    if (!out.message.isEmpty()) return out;
    const QString source = lists_.currentProfileLine();
    if (source.isEmpty()) return out;
    // What the boxes show is what is saved, also when it was not stored before.
    const QString withBoxes = BuildProfileLineFromBoxes(source, boxes, setup_.originalText);
    const QString line = UserProfileLine(setup_.userSection, title, withBoxes);
    // The image index comes from the source line's fifth cell, so the new item shows the same
    // picture as its source.
    const int imageIndex = ProfileImageIndex(ProfileLineCells(source).value(4));

    const int existing = userRow(title);
    if (existing >= 0) {
        // Without a confirmation callback, an existing title is never overwritten.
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
        // retitle keeps the row and sets its caption to the stored key.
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
    // When the user category exists, the line goes to its next free row. Otherwise it goes to row
    // 0 of a new column after the last one, and UpdateSaveAsProfile is told the category did not
    // exist.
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
    // Because the search ignores case, this also refuses a rename that only changes the case of
    // the old title.
    if (userRow(title) >= 0) {
        out.message = uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("SaveProfile1"), {title});
        return out;
    }
    // The new line keeps the stored line's settings under the new title.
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
    // With an unknown key or no user category, nothing happens and done stays false.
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

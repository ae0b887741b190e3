// The main window's templates: the Template menu's items and the chooser.

#include "apps/vexapro/VextoFrm.h"

#include "album/dialogs/template/TemplateFrm.h"
#include "album/lists/TemplatePresets.h"
#include "album/render/texts/AlbumTexts.h"

#include <QAction>
#include <QMenu>
#include <random>

namespace vexapro {

QAction* TfrmVexto::templateItem(int tag) const
{
    for (QAction* a : menuTemplate->actions())
        if (a->isCheckable() && a->data().toInt() == tag)
            return a;
    return nullptr;
}

void TfrmVexto::checkTemplateItem(int tag)
{
    for (QAction* a : menuTemplate->actions())
        if (a->isCheckable())
            a->setChecked(a->data().toInt() == tag);
}

void TfrmVexto::UpdateTemplateChecked(int tag)
{
    Options.Template = tag;
    checkTemplateItem(tag);
    settings().SaveOptionsToINI(QStringLiteral("Template"), tag);
}

bool TfrmVexto::ChangeTemplate(const QString& name)
{
    const QString question =
        album::albumTexts().format(QStringLiteral("Dialog"), QStringLiteral("ChangeTemplate"), {name});
    return env_.askYesNo && env_.askYesNo(question, kApplicationTitle);
}

void TfrmVexto::menuTemplateClick(int tag)
{
    QAction* item = templateItem(tag);
    if (!item || !currentCommands().templates || inLongLoop()) {
        checkTemplateItem(Options.Template);
        return;
    }
    // The menu checks the item as it is clicked: until Yes, the check stays where it was.
    checkTemplateItem(Options.Template);
    if (!ChangeTemplate(item->text()))
        return;
    UpdateTemplateChecked(tag);
    album::TemplateDraws draws(env_.templateSeed ? env_.templateSeed() : std::random_device{}());
    const album::TemplateApplication applied = album::applyTemplate(pictureModel->items(), tag, draws);
    for (int row = 0; row < applied.pictures.size() && row < pictureModel->count(); ++row)
        if (pictureModel->at(row).checked())
            pictureModel->replace(row, applied.pictures[row]);
    if (applied.pictureDelayTime)
        Options.PictureDelayTime = *applied.pictureDelayTime;
    if (applied.transitionDelayTime)
        Options.TransitionDelayTime = *applied.transitionDelayTime;
}

void TfrmVexto::btnTemplateClick()
{
    if (!currentCommands().templates || inLongLoop())
        return;
    album::TemplateChooserSetup s;
    for (QAction* a : menuTemplate->actions())
        if (a->isCheckable())
            s.rows.append({a->text(), a->data().toInt()});
    s.currentTemplate = Options.Template;
    s.programFolder = ProgramFolder;
    s.applicationTitle = kApplicationTitle;
    s.services = env_;
    album::TfrmTemplate dialog(std::move(s), this);
    if (!dialog.FormShow())
        return;
    if (env_.execDialog)
        env_.execDialog(dialog);
    // Only the menu item's confirmation changes the current template.
    if (dialog.result() == QDialog::Accepted && dialog.chosenTemplate() >= 0)
        menuTemplateClick(dialog.chosenTemplate());
}

}  // namespace vexapro

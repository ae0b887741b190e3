#pragma once
// The template chooser: the templates of the Template menu in a list, with the selected one's
// preview animation (program folder + "Template/T<tag>.gif") playing beside it.
//
// OK only reports the chosen template: the main window hands it to the Template menu's command,
// whose confirmation decides whether the current template and the pictures change. A preview
// that cannot be loaded is reported through showMessage: open() then refuses to show the
// chooser (the current template's preview), a row click leaves the chooser open.

#include "platform/ui/ProgramEnvironment.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLabel;
class QListWidget;
class QMovie;
class QPushButton;

namespace album {

struct TemplateRow {
    QString caption;
    int tag = 0;
};

struct TemplateChooserSetup {
    QList<TemplateRow> rows;  // the menu's templates in menu order
    int currentTemplate = 0;
    QString programFolder;    // ends with "/"
    QString applicationTitle;
    platform::ui::UiServices services;  // showMessage is used
};

// Where the preview animation of a template lies in the program folder.
QString templatePreviewFile(const QString& programFolder, int tag);

class TfrmTemplate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTemplate(TemplateChooserSetup setup, QWidget* parent = nullptr);

    // Loads and starts the current template's preview; false, after the message, when it
    // cannot be loaded (the chooser is then not shown).
    bool FormShow();
    // The tag of the selected row, once OK has closed the chooser; -1 otherwise.
    int chosenTemplate() const { return chosen_; }
    QMovie* preview() const { return movie_; }

    QListWidget* spSkinListBox1 = nullptr;
    QGroupBox* gbPreview = nullptr;
    QLabel* lblTemplate = nullptr;
    QLabel* imgPreview = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void spSkinListBox1ListBoxClick();
    void btnOKClick();
    bool loadPreview(const QString& tagText);

    TemplateChooserSetup setup_;
    QStringList fn;  // each row's tag as decimal text
    QMovie* movie_ = nullptr;
    int chosen_ = -1;
};

}  // namespace album

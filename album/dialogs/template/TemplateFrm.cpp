/*
 * Builds the template chooser: the list on the left, the preview group on the right, OK and Cancel
 * below. The list is filled from the setup rows, and fn keeps each row's tag at the same index. A
 * single QMovie serves every preview: loadPreview stops it, points it at the tag's GIF and starts
 * it only when the file and the animation are valid. FormShow is called after construction for the
 * current template's preview. Later row changes reload it, and OK stores the selected row's tag in
 * chosen_ before accepting.
 */
#include "album/dialogs/template/TemplateFrm.h"

#include "album/dialogs/DialogControls.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

namespace album {

using dialogs::named;
using dialogs::text;

// Example: folder "P/" and tag 12 give "P/Template/T12.gif". Nothing is inserted between the two
// parts, so the folder must end with "/".
QString templatePreviewFile(const QString& programFolder, int tag)
{
    return programFolder + QStringLiteral("Template/T%1.gif").arg(tag);
}

TfrmTemplate::TfrmTemplate(TemplateChooserSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup))
{
    const FixedAlbumTexts& fixed = fixedAlbumTexts();
    setObjectName(QStringLiteral("frmTemplate"));
    setWindowTitle(fixed.TemplateCaption);
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    lblTemplate = named(new QLabel(fixed.TemplateLabel, this), "lblTemplate");
    left->addWidget(lblTemplate);
    spSkinListBox1 = named(new QListWidget(this), "spSkinListBox1");
    spSkinListBox1->setFixedWidth(150);
    left->addWidget(spSkinListBox1, 1);
    body->addLayout(left);

    gbPreview = named(new QGroupBox(fixed.TemplatePreview, this), "gbPreview");
    auto* previewLayout = new QVBoxLayout(gbPreview);
    imgPreview = named(new QLabel(gbPreview), "imgPreview");
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setMinimumSize(240, 180);
    previewLayout->addWidget(imgPreview);
    body->addWidget(gbPreview, 1);
    layout->addLayout(body, 1);

    layout->addLayout(dialogs::okCancelRow(this, btnOK, btnCancel));

    // The rows are added before currentRowChanged is connected, so selecting the current template
    // here loads no preview; FormShow does that. When no tag matches, no row is selected.
    for (const TemplateRow& row : setup_.rows) {
        spSkinListBox1->addItem(row.caption);
        fn << QString::number(row.tag);
        if (row.tag == setup_.currentTemplate)
            spSkinListBox1->setCurrentRow(spSkinListBox1->count() - 1);
    }
    movie_ = new QMovie(this);
    // CacheAll keeps the decoded frames, so the loop replays without reading the file again.
    movie_->setCacheMode(QMovie::CacheAll);
    imgPreview->setMovie(movie_);

    // The preview follows the selected row, chosen with the mouse or the keys.
    connect(spSkinListBox1, &QListWidget::currentRowChanged, this, &TfrmTemplate::spSkinListBox1ListBoxClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmTemplate::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmTemplate::loadPreview(const QString& tagText)
{
    const QString file = templatePreviewFile(setup_.programFolder, tagText.toInt());
    // Stopped before the file is swapped, so a refused file leaves no animation running.
    movie_->stop();
    movie_->setFileName(file);
    // A file that is missing or no animation is refused before it is shown.
    if (!QFileInfo(file).isFile() || !movie_->isValid()) {
        // The message is sent only when a showMessage service was given; the result is false
        // either way.
        if (setup_.services.showMessage)
            setup_.services.showMessage(text("Dialog", "TemplatePreviewFailed") + QStringLiteral("\n") + file,
                                        setup_.applicationTitle, true);
        return false;
    }
    movie_->start();
    return true;
}

bool TfrmTemplate::FormShow()
{
    return loadPreview(QString::number(setup_.currentTemplate));
}

void TfrmTemplate::spSkinListBox1ListBoxClick()
{
    const int row = spSkinListBox1->currentRow();
    // Rows outside fn, such as -1 when nothing is selected, load nothing.
    if (row >= 0 && row < fn.size())
        loadPreview(fn[row]);
}

void TfrmTemplate::btnOKClick()
{
    const int row = spSkinListBox1->currentRow();
    // With no row selected, OK neither closes the chooser nor sets chosen_, which stays -1.
    if (row < 0 || row >= fn.size())
        return;
    chosen_ = fn[row].toInt();
    accept();
}

}  // namespace album

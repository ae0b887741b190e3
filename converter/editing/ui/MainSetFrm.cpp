/*
 * Builds the preferences dialog with a CPU page and a General page, fills it from the converter
 * options and writes the choices back when it closes. As widgets are built, those with captions
 * are paired with text-table keys so UpdateLanguage can retitle them all, and load then sets the
 * controls from PreferencesOf. Every close, whether by OK, Cancel, Escape or the window's close
 * button, runs FormCloseQuery through done. The query refuses to close while either folder box is
 * invalid, then stores both folders and, only for OK, applies and saves the other values.
 */
#include "converter/editing/ui/MainSetFrm.h"

#include "converter/queue/UiTextTable.h"
#include "converter/editing/ui/FormParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace converter::editing {

namespace {

QString optionsText(const char* key)
{
    return uiText(QStringLiteral("Options"), QLatin1String(key));
}

// cleanPath drops a trailing slash except on a root, so one is added only when it is missing:
// "/data/out//" becomes "/data/out/".
QString slashed(const QString& folder)
{
    QString f = QDir::cleanPath(folder);
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

// Told once for the whole program: the choice stays, the threads run at normal priority.
bool priorityNoticeShown = false;

}  // namespace

TfrmMainSet::TfrmMainSet(PreferencesServices services, QWidget* owner)
    : QDialog(owner), services_(std::move(services))
{
    setObjectName(QStringLiteral("frmMainSet"));
    // Without a checker from the caller, CheckChosenFolder judges the folders for browse and for
    // the close query.
    if (!services_.checkFolder)
        services_.checkFolder = CheckChosenFolder;
    // UpdateLanguage and load both reach the widgets that build creates, so build must come first.
    build();
    UpdateLanguage();
    load();
}

void TfrmMainSet::build()
{
    auto* layout = new QVBoxLayout(this);
    pages = named(new QTabWidget(this), "PageControl1");
    layout->addWidget(pages);

    auto* cpu = named(new QWidget(pages), "TabSheetCPU");
    auto* cpuLayout = new QVBoxLayout(cpu);
    auto* countRow = new QHBoxLayout;
    auto* countLabel = named(new QLabel(cpu), "lblProcesses");
    // Each pair links a widget to its key in the Options section, and UpdateLanguage sets a button
    // text, label text or group title from it.
    texts_ << std::pair<QWidget*, const char*>{countLabel, "Processes"};
    ThreadMode = named(new QComboBox(cpu), "ThreadMode");
    countRow->addWidget(countLabel);
    countRow->addWidget(ThreadMode);
    countRow->addStretch(1);
    cpuLayout->addLayout(countRow);
    auto* priority = named(new QGroupBox(cpu), "gbThreadPriority");
    texts_ << std::pair<QWidget*, const char*>{priority, "Priority"};
    auto* priorityLayout = new QVBoxLayout(priority);
    rgThreadPriority = new QButtonGroup(this);
    rgThreadPriority->setObjectName(QStringLiteral("rgThreadPriority"));
    int id = 0;
    // Button ids 0, 1 and 2 are the values load and values exchange as priorityIndex.
    for (const char* key : {"Lower", "Normal", "Highter"}) {
        auto* b = new QRadioButton(priority);
        b->setObjectName(QStringLiteral("rbPriority%1").arg(id));
        texts_ << std::pair<QWidget*, const char*>{b, key};
        rgThreadPriority->addButton(b, id++);
        priorityLayout->addWidget(b);
    }
    cpuLayout->addWidget(priority);
    chbMultiThreadingEncoding = named(new QCheckBox(cpu), "chbMultiThreadingEncoding");
    texts_ << std::pair<QWidget*, const char*>{chbMultiThreadingEncoding, "MTE"};
    cpuLayout->addWidget(chbMultiThreadingEncoding);
    cpuLayout->addStretch(1);
    // The CPU tab keeps this fixed caption; only the General tab's caption is translated.
    pages->addTab(cpu, QStringLiteral("CPU"));

    auto* general = named(new QWidget(pages), "TabSheetGeneral");
    auto* g = new QVBoxLayout(general);
    auto* afterRow = new QHBoxLayout;
    auto* afterLabel = named(new QLabel(general), "lblAfterConDone");
    afterRow->addWidget(afterLabel);
    cmbAfterConversionDone = named(new QComboBox(general), "cmbAfterConversionDone");
    // Six blank items, one for each key that UpdateLanguage writes by index.
    cmbAfterConversionDone->addItems(QStringList(6, QString()));
    afterRow->addWidget(cmbAfterConversionDone);
    afterRow->addStretch(1);
    g->addLayout(afterRow);

    auto* output = named(new QGroupBox(general), "gbOutput");
    texts_ << std::pair<QWidget*, const char*>{output, "Output"};
    auto* grid = new QGridLayout(output);
    const auto folderRow = [&](int row, const char* labelName, const char* key, QLineEdit*& edit, const char* editName,
                               QToolButton*& button, const char* buttonName) {
        auto* label = named(new QLabel(output), labelName);
        texts_ << std::pair<QWidget*, const char*>{label, key};
        edit = named(new QLineEdit(output), editName);
        // The folder boxes are read-only, so they change only through the browse buttons.
        edit->setReadOnly(true);
        edit->setMinimumWidth(320);
        button = named(new QToolButton(output), buttonName);
        button->setText(QStringLiteral("..."));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row, 2);
    };
    folderRow(0, "lblOutputAVFolder", "OutputAVFolder", edOutPath, "edOutPath", btnOutPath, "btnOutPath");
    folderRow(1, "lblSnapshotFolder", "SnapshotFolder", edSnapshot, "edSnapshot", btnSnapshot, "btnSnapshot");
    g->addWidget(output);

    auto* formats = named(new QGroupBox(general), "gbImageFormats");
    texts_ << std::pair<QWidget*, const char*>{formats, "SnapshotFormats"};
    auto* formatRow = new QHBoxLayout(formats);
    rgImageFormats = new QButtonGroup(this);
    rgImageFormats->setObjectName(QStringLiteral("rgImageFormats"));
    id = 0;
    // The format names are shown as they stand, without translation; their ids 0 to 5 are the
    // imageFormat values.
    for (const char* name : {"BMP", "JPEG", "GIF", "PNG", "TIFF", "HDP"}) {
        auto* b = new QRadioButton(QLatin1String(name), formats);
        b->setObjectName(QStringLiteral("rbFormat%1").arg(id));
        rgImageFormats->addButton(b, id++);
        formatRow->addWidget(b);
    }
    g->addWidget(formats);
    const auto check = [&](QCheckBox*& box, const char* name, const char* key) {
        box = named(new QCheckBox(general), name);
        texts_ << std::pair<QWidget*, const char*>{box, key};
        g->addWidget(box);
    };
    check(chbRealTimePreview, "chbRealTimePreview", "ShowRealtimePreview");
    check(chkAutoOpt, "chkAutoOpt", "AutoOpt");
    check(chbAutoLoadSubtitle, "chbAutoLoadSubtitle", "AutoLoadSubtitle");
    check(chbCheckNewVer, "chbCheckNewVer", "CheckNewVer");
    // The box stays hidden but is still loaded and saved with the other values.
    chbCheckNewVer->hide();
    g->addStretch(1);
    pages->addTab(general, QString());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = named(new QPushButton(this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(this), "btnCancel");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmMainSet::btnOKClick);
    // Cancel rejects, which still passes through done and so through the close query.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOutPath, &QToolButton::clicked, this, &TfrmMainSet::edOutPathButtonClick);
    connect(btnSnapshot, &QToolButton::clicked, this, &TfrmMainSet::edSnapshotButtonClick);
}

void TfrmMainSet::UpdateLanguage()
{
    setWindowTitle(optionsText("Title"));
    for (const auto& [widget, key] : texts_) {
        const QString text = optionsText(key);
        if (auto* b = qobject_cast<QAbstractButton*>(widget))
            b->setText(text);
        else if (auto* l = qobject_cast<QLabel*>(widget))
            l->setText(text);
        else if (auto* gb = qobject_cast<QGroupBox*>(widget))
            gb->setTitle(text);
    }
    // Tab index 1 is the General page. Its caption is set here, and so is the after-conversion
    // label, which is not in texts_ and gets a " : " suffix.
    pages->setTabText(1, optionsText("General"));
    if (auto* l = findChild<QLabel*>(QStringLiteral("lblAfterConDone")))
        l->setText(optionsText("AfterConDone") + QStringLiteral(" : "));
    int i = 0;
    // The six keys fill the six items in order, so index 0 is NoAction.
    for (const char* key : {"NoAction", "OpenFolder", "Exit", "Shutdown", "Hibernate", "Standby"})
        cmbAfterConversionDone->setItemText(i++, optionsText(key));
    btnOK->setText(optionsText("OK"));
    btnCancel->setText(optionsText("Cancel"));
}

void TfrmMainSet::load()
{
    // Without shared options the dialog shows the values of a default ConverterOptions.
    const ConverterOptions o = services_.options ? *services_.options : ConverterOptions{};
    const PreferenceValues v = PreferencesOf(o);
    ThreadMode->addItems(ThreadCountItems(services_.processorCount, optionsText("Recommended")));
    ThreadMode->setCurrentIndex(v.threadCountIndex);
    rgThreadPriority->button(v.priorityIndex)->setChecked(true);
    chbMultiThreadingEncoding->setChecked(v.multiThreadingEncoding);
    cmbAfterConversionDone->setCurrentIndex(v.afterDone);
    rgImageFormats->button(v.imageFormat)->setChecked(true);
    chbRealTimePreview->setChecked(v.showRTPreview);
    chbCheckNewVer->setChecked(v.autoCheckNewVer);
    chkAutoOpt->setChecked(v.autoOpt);
    chbAutoLoadSubtitle->setChecked(v.autoLoadSubtitle);
    // A folder given by the caller's output-folder query takes precedence over the one stored in
    // the options.
    edOutPath->setText(services_.outputFolder ? services_.outputFolder() : o.OutputFolder);
    edSnapshot->setText(o.SnapshotFolder);
    pages->setCurrentIndex(0);
}

PreferenceValues TfrmMainSet::values() const
{
    PreferenceValues v;
    v.threadCountIndex = ThreadMode->currentIndex();
    // checkedId is -1 when no button is checked, and that is taken as 0.
    v.priorityIndex = std::max(0, rgThreadPriority->checkedId());
    v.multiThreadingEncoding = chbMultiThreadingEncoding->isChecked();
    v.afterDone = cmbAfterConversionDone->currentIndex();
    v.imageFormat = std::max(0, rgImageFormats->checkedId());
    v.showRTPreview = chbRealTimePreview->isChecked();
    v.autoCheckNewVer = chbCheckNewVer->isChecked();
    v.autoOpt = chkAutoOpt->isChecked();
    v.autoLoadSubtitle = chbAutoLoadSubtitle->isChecked();
    return v;
}

void TfrmMainSet::btnOKClick()
{
    // The values are taken by the close query, once both folders are valid.
    accept();
}

QString TfrmMainSet::browse(const QString& titleKey, const QString& start)
{
    // Returns an empty string when there is no chooser, the choice is cancelled or the folder is
    // refused; the caller then keeps its box as it was.
    if (!services_.chooseFolder)
        return {};
    const QString chosen = services_.chooseFolder(uiText(QStringLiteral("Main"), titleKey), start);
    if (chosen.isEmpty())
        return {};
    const FolderState state = services_.checkFolder(chosen);
    if (state != FolderState::Valid) {
        if (services_.showMessage)
            services_.showMessage(FolderRefusalText(state, titleKey.contains(QLatin1String("SnapShot"))),
                                  windowTitle(), state != FolderState::OnOpticalMedium);
        return {};
    }
    return slashed(chosen);
}

void TfrmMainSet::edOutPathButtonClick()
{
    const QString folder = browse(QStringLiteral("SelectOutputDialogTitle"), edOutPath->text());
    if (!folder.isEmpty())
        edOutPath->setText(folder);
}

void TfrmMainSet::edSnapshotButtonClick()
{
    const QString folder = browse(QStringLiteral("SelectSnapShotDialogTitle"), edSnapshot->text());
    if (folder.isEmpty())
        return;
    edSnapshot->setText(folder);
    // Kept at once: Cancel does not take a browsed snapshot folder back.
    if (services_.options)
        services_.options->SnapshotFolder = folder;
    ConverterSettings(services_.settingsFile).WriteOptionFileName(QStringLiteral("ImgOPP"), QDir::cleanPath(folder));
}

bool TfrmMainSet::folderRefused(QLineEdit* box, bool snapshot)
{
    // The box text is checked as shown, before any trailing slash is added.
    const FolderState state = services_.checkFolder(box->text());
    if (state == FolderState::Valid)
        return false;
    if (services_.showMessage)
        services_.showMessage(FolderRefusalText(state, snapshot), uiText(QStringLiteral("Dialog"), QStringLiteral("CaptionError")),
                              true);
    // Page 1 holds both folder boxes, so the refused box is brought into view and focused.
    pages->setCurrentIndex(1);
    box->setFocus();
    return true;
}

bool TfrmMainSet::FormCloseQuery(bool ok)
{
    // The snapshot folder is checked only when the output folder passes, so one query shows at
    // most one refusal.
    if (folderRefused(edOutPath, false) || folderRefused(edSnapshot, true))
        return false;
    const QString out = slashed(edOutPath->text());
    const QString shots = slashed(edSnapshot->text());
    // Both folders are stored even on Cancel; only the other preferences depend on ok.
    if (services_.setOutputFolder)
        services_.setOutputFolder(out);
    const PreferenceValues v = values();
    if (services_.options) {
        services_.options->OutputFolder = out;
        services_.options->SnapshotFolder = shots;
        if (ok) {
            const int before = services_.options->AfterConversionDoneMode;
            ApplyPreferences(v, *services_.options);
            // The listener is called only when the after-conversion mode actually changed.
            if (services_.afterDoneChanged && before != v.afterDone)
                services_.afterDoneChanged(v.afterDone);
        }
    }
    // The values hold for this session even when the file did not take them.
    if (!WritePreferences(services_.settingsFile, ok ? &v : nullptr, {out, shots}) && services_.showMessage)
        services_.showMessage(uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("SettingsNotSaved"),
                                               {QDir::toNativeSeparators(services_.settingsFile)}),
                              uiText(QStringLiteral("Dialog"), QStringLiteral("CaptionError")), true);
    // The notice appears at most once per program run, when a priority above 3 is chosen and
    // cannot be raised. The flag is set even without a message service.
    if (ok && PriorityOfIndex(v.priorityIndex) > 3 && !priorityNoticeShown && services_.canRaisePriority
        && !services_.canRaisePriority()) {
        priorityNoticeShown = true;
        if (services_.showMessage)
            services_.showMessage(uiText(QStringLiteral("Dialog"), QStringLiteral("PriorityNotAllowed")),
                                  optionsText("Title"), false);
    }
    return true;
}

void TfrmMainSet::done(int result)
{
    // OK, Cancel and Escape all pass the close query; only OK takes the values.
    if (FormCloseQuery(result == QDialog::Accepted))
        QDialog::done(result);
}

void TfrmMainSet::closeEvent(QCloseEvent* e)
{
    // The window's own close is a Cancel: done() runs the close query.
    e->ignore();
    reject();
}

}  // namespace converter::editing

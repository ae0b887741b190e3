/*
 * Drives the update window from its first showing to its exit. showEvent defers StartDownload
 * once; StartDownload creates the UpdateDownloader, connects its finished signal to downloadEnded
 * and starts Timer1, which refreshes the speed text and the scaled gauge every second.
 * downloadEnded records the outcome and either lets Timer2 close the window (file already in
 * place) or calls showEnd, which leaves OK as the only button. btnCancelClick, Timer2Timer and the
 * close and reject overrides share the flags asking_, closeAfterAsking_, cancelled_ and leaving_,
 * so the window ends only through leave().
 */
#include "converter/queue/windows/UpdateFrm.h"

#include "common/TextFormat.h"
#include "converter/queue/UiTextTable.h"
#include "platform/net/Addresses.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace converter {

namespace {

// The bar works in these steps rather than in bytes, so any byte size fits its int range. For
// example, 3 MB of a 4 MB update shows 7500.
constexpr int kGaugeSteps = 10000;

}  // namespace

TfrmUpdate::TfrmUpdate(QString updateFolder, UpdateAnnouncement announcement, Hooks hooks, QWidget* parent)
    : QDialog(parent), folder_(std::move(updateFolder)), announcement_(std::move(announcement)), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("frmUpdate"));
    // Title bar without a close box; the buttons are the only way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(507, 122);
    auto* root = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    root->addWidget(Label1);
    spSkinGauge1 = new QProgressBar(this);
    spSkinGauge1->setObjectName(QStringLiteral("spSkinGauge1"));
    spSkinGauge1->setRange(0, kGaugeSteps);
    spSkinGauge1->setTextVisible(false);
    root->addWidget(spSkinGauge1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnFinish = new QPushButton(this);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    // Shown only by showEnd, once an outcome needs OK.
    btnFinish->hide();
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnFinish);
    row->addWidget(btnCancel);
    root->addLayout(row);
    Timer1 = new QTimer(this);
    // Started by StartDownload only after the downloader has started, so every tick has a
    // downloader to read.
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(100);
    // Single-shot: fires 100 ms after an AlreadyInPlace outcome and leaves the window.
    Timer2->setSingleShot(true);

    btnFinish->setText(uiText(QStringLiteral("Saveas"), QStringLiteral("OK")));
    btnCancel->setText(uiText(QStringLiteral("Saveas"), QStringLiteral("Cancel")));
    setWindowTitle(hooks_.applicationTitle + QStringLiteral(" - ") + uiText(QStringLiteral("Update"), QStringLiteral("Caption")));

    connect(Timer1, &QTimer::timeout, this, &TfrmUpdate::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TfrmUpdate::Timer2Timer);
    connect(btnFinish, &QPushButton::clicked, this, &TfrmUpdate::btnFinishClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUpdate::btnCancelClick);
}

TfrmUpdate::~TfrmUpdate() = default;

QString TfrmUpdate::UpdateFile() const
{
    return UpdateDownloader::UpdateFilePath(folder_, announcement_);
}

void TfrmUpdate::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Guards against later show events, so the download starts once.
    if (!started_) {
        started_ = true;
        // After the window is on screen, so the first text shows while the parts start.
        QTimer::singleShot(0, this, &TfrmUpdate::StartDownload);
    }
}

void TfrmUpdate::StartDownload()
{
    Label1->setText(uiText(QStringLiteral("Update"), QStringLiteral("downloading")));
    // Without a checksum nothing downloaded could ever be installed: no download at all.
    if (announcement_.sha256.isEmpty())
        return showEnd(uiText(QStringLiteral("UpdateCheck"), QStringLiteral("NotVerified")));
    // A file already in place is checked by the downloader's thread, never here.
    downloader_ = std::make_unique<UpdateDownloader>(folder_, hooks_.proxy);
    connect(downloader_.get(), &UpdateDownloader::finished, this, &TfrmUpdate::downloadEnded);
    if (!downloader_->start(announcement_))
        return showEnd(uiText(QStringLiteral("UpdateCheck"), QStringLiteral("SaveFailed")));
    // resumeText_ is handed to SpeedText on every tick.
    if (downloader_->resuming())
        resumeText_ = uiText(QStringLiteral("Update"), QStringLiteral("Resume"));
    Timer1->start();
}

void TfrmUpdate::Timer1Timer()
{
    if (!downloader_)
        return;
    const qint64 total = downloader_->totalBytes();
    // gaugeValue_ still holds the previous tick's total, so this passes the bytes gained in the
    // last second. For example, 5,000,000 then 5,600,000 gives 600,000; qMax keeps a falling total
    // at 0.
    Label1->setText(SpeedText(uiText(QStringLiteral("Update"), QStringLiteral("downloading")), resumeText_,
                              qMax<qint64>(0, total - gaugeValue_)));
    setGauge(total);
}

void TfrmUpdate::setGauge(qint64 value)
{
    gaugeValue_ = value;
    const qint64 size = qMax<qint64>(1, announcement_.size);
    // A zero size counts as 1 to avoid dividing by zero. The clamp keeps the bar within 0..10000.
    spSkinGauge1->setValue(int(qBound<qint64>(0, value, size) * kGaugeSteps / size));
}

void TfrmUpdate::downloadEnded(UpdateDownloader::Outcome outcome)
{
    Timer1->stop();
    // Lets a Cancel click that is handled after this point act as OK.
    ended_ = true;
    switch (outcome) {
    // The label keeps its downloading text and Timer2 closes the window; if the Cancel question is
    // open then, its answer decides.
    case UpdateDownloader::Outcome::AlreadyInPlace:
        downloaded_ = true;
        btnCancel->hide();
        setGauge(announcement_.size);
        Timer2->start();
        return;
    case UpdateDownloader::Outcome::Verified:
        downloaded_ = true;
        setGauge(announcement_.size);
        return showEnd(uiText(QStringLiteral("Update"), QStringLiteral("Finished")));
    case UpdateDownloader::Outcome::PartFailed: {
        // The parts stay: the next accepted update of this size resumes them.
        const int status = downloader_->lastStatus();
        // Statuses of 400 and above are reported by their number; anything lower counts as a
        // network failure with the downloader's error text.
        return showEnd(status >= 400 ? UpdateFailureText(UpdateFailure::HttpStatus, QString::number(status))
                                     : UpdateFailureText(UpdateFailure::Network, downloader_->lastError()));
    }
    case UpdateDownloader::Outcome::NotVerified:
        return showEnd(uiText(QStringLiteral("UpdateCheck"), QStringLiteral("NotVerified")));
    case UpdateDownloader::Outcome::WriteFailed:
        return showEnd(uiText(QStringLiteral("UpdateCheck"), QStringLiteral("SaveFailed")));
    }
}

void TfrmUpdate::showEnd(const QString& text)
{
    Timer1->stop();
    spSkinGauge1->hide();
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setText(text);
    btnFinish->show();
    btnCancel->hide();
}

bool TfrmUpdate::downloadPageAllowed() const
{
    return hooks_.openWebPage && platform::net::isPermittedAddress(hooks_.downloadPage);
}

void TfrmUpdate::btnFinishClick()
{
    // OK after a failure opens the download page when it is permitted; after success the caller
    // reads Downloaded().
    if (!downloaded_ && downloadPageAllowed())
        hooks_.openWebPage(hooks_.downloadPage);
    leave();
}

void TfrmUpdate::btnCancelClick()
{
    // The download ended before this click was handled: the user saw Cancel, the window
    // already offers OK.
    if (ended_)
        return btnFinishClick();
    const QString caption = windowTitle();
    // asking_ makes Timer2Timer defer while the modal question runs; closeAfterAsking_ then makes
    // a No answer leave anyway.
    asking_ = true;
    const bool confirmed =
        hooks_.askYesNo && hooks_.askYesNo(uiText(QStringLiteral("Update"), QStringLiteral("Confirmation")), caption);
    asking_ = false;
    if (!confirmed) {
        if (closeAfterAsking_)
            leave();
        return;
    }
    // Whatever ended meanwhile, nothing is handed over now.
    cancelled_ = true;
    if (downloader_)
        downloader_->cancel();
    Timer1->stop();
    Timer2->stop();
    const QString text = common::safeFormat(
        uiText(QStringLiteral("Update"), QStringLiteral("HomePageDownload")),
        UiTextTable::englishDefault(QStringLiteral("Update"), QStringLiteral("HomePageDownload")), {QStringLiteral("\n\n")});
    if (downloadPageAllowed() && hooks_.askYesNo(text, caption))
        hooks_.openWebPage(hooks_.downloadPage);
    leave();
}

void TfrmUpdate::Timer2Timer()
{
    // Not under the open Cancel question: its answer decides.
    if (asking_)
        closeAfterAsking_ = true;
    else
        leave();
}

void TfrmUpdate::leave()
{
    // closeEvent and reject let the window go only while this flag is set.
    leaving_ = true;
    accept();
}

void TfrmUpdate::closeEvent(QCloseEvent* e)
{
    // No close box: the window ends through its buttons only.
    e->setAccepted(leaving_);
}

void TfrmUpdate::reject()
{
    // Escape and other rejects are ignored until leave() has run.
    if (leaving_)
        QDialog::reject();
}

}  // namespace converter

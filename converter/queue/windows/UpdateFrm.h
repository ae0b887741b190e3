#pragma once
// The update window: downloads an announced update in parts (UpdateDownloader) with speed and
// progress, and ends in one of: verified (OK hands the file to the close sequence), already
// in place (closes by itself), cancelled (closed at once), or failed (OK opens the download
// page). It has no close box: Cancel and OK are the ways out. A confirmed Cancel never hands
// anything over, even when the download ended while the question was open; a Cancel click
// handled after the download had ended counts as OK. The download page is offered only when
// the address rule permits it.

#include "converter/queue/update/UpdateDownloader.h"
#include "converter/queue/update/UpdateReply.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace converter {

class TfrmUpdate : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // A Yes/No question (text, caption); true for Yes.
        std::function<bool(const QString& text, const QString& caption)> askYesNo;
        std::function<bool(const QUrl&)> openWebPage;
        QUrl downloadPage;
        platform::os::ProxySettings proxy;
        QString applicationTitle;
    };

    TfrmUpdate(QString updateFolder, UpdateAnnouncement announcement, Hooks hooks, QWidget* parent = nullptr);
    ~TfrmUpdate() override;

    // Set when the file is verified and ready for the close sequence, and not cancelled.
    bool Downloaded() const { return downloaded_ && !cancelled_; }
    QString UpdateFile() const;

    void StartDownload();
    void Timer1Timer();
    void btnFinishClick();
    void btnCancelClick();

    QLabel* Label1 = nullptr;
    QProgressBar* spSkinGauge1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnFinish = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void downloadEnded(UpdateDownloader::Outcome outcome);
    void showEnd(const QString& text);
    void setGauge(qint64 value);
    void Timer2Timer();
    void leave();
    bool downloadPageAllowed() const;

    QString folder_;
    UpdateAnnouncement announcement_;
    Hooks hooks_;
    std::unique_ptr<UpdateDownloader> downloader_;
    QString resumeText_;
    qint64 gaugeValue_ = 0;  // bytes; the bar shows it scaled, so any size fits
    bool started_ = false;
    bool ended_ = false;       // the download has its outcome
    bool downloaded_ = false;
    bool cancelled_ = false;   // the user confirmed Cancel
    bool asking_ = false;      // the Cancel question is open
    bool closeAfterAsking_ = false;
    bool leaving_ = false;
};

}  // namespace converter

#pragma once
// The share dialog: three picture buttons that open the share pages of Sina Weibo, Tencent
// Weibo and Qzone in the browser, prefilled from the share settings (ShareAddress), and the box
// the caller reads afterwards to stop offering the dialog. The button pictures (normal, under
// the mouse, pressed for each service) are drawn here.

#include "album/dialogs/share/ShareAddress.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace platform::ui {
class PictureButton;
}

namespace album {

// Nine pictures: normal, hover and pressed of Sina Weibo, Tencent Weibo and Qzone in turn.
QList<QPixmap> sharePictures();

struct ShareSetup {
    QString caption;
    bool hideNoShowAgain = false;  // the user asked for the dialog: nothing to stop offering
    ShareSettings settings;
    std::function<bool(const QUrl&)> openWebPage;
};

class TfrmShare : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShare(ShareSetup setup, QWidget* parent = nullptr);

    bool noShowAgain() const;
    void share(ShareService service);

    QLabel* lblShare = nullptr;
    platform::ui::PictureButton* btnSinaWB = nullptr;
    platform::ui::PictureButton* btnTXWB = nullptr;
    platform::ui::PictureButton* btnQQKJ = nullptr;
    QCheckBox* chbNoShowAgain = nullptr;
    QPushButton* btnOK = nullptr;
    QList<QPixmap> spPngImageListWB;

private:
    ShareSetup setup_;
};

}  // namespace album

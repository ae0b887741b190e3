/*
 * Draws the nine share-button pictures and builds the share dialog around them. Each of the three
 * picture buttons gets the whole picture list, plus the index of its service's first picture as
 * its tag. A button is enabled only when shareAddress gives a valid address for its service. A
 * click calls share, which builds the address again and hands it to the caller's openWebPage. The
 * caller reads noShowAgain after the dialog closes.
 */
#include "album/dialogs/share/ShareFrm.h"

#include "album/dialogs/DialogControls.h"
#include "platform/ui/PictureButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace album {

using dialogs::named;

namespace {

// A rounded badge in the service's colour with a round mark and the service's name.
QPixmap badge(const QColor& colour, const QString& mark, const QString& name, int state)
{
    const QSize size(136, 44);
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // State 0 uses the plain colour and state 1 uses lighter(118); state 2 uses darker(125) and is
    // drawn 1 pixel down and right so it looks pressed.
    const QColor fill = state == 1 ? colour.lighter(118) : state == 2 ? colour.darker(125) : colour;
    const QPointF shift = state == 2 ? QPointF(1, 1) : QPointF(0, 0);
    QPainterPath body;
    // The body starts at 1 and is 3 pixels narrower than the 136-pixel pixmap, so its right edge
    // is at 134 and at 135 after the pressed shift, still inside.
    body.addRoundedRect(QRectF(1, 1, size.width() - 3, size.height() - 3).translated(shift), 9, 9);
    p.fillPath(body, fill);
    p.setPen(QPen(fill.darker(140), 1));
    p.drawPath(body);
    const QRectF circle = QRectF(7, 7, 30, 30).translated(shift);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(fill);
    // The mark is drawn in the fill colour on the white circle; the name is drawn in white on the
    // body to its right, from x 42.
    p.drawText(circle, Qt::AlignCenter, mark);
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(42, 0, size.width() - 46, size.height()).translated(shift), Qt::AlignVCenter | Qt::AlignLeft,
               name);
    return pm;
}

}  // namespace

QList<QPixmap> sharePictures()
{
    struct Service {
        QColor colour;
        QString mark, name;
    };
    const Service services[] = {
        {QColor(0xD5, 0x2B, 0x2B), QStringLiteral("新"), QStringLiteral("新浪微博")},
        {QColor(0x2B, 0x7F, 0xD5), QStringLiteral("腾"), QStringLiteral("腾讯微博")},
        {QColor(0xE8, 0xA3, 0x17), QStringLiteral("Q"), QStringLiteral("QQ空间")},
    };
    QList<QPixmap> pictures;
    for (const Service& s : services)
        for (int state = 0; state < 3; ++state)
            pictures << badge(s.colour, s.mark, s.name, state);
    return pictures;
}

TfrmShare::TfrmShare(ShareSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("frmShare"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(setup_.caption);
    spPngImageListWB = sharePictures();

    lblShare = named(new QLabel(this), "lblShare");
    lblShare->setTextFormat(Qt::PlainText);
    lblShare->setWordWrap(true);
    lblShare->setText(QStringLiteral("予人玫瑰，手留余香——如果您觉得软件还不错，请赶快分享到微博吧！"));

    auto* buttons = new QHBoxLayout;
    const struct {
        platform::ui::PictureButton** button;
        const char* name;
        int tag;
        ShareService service;
    } rows[] = {{&btnSinaWB, "btnSinaWB", 0, ShareService::SinaWeibo},
                {&btnTXWB, "btnTXWB", 3, ShareService::TencentWeibo},
                {&btnQQKJ, "btnQQKJ", 6, ShareService::Qzone}};
    for (const auto& r : rows) {
        auto* b = new platform::ui::PictureButton(QLatin1String(r.name), this);
        b->setImages(spPngImageListWB);
        // Tags 0, 3 and 6 are where each service's normal picture starts in spPngImageListWB.
        b->setTag(r.tag);
        const ShareService service = r.service;
        // A service whose page the address rule refuses offers nothing to click.
        b->setEnabled(shareAddress(service, setup_.settings).isValid());
        // service is copied into the lambda, because r refers into a local array that is gone once
        // the constructor returns.
        connect(b, &QAbstractButton::clicked, this, [this, service] { share(service); });
        buttons->addWidget(b);
        *r.button = b;
    }

    chbNoShowAgain = named(new QCheckBox(QStringLiteral("我已经分享过了，不要再提醒我了"), this), "chbNoShowAgain");
    chbNoShowAgain->setVisible(!setup_.hideNoShowAgain);
    btnOK = named(new QPushButton(dialogs::text("Main", "OK"), this), "btnOK");
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chbNoShowAgain);
    bottom->addStretch();
    bottom->addWidget(btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblShare);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->addSpacing(6);
    layout->addLayout(bottom);
    setFixedWidth(480);
}

bool TfrmShare::noShowAgain() const
{
    // A hidden box counts as unticked even if it is checked.
    return !chbNoShowAgain->isHidden() && chbNoShowAgain->isChecked();
}

void TfrmShare::share(ShareService service)
{
    const QUrl address = shareAddress(service, setup_.settings);
    // The address is rebuilt from setup_.settings on each click; without an openWebPage callback
    // the click does nothing.
    if (address.isValid() && setup_.openWebPage)
        setup_.openWebPage(address);
}

}  // namespace album

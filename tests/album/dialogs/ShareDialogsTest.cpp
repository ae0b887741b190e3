// The share pages' addresses, the share dialog and the hint dialog, offscreen.
#include "album/dialogs/share/HintFrm.h"
#include "album/dialogs/share/ShareFrm.h"
#include "common/IniFile.h"
#include "platform/ui/PictureButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace album;

namespace {

// Builds the one QApplication on the first call and never deletes it. argc and argv are static
// because QApplication holds on to them for its whole life.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "share_dialogs_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Each test gets a fresh temporary folder. web() writes keys into its Web.ini and settings() reads
// them back, so a test sees only the keys it wrote.
class ShareDialogs : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Depends on dir being declared first, because members are built in declaration order.
    QString webFile = dir.filePath(QStringLiteral("Web.ini"));
    // Widgets cannot be built before the QApplication exists.
    void SetUp() override { app(); }
    void web(const char* key, const QString& value)
    {
        // An ASSERT inside a void helper only returns from the helper, so the test goes on after a
        // failed write.
        ASSERT_TRUE(common::IniFile(webFile).writeString(QStringLiteral("Web"), QLatin1String(key), value));
    }
    // The name passed here becomes the share title; the first test expects its Latin letters
    // lowered and the whole name percent-encoded.
    ShareSettings settings() const { return readShareSettings(common::IniFile(webFile), QStringLiteral("VexaPro 相册")); }
};

}  // namespace

TEST_F(ShareDialogs, AddressesEncodeEveryValueAndLowerOnlyLatinLetters)
{
    web("Host", QStringLiteral("https://Maker.example/"));
    web("Home", QStringLiteral("Product/Album.HTML"));
    web("ShareDescription", QStringLiteral("Make MTV 相册 & share?"));
    web("SharePicture", QStringLiteral("https://cdn.example/Share.PNG"));
    const ShareSettings s = settings();
    const QByteArray title = "vexapro%20%E7%9B%B8%E5%86%8C";
    // The two Weibo services get the name and the description joined by " - " as title. Qzone gets
    // the bare name as title and the description as summary.
    const QByteArray titled = title + "%20-%20make%20mtv%20%E7%9B%B8%E5%86%8C%20%26%20share%3F";
    const QByteArray product = "https%3A%2F%2Fmaker.example%2Fproduct%2Falbum.html";
    const QByteArray site = "https%3A%2F%2Fmaker.example%2F";
    const QByteArray picture = "https%3A%2F%2Fcdn.example%2Fshare.png";
    // One expected address per service. Key order and key use differ between services: appkey is
    // empty for SinaWeibo but holds the site address for TencentWeibo.
    struct Case {
        ShareService service;
        QByteArray expected;
    } cases[] = {
        {ShareService::Qzone, "https://sns.qzone.qq.com/cgi-bin/qzshare/cgi_qzshare_onekey?title=" + title + "&url=" +
                                  product + "&summary=make%20mtv%20%E7%9B%B8%E5%86%8C%20%26%20share%3F&site=" + site +
                                  "&pics=" + picture},
        {ShareService::SinaWeibo,
         "https://service.weibo.com/share/share.php?title=" + titled + "&url=" + product + "&appkey=&pic=" + picture},
        {ShareService::TencentWeibo,
         "https://share.v.t.qq.com/share/share.php?url=" + product + "&title=" + titled + "&appkey=" + site +
             "&pic=" + picture},
    };
    for (const Case& c : cases) {
        const QUrl url = shareAddress(c.service, s);
        ASSERT_TRUE(url.isValid());
        // toEncoded is compared byte for byte, so the order of the keys and every escape matter.
        EXPECT_EQ(url.toEncoded(), c.expected);
        // Decoded, the Chinese text is whole again.
        EXPECT_TRUE(QUrlQuery(url).queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded).contains(
            QStringLiteral("vexapro 相册")));
    }
}

// ShareSinaHost and ShareQzoneHost replace the built-in service hosts. A plain-http host is
// accepted only on the loopback address, so the Qzone address here is invalid.
TEST_F(ShareDialogs, ServiceHostsAreSettingsAndOnlyHttpsOrLoopbackIsOpened)
{
    web("ShareSinaHost", QStringLiteral("http://127.0.0.1:8080/weibo/"));
    web("ShareQzoneHost", QStringLiteral("http://qzone.example/"));
    const ShareSettings s = settings();
    EXPECT_TRUE(shareAddress(ShareService::SinaWeibo, s)
                    .toString()
                    .startsWith(QStringLiteral("http://127.0.0.1:8080/weibo/share/share.php?title=")));
    EXPECT_FALSE(shareAddress(ShareService::Qzone, s).isValid());

    QList<QUrl> opened;
    // The setup holds a caption, hideNoShowAgain (true here), the settings and an opener. This
    // opener records each URL and reports success, so no browser is started.
    ShareSetup setup{QStringLiteral("VexaPro - 分享"), true, s, [&](const QUrl& u) {
                         opened << u;
                         return true;
                     }};
    TfrmShare d(setup);
    // A service whose page the address rule refuses is disabled.
    EXPECT_TRUE(d.btnSinaWB->isEnabled());
    EXPECT_FALSE(d.btnQQKJ->isEnabled());
    EXPECT_TRUE(d.chbNoShowAgain->isHidden());
    EXPECT_FALSE(d.noShowAgain());
    d.btnSinaWB->click();
    d.btnQQKJ->click();  // not https: nothing opens
    d.btnTXWB->click();
    // Only the two enabled buttons reach the opener, and they do so in click order.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], shareAddress(ShareService::SinaWeibo, s));
    EXPECT_EQ(opened[1], shareAddress(ShareService::TencentWeibo, s));
    // The tags step by three and spPngImageListWB holds nine images.
    EXPECT_EQ(d.btnSinaWB->tag(), 0);
    EXPECT_EQ(d.btnTXWB->tag(), 3);
    EXPECT_EQ(d.btnQQKJ->tag(), 6);
    EXPECT_EQ(d.spPngImageListWB.size(), 9);

    // Pressed, the Sina button keeps its pressed picture while the mouse moves over it.
    d.show();
    QApplication::processEvents();
    const QPointF at(5, 5);
    // The press switches the button to index 2. The enter event that follows must leave index 2 in
    // place while the button is held.
    QMouseEvent press(QEvent::MouseButtonPress, at, d.btnSinaWB->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(d.btnSinaWB, &press);
    EXPECT_EQ(d.btnSinaWB->shownIndex(), 2);
    QEnterEvent enter(at, at, d.btnSinaWB->mapToGlobal(at));
    QApplication::sendEvent(d.btnSinaWB, &enter);
    EXPECT_EQ(d.btnSinaWB->shownIndex(), 2);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(d.btnSinaWB, &leave);
    // A release over the button counts as a click. It brings back index 0 and calls the opener a
    // third time.
    QMouseEvent release(QEvent::MouseButtonRelease, at, d.btnSinaWB->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(d.btnSinaWB, &release);
    EXPECT_EQ(d.btnSinaWB->shownIndex(), 0);
    EXPECT_EQ(opened.size(), 3);  // the release over the button opened the page again

    // With hideNoShowAgain false the check box is offered, and noShowAgain() follows its checked
    // state.
    setup.hideNoShowAgain = false;
    TfrmShare offered(setup);
    offered.chbNoShowAgain->setChecked(true);
    EXPECT_TRUE(offered.noShowAgain());
}

// A "\n\r" pair and a "\r\n" pair each count as one line break, and a trailing newline adds no
// line. Six lines are therefore needed before the vertical scroll bar appears.
TEST_F(ShareDialogs, HintShowsAScrollBarOnlyPastFiveLines)
{
    struct Case {
        QString text;
        int lines;
        bool scrollBar;
    } cases[] = {
        {QStringLiteral("one"), 1, false},
        {QStringLiteral("1\n\r2\n\r3\n\r4\n\r5"), 5, false},
        {QStringLiteral("1\n\r2\n\r3\n\r4\n\r5\n\r6"), 6, true},
        {QStringLiteral("1\r\n2\n3\n4\n5\n6\n"), 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(hintLineCount(c.text), c.lines);
        // Each case shows its own dialog, and processEvents lets the layout run before the scroll
        // bars are read.
        TfrmHint d(QStringLiteral("Hint"), c.text);
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.Memo1->verticalScrollBar()->isVisible(), c.scrollBar);
        EXPECT_FALSE(d.Memo1->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(d.Memo1->isReadOnly());
        EXPECT_FALSE(d.noShowAgain());
        d.chbNoShowAgain->setChecked(true);
        EXPECT_TRUE(d.noShowAgain());
    }
}

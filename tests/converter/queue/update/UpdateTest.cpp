#include "converter/queue/update/AdvertBanner.h"
#include "converter/queue/update/UpdateDownloader.h"
#include "converter/queue/update/UpdatePlan.h"
#include "converter/queue/update/UpdateReply.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace converter;

TEST(UpdateReply, BuildNumberDecidesWhatTheCheckShows)
{
    const QString newer = QStringLiteral("OK20130507&tc=3&u=https://dl.example.org/setup.deb&s=1234");
    struct Case {
        std::optional<QString> reply;
        bool silent;
        UpdateCheckVerdict::Kind kind;
        bool showLatest;
        bool showError;
    } cases[] = {
        {newer, false, UpdateCheckVerdict::Kind::NewVersion, false, false},
        {newer, true, UpdateCheckVerdict::Kind::NewVersion, false, false},  // asked in silent checks too
        {QStringLiteral("OK20130506"), false, UpdateCheckVerdict::Kind::Latest, true, false},
        {QStringLiteral("OK20130506"), true, UpdateCheckVerdict::Kind::Latest, false, false},
        {QStringLiteral("<html>garbage</html>"), false, UpdateCheckVerdict::Kind::Error, false, true},
        {QStringLiteral("<html>garbage</html>"), true, UpdateCheckVerdict::Kind::Error, false, false},
        {std::nullopt, false, UpdateCheckVerdict::Kind::Error, false, true},  // the request failed
        {std::nullopt, true, UpdateCheckVerdict::Kind::Error, false, false},
        {QStringLiteral("OK20130507&u=http://dl.example.org/x.deb&s=1234"), false,  // plain http elsewhere
         UpdateCheckVerdict::Kind::Error, false, true},
        {QStringLiteral("OK20130507&u=https://dl.example.org/x.deb&s=big"), false, UpdateCheckVerdict::Kind::Error,
         false, true},
        {QStringLiteral("OK20130507&u=https://dl.example.org/x.deb&s=0"), false, UpdateCheckVerdict::Kind::Error,
         false, true},
        {QStringLiteral("OK20130507&u=https://dl.example.org/x.deb&s=4294967297"), false,
         UpdateCheckVerdict::Kind::Error, false, true},
    };
    for (const auto& c : cases) {
        const auto v = decideUpdateCheck(c.reply, c.silent);
        const std::string label = c.reply.value_or(QStringLiteral("(failed)")).toStdString() + (c.silent ? " silent" : "");
        EXPECT_EQ(v.kind, c.kind) << label;
        EXPECT_EQ(v.showLatest, c.showLatest) << label;
        EXPECT_EQ(v.showError, c.showError) << label;
    }
    const auto v = decideUpdateCheck(newer, false);
    EXPECT_EQ(v.announcement.partCount, 3);
    EXPECT_EQ(v.announcement.url, QUrl(QStringLiteral("https://dl.example.org/setup.deb")));
    EXPECT_EQ(v.announcement.size, 1234);
    EXPECT_TRUE(v.announcement.sha256.isEmpty());
}

TEST(UpdateReply, PartCountAndChecksum)
{
    struct Case {
        const char* tail;
        int parts;
    } cases[] = {{"", 5}, {"&tc=0", 5}, {"&tc=11", 5}, {"&tc=x", 5}, {"&tc=1", 1}, {"&tc=10", 10}, {"&tc=7&x=1", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseUpdateThreadCount(QStringLiteral("OK20130507") + QLatin1String(c.tail)), c.parts) << c.tail;

    const QString sum(64, QLatin1Char('a'));
    const auto a = ParseUpdateAnnouncement(QStringLiteral("OK20130507&u=https://h/x.deb&s=20&sha256=") + sum);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size, 20);
    EXPECT_EQ(a->sha256, QByteArray(32, char(0xaa)));
    const auto shortSum = ParseUpdateAnnouncement(QStringLiteral("OK20130507&u=https://h/x.deb&s=20&sha256=abc"));
    ASSERT_TRUE(shortSum);
    EXPECT_TRUE(shortSum->sha256.isEmpty());

    const QUrl q = UpdateQueryAddress(QUrl(QStringLiteral("https://h/update/index.php")), QStringLiteral("Linux 6.1"));
    EXPECT_EQ(q.query(QUrl::FullyDecoded), QStringLiteral("id=50&aid=1&refer=client&ver=20130506&os=Linux 6.1"));
}

TEST(UpdatePlan, RangesResumeNamesAndSpeed)
{
    const auto ranges = PartRanges(10, 3);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].first, 0);
    EXPECT_EQ(ranges[0].last, 2);
    EXPECT_EQ(ranges[1].first, 3);
    EXPECT_EQ(ranges[1].last, 5);
    EXPECT_EQ(ranges[2].first, 6);
    EXPECT_EQ(ranges[2].last, 9);
    // Offsets beyond 2 GiB stay exact.
    EXPECT_EQ(PartRanges(qint64(3) << 31, 2)[1].first, qint64(3) << 30);

    const PartRange range{5000, 9999};
    const PartStart resumed = PlanPartStart(range, true, 1000);
    EXPECT_EQ(resumed.requestFirst, 5999);
    EXPECT_EQ(resumed.filePosition, 999);
    EXPECT_EQ(resumed.resumeOffset, 999);
    EXPECT_FALSE(resumed.truncate);
    const PartStart tooLong = PlanPartStart(range, true, 5001);
    EXPECT_EQ(tooLong.requestFirst, 5000);
    EXPECT_TRUE(tooLong.truncate);
    EXPECT_TRUE(PlanPartStart(range, false, 1000).truncate);

    EXPECT_EQ(PartFileName(QStringLiteral("/u/"), 1234, 2), QStringLiteral("/u/12342.tmp"));
    EXPECT_EQ(UpdateFileName(QUrl(QStringLiteral("https://h/dl/norvel-2.deb?x=1"))), QStringLiteral("norvel-2.deb"));
    EXPECT_EQ(UpdateFileName(QUrl(QStringLiteral("https://h/dl/"))), QStringLiteral("update.bin"));
    EXPECT_EQ(UpdateFileName(QUrl(QStringLiteral("https://h/dl/%2E%2E"))), QStringLiteral("update.bin"));

    const QString d = QStringLiteral("Downloading");
    EXPECT_EQ(SpeedText(d, QStringLiteral("[Resume]"), 1054728), QStringLiteral("Downloading  - [Resume] [ 1026 KB/s ]"));
    EXPECT_EQ(SpeedText(d, QString(), 1054729), QStringLiteral("Downloading  -  [ 1.00 MB/s ]"));
    EXPECT_EQ(SpeedText(d, QString(), 2054), QStringLiteral("Downloading  -  [   2 KB/s ]"));
}

namespace {

// A served installer and a downloader of it into a fresh update folder.
struct DownloadFixture : ::testing::Test {
    LoopbackHttpServer server;
    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/update/");
    QByteArray installer;

    void SetUp() override
    {
        for (int i = 0; i < 300000; ++i)
            installer.append(char((i * 131) ^ (i >> 8)));
        server.serve(QStringLiteral("/dl/setup.deb"), installer);
    }

    UpdateAnnouncement announcement(const QByteArray& sha256) const
    {
        UpdateAnnouncement a;
        a.url = QUrl(server.url(QStringLiteral("/dl/setup.deb")));
        a.size = installer.size();
        a.partCount = 5;
        a.sha256 = sha256;
        return a;
    }
    QByteArray rightSum() const { return QCryptographicHash::hash(installer, QCryptographicHash::Sha256); }

    UpdateDownloader::Outcome download(const UpdateAnnouncement& a, bool* resumed = nullptr)
    {
        UpdateDownloader d(folder, platform::os::ProxySettings{});
        std::optional<UpdateDownloader::Outcome> outcome;
        QObject::connect(&d, &UpdateDownloader::finished, [&](UpdateDownloader::Outcome o) { outcome = o; });
        EXPECT_TRUE(d.start(a));
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        if (resumed)
            *resumed = d.resuming();
        // The gauge: bytes kept from earlier attempts plus bytes fetched now.
        if (outcome == UpdateDownloader::Outcome::Verified)
            EXPECT_EQ(d.totalBytes(), installer.size());
        return outcome.value_or(UpdateDownloader::Outcome::WriteFailed);
    }
    QByteArray updateFile() const
    {
        QFile f(folder + QStringLiteral("setup.deb"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(DownloadFixture, JoinsVerifiedPartsAndRemovesThem)
{
    EXPECT_EQ(download(announcement(rightSum())), UpdateDownloader::Outcome::Verified);
    EXPECT_EQ(updateFile(), installer);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp")}).size(), 0);
    EXPECT_EQ(server.requestCount(QStringLiteral("/dl/setup.deb")), 5);
    EXPECT_TRUE(UpdateFileVerified(folder + QStringLiteral("setup.deb"), installer.size(), rightSum()));
}

TEST_F(DownloadFixture, ALostConnectionLeavesThePartsAndTheNextAttemptResumes)
{
    server.dropAfter(QStringLiteral("/dl/setup.deb"), 20000);
    EXPECT_EQ(download(announcement(rightSum())), UpdateDownloader::Outcome::PartFailed);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("setup.deb")));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp")}).size(), 5);

    const auto before = server.requests().size();
    bool resumed = false;
    EXPECT_EQ(download(announcement(rightSum()), &resumed), UpdateDownloader::Outcome::Verified);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(updateFile(), installer);
    // Four complete parts fetch their last byte again; the cut one continues where it broke.
    qint64 asked = 0;
    const auto all = server.requests();
    for (size_t i = before; i < all.size(); ++i) {
        const QList<QByteArray> b = all[i].range.mid(6).split('-');
        asked += b[1].toLongLong() - b[0].toLongLong() + 1;
    }
    EXPECT_EQ(asked, 4 + (installer.size() / 5 - 20000 + 1));
}

TEST_F(DownloadFixture, NothingIsOfferedWithoutAMatchingChecksum)
{
    QByteArray wrong = rightSum();
    wrong[0] = char(wrong[0] ^ 1);
    for (const QByteArray& sum : {wrong, QByteArray()}) {
        EXPECT_EQ(download(announcement(sum)), UpdateDownloader::Outcome::NotVerified);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("setup.deb")));
        EXPECT_FALSE(UpdateFileVerified(folder + QStringLiteral("setup.deb"), installer.size(), sum));
    }
}

TEST(AdvertBanner, RepliesAreReadFromCodePage936AndOnlyPlainNamedPicturesAreKept)
{
    LoopbackHttpServer server;
    QTemporaryDir temp;
    const QString folder = temp.path() + QStringLiteral("/Temp/");
    QDir().mkpath(folder);
    // The smallest GIF: one transparent pixel.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    server.serve(QStringLiteral("/pics/banner.GIF"), gif);
    server.serve(QStringLiteral("/pics/x.gif"), gif);
    server.serve(QStringLiteral("/pics/note.gif"), "<html>not a picture</html>");
    const QByteArray caption = QByteArray::fromHex("d0c2b0e6b1be");  // "新版本" in GBK
    const auto fetch = [&](const QByteArray& reply) {
        server.serve(QStringLiteral("/myad/product.php"), reply);
        std::atomic<bool> cancel{false};
        return FetchBanner(AdvertQueryAddress(QUrl(server.url(QStringLiteral("/myad/product.php"))), QStringLiteral("Linux 6.1")),
                           "https://www.norvelsoft.com/", folder, cancel);
    };

    const auto banner = fetch("|OK|" + caption + "|" + server.url(QStringLiteral("/pics/banner.GIF")).toUtf8() + "|");
    EXPECT_TRUE(banner.replied);
    EXPECT_EQ(banner.caption, QStringLiteral("新版本"));
    EXPECT_EQ(banner.pictureFile, folder + QStringLiteral("banner.GIF"));
    EXPECT_TRUE(banner.animated);
    const auto query = server.requests().front();
    EXPECT_EQ(query.target, QStringLiteral("/myad/product.php?soid=50&aid=1&ver=20130506&os=Linux%206.1"));
    // Kept in the temp folder: the next start does not fetch it again.
    fetch("|OK|" + caption + "|" + server.url(QStringLiteral("/pics/banner.GIF")).toUtf8() + "|");
    EXPECT_EQ(server.requestCount(QStringLiteral("/pics/banner.GIF")), 1);

    const auto hostile = fetch("|OK|ad|" + server.url(QStringLiteral("/pics/..%2Fx.gif")).toUtf8() + "|");
    EXPECT_TRUE(hostile.pictureFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/x.gif")));

    const auto notPicture = fetch("|OK|ad|" + server.url(QStringLiteral("/pics/note.gif")).toUtf8() + "|");
    EXPECT_TRUE(notPicture.replied);
    EXPECT_TRUE(notPicture.pictureFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("note.gif")));

    const auto none = fetch("|OK|" + QByteArray::fromHex("b2bbcfd4cabe") + "|" + server.url(QStringLiteral("/pics/x.gif")).toUtf8() + "|");
    EXPECT_TRUE(none.noBanner);
    EXPECT_EQ(server.requestCount(QStringLiteral("/pics/x.gif")), 0);

    EXPECT_FALSE(fetch("|ok|ad|x|").replied);
}

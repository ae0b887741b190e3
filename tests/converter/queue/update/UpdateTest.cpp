/*
 * Tests the update check, the update download and the advert banner. decideUpdateCheck turns a
 * fetched reply into a verdict carrying an announcement. The plan functions split the download
 * into byte ranges and resume points. UpdateDownloader fetches the parts from a loopback server,
 * and MergeFiles joins them and hashes the result. The banner functions parse an advert reply and
 * fetch its picture. One address rule is shared by page opening, downloads and banners, and
 * network tests poll for their results with waitUntil.
 */
#include "converter/queue/FirstRunPage.h"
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

#include <cerrno>
#include <optional>

#include <unistd.h>

using namespace converter;

TEST(UpdateReply, BuildNumberDecidesWhatTheCheckShows)
{
    // A reply is OK and a build number, then &-separated fields: tc the part count, u the address,
    // s the size. The query sends ver=20130506, and a reply with that same build is Latest.
    const QString newer = QStringLiteral("OK20130507&tc=3&u=https://dl.example.org/setup.deb&s=1234");
    // showLatest and showError say which message is shown. In silent checks both stay false, while
    // a new version is still offered.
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
    // A non-numeric size, a zero size and 4294967297 (2^32 + 1) each make the reply an Error, as
    // does a plain http address on another host.
    for (const auto& c : cases) {
        const auto v = decideUpdateCheck(c.reply, c.silent);
        // The label names the row in a failure message; a failed request shows as (failed).
        const std::string label = c.reply.value_or(QStringLiteral("(failed)")).toStdString() + (c.silent ? " silent" : "");
        EXPECT_EQ(v.kind, c.kind) << label;
        EXPECT_EQ(v.showLatest, c.showLatest) << label;
        EXPECT_EQ(v.showError, c.showError) << label;
    }
    const auto v = decideUpdateCheck(newer, false);
    EXPECT_EQ(v.announcement.partCount, 3);
    EXPECT_EQ(v.announcement.url, QUrl(QStringLiteral("https://dl.example.org/setup.deb")));
    EXPECT_EQ(v.announcement.size, 1234);
    // Without a sha256 field the checksum stays empty.
    EXPECT_TRUE(v.announcement.sha256.isEmpty());
}

// The one address rule, wherever an address comes from: a page the programs open, the update
// download a reply names, the banner picture a reply names.
TEST(AddressRule, PagesDownloadsAndBannersFollowOneRule)
{
    struct Case {
        const char* address;
        bool permitted;
    } cases[] = {
        {"https://dl.example.org/pics/banner.gif", true},
        {"http://127.0.0.1:9/pics/banner.gif", true},
        {"http://dl.example.org/pics/banner.gif", false},
        {"javascript:alert(1)//banner.gif", false},
        {"file:///tmp/pics/banner.gif", false},
        {"https://user:pw@dl.example.org/pics/banner.gif", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const QString address = QLatin1String(c.address);
        QList<QUrl> opened;
        // The opener callback may run only for a permitted address; opened records each call.
        EXPECT_EQ(openWebPage(QUrl(address), [&](const QUrl& u) {
                      opened << u;
                      return true;
                  }),
                  c.permitted);
        EXPECT_EQ(opened.size(), c.permitted ? 1 : 0);

        const auto download = decideUpdateCheck(QStringLiteral("OK20130507&u=") + address + QStringLiteral("&s=10"), false);
        EXPECT_EQ(download.kind, c.permitted ? UpdateCheckVerdict::Kind::NewVersion : UpdateCheckVerdict::Kind::Error);
        if (!c.permitted) {
            EXPECT_EQ(download.failure, UpdateFailure::AddressRefused);
            // The refusal text names the address that was refused.
            EXPECT_TRUE(UpdateFailureText(download.failure, download.detail).contains(QStringLiteral("banner.gif")));
        }

        // An advert reply reads |OK|caption|picture|, here with the caption ad.
        const auto banner = BannerPictureAddress(ParseAdvertReply(QStringLiteral("|OK|ad|") + address + QStringLiteral("|")));
        EXPECT_EQ(banner.has_value(), c.permitted);
    }
}

// Each failure of a check says what failed; only a lost connection is the network message. A
// reply that is no update answer (a web page) says so, not that the network failed.
TEST(UpdateReply, AFailedCheckSaysWhatFailed)
{
    // One reply carries only an HTTP status and the other only an error text. The other cases pass
    // plain strings as the reply text.
    platform::net::FetchedText notFound;
    notFound.status = 404;
    platform::net::FetchedText lost;
    lost.error = QStringLiteral("Connection refused");
    // The network message with no detail: only Network failures start with it, as checked below.
    const QString network = UpdateFailureText(UpdateFailure::Network, QString());
    struct Case {
        platform::net::FetchedText reply;
        UpdateFailure failure;
        const char* shown;  // in the message; empty: the network message itself
    } cases[] = {
        {notFound, UpdateFailure::HttpStatus, "404"},
        {QStringLiteral("OK20130507&u=https://h/x.deb&s=-5"), UpdateFailure::BadSize, "-5"},
        {QStringLiteral("OK20130507&u=https://h/x.deb&s=99999999999999"), UpdateFailure::BadSize, "99999999999999"},
        {QStringLiteral("OK20130507&u=https://h/x.deb&s=big"), UpdateFailure::BadSize, "big"},
        {QStringLiteral("OK20130507&u=http://h/x.deb&s=5"), UpdateFailure::AddressRefused, "http://h/x.deb"},
        {lost, UpdateFailure::Network, "Connection refused"},
        {QStringLiteral("<html>busy</html>"), UpdateFailure::BadReply, ""},
        {QStringLiteral("OK20130507&tc=3"), UpdateFailure::BadReply, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const auto v = decideUpdateCheck(c.reply, false);
        EXPECT_EQ(v.kind, UpdateCheckVerdict::Kind::Error);
        EXPECT_EQ(v.failure, c.failure);
        const QString text = UpdateFailureText(v.failure, v.detail);
        EXPECT_TRUE(text.contains(QLatin1String(c.shown)));
        // A 404, a bad size or a refused address shows its detail; a web page or a reply lacking u
        // and s is BadReply, without the network wording.
        EXPECT_EQ(text.startsWith(network), c.failure == UpdateFailure::Network) << text.toStdString();
    }
}

// However slowly the reply comes, the check ends with a failure by its deadline.
TEST(UpdateReply, ATricklingReplyEndsTheCheckAtItsDeadline)
{
    LoopbackHttpServer server;
    // A valid reply padded with 500 spaces and sent slowly by trickle, so the whole body cannot
    // arrive before the shortened deadline.
    server.serve(QStringLiteral("/update/index.php"), QByteArray("OK20130507&u=https://h/x.deb&s=5") + QByteArray(500, ' '));
    server.trickle(QStringLiteral("/update/index.php"), 20);
    platform::net::HttpRequest request =
        UpdateCheckRequest(QUrl(server.url(QStringLiteral("/update/index.php"))), QStringLiteral("Linux"));
    EXPECT_EQ(request.deadlineMs, kUpdateCheckDeadlineMs);
    request.deadlineMs = 300;  // the same request, sooner
    QObject context;
    std::optional<platform::net::FetchedText> fetched;
    const auto worker = platform::net::fetchTextInBackground(&context, request,
                                                             [&](const platform::net::FetchedText& f) { fetched = f; });
    // fetched is set by the callback; waitUntil polls until it has a value.
    ASSERT_TRUE(waitUntil([&] { return fetched.has_value(); }));
    // No text is handed on: the bytes that came before the deadline are not treated as a reply.
    EXPECT_FALSE(fetched->text);
    const auto v = decideUpdateCheck(*fetched, false);
    EXPECT_EQ(v.failure, UpdateFailure::Network);
    EXPECT_TRUE(v.showError);
}

TEST(UpdateReply, PartCountAndChecksum)
{
    struct Case {
        const char* tail;
        int parts;
    } cases[] = {{"", 5}, {"&tc=0", 5}, {"&tc=11", 5}, {"&tc=x", 5}, {"&tc=1", 1}, {"&tc=10", 10}, {"&tc=7&x=1", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseUpdateThreadCount(QStringLiteral("OK20130507") + QLatin1String(c.tail)), c.parts) << c.tail;

    // Never more parts than bytes.
    EXPECT_EQ(ParseUpdateAnnouncement(QStringLiteral("OK20130507&tc=5&u=https://h/x.deb&s=3"))->partCount, 3);
    // Asking for 5 parts of 3 bytes gives three ranges.
    EXPECT_EQ(PartRanges(3, 5).size(), 3u);

    // 64 hex digits "a" decode to 32 bytes of 0xaa. A shorter digest is dropped, leaving the
    // checksum empty.
    const QString sum(64, QLatin1Char('a'));
    const auto a = ParseUpdateAnnouncement(QStringLiteral("OK20130507&u=https://h/x.deb&s=20&sha256=") + sum);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size, 20);
    EXPECT_EQ(a->sha256, QByteArray(32, char(0xaa)));
    const auto shortSum = ParseUpdateAnnouncement(QStringLiteral("OK20130507&u=https://h/x.deb&s=20&sha256=abc"));
    ASSERT_TRUE(shortSum);
    EXPECT_TRUE(shortSum->sha256.isEmpty());

    const QUrl q = UpdateQueryAddress(QUrl(QStringLiteral("https://h/update/index.php")), QStringLiteral("Linux 6.1"));
    // The query carries fixed id, aid and refer values, the build as ver and the OS text;
    // FullyDecoded shows the space unescaped.
    EXPECT_EQ(q.query(QUrl::FullyDecoded), QStringLiteral("id=50&aid=1&refer=client&ver=20130506&os=Linux 6.1"));
}

TEST(UpdatePlan, RangesResumeNamesAndSpeed)
{
    // 10 bytes in 3 parts: each takes 10 / 3 = 3 bytes, giving ranges 0-2 and 3-5, and the last
    // takes the remainder, 6-9; both ends are inclusive.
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
    // Resuming part 5000-9999 with 1000 bytes on disk: the last kept byte is fetched again. The
    // request starts at 5000 + 1000 - 1 = 5999, and writing starts at file position 999, over that
    // byte.
    const PartStart resumed = PlanPartStart(range, true, 1000);
    EXPECT_EQ(resumed.requestFirst, 5999);
    EXPECT_EQ(resumed.filePosition, 999);
    EXPECT_EQ(resumed.resumeOffset, 999);
    EXPECT_FALSE(resumed.truncate);
    // A part file longer than its range (5001 > 5000 bytes) is not resumed: the whole range is
    // asked for and the file is truncated. With resuming off, the file is truncated too.
    const PartStart tooLong = PlanPartStart(range, true, 5001);
    EXPECT_EQ(tooLong.requestFirst, 5000);
    EXPECT_TRUE(tooLong.truncate);
    EXPECT_TRUE(PlanPartStart(range, false, 1000).truncate);

    // A part file is named folder + total size + part number + .tmp, so 1234 and 2 give 12342.tmp.
    EXPECT_EQ(PartFileName(QStringLiteral("/u/"), 1234, 2), QStringLiteral("/u/12342.tmp"));
    // The file name is the last path segment without the query; an empty segment, or one that
    // decodes to "..", gives update.bin.
    EXPECT_EQ(UpdateFileName(QUrl(QStringLiteral("https://h/dl/norvel-2.deb?x=1"))), QStringLiteral("norvel-2.deb"));
    EXPECT_EQ(UpdateFileName(QUrl(QStringLiteral("https://h/dl/"))), QStringLiteral("update.bin"));
    EXPECT_EQ(UpdateFileName(QUrl(QStringLiteral("https://h/dl/%2E%2E"))), QStringLiteral("update.bin"));

    const QString d = QStringLiteral("Downloading");
    // One byte more moves the display from KB/s to MB/s. KB values are right-aligned to four
    // places, and the marker sits between the dash and the opening bracket.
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
        // 300000 bytes of a varying pattern, so any misplaced byte changes the checksum.
        for (int i = 0; i < 300000; ++i)
            installer.append(char((i * 131) ^ (i >> 8)));
        server.serve(QStringLiteral("/dl/setup.deb"), installer);
    }

    // Announces the served installer in 5 parts with the given checksum.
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
        // The outcome arrives only through the finished signal, which waitUntil waits for.
        EXPECT_TRUE(d.start(a));
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        if (resumed)
            *resumed = d.resuming();
        // The gauge: bytes kept from earlier attempts plus bytes fetched now.
        if (outcome == UpdateDownloader::Outcome::Verified)
            EXPECT_EQ(d.totalBytes(), installer.size());
        // A download that never finishes reads as WriteFailed, so the caller's expectation fails.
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
    // One request per part and no retries.
    EXPECT_EQ(server.requestCount(QStringLiteral("/dl/setup.deb")), 5);
    EXPECT_TRUE(UpdateFileVerified(folder + QStringLiteral("setup.deb"), installer.size(), rightSum()));
}

TEST_F(DownloadFixture, ALostConnectionLeavesThePartsAndTheNextAttemptResumes)
{
    server.dropAfter(QStringLiteral("/dl/setup.deb"), 20000);
    EXPECT_EQ(download(announcement(rightSum())), UpdateDownloader::Outcome::PartFailed);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("setup.deb")));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp")}).size(), 5);

    // Requests from here on belong to the second attempt.
    const auto before = server.requests().size();
    bool resumed = false;
    EXPECT_EQ(download(announcement(rightSum()), &resumed), UpdateDownloader::Outcome::Verified);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(updateFile(), installer);
    // Four complete parts fetch their last byte again; the cut one continues where it broke.
    qint64 asked = 0;
    const auto all = server.requests();
    for (size_t i = before; i < all.size(); ++i) {
        // A Range header reads bytes=first-last; mid(6) drops "bytes=", and each request asks for
        // last - first + 1 bytes.
        const QList<QByteArray> b = all[i].range.mid(6).split('-');
        asked += b[1].toLongLong() - b[0].toLongLong() + 1;
    }
    // 300000 bytes in 5 parts makes each part 60000. The cut part kept 20000 bytes and asks again
    // from its last kept byte: 60000 - 20000 + 1 = 40001 bytes. The four complete parts ask one
    // byte each.
    EXPECT_EQ(asked, 4 + (installer.size() / 5 - 20000 + 1));
}

TEST_F(DownloadFixture, NothingIsOfferedWithoutAMatchingChecksum)
{
    QByteArray wrong = rightSum();
    // Flipping one bit gives a wrong sum. With the wrong sum and with an empty one, nothing may be
    // left in place.
    wrong[0] = char(wrong[0] ^ 1);
    for (const QByteArray& sum : {wrong, QByteArray()}) {
        EXPECT_EQ(download(announcement(sum)), UpdateDownloader::Outcome::NotVerified);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("setup.deb")));
        EXPECT_FALSE(UpdateFileVerified(folder + QStringLiteral("setup.deb"), installer.size(), sum));
    }
}

// "s=3&tc=5": three parts of one byte each, each fetched as its own range; nothing on disk
// beyond the three bytes.
TEST_F(DownloadFixture, MorePartsAnnouncedThanBytesFetchOneBytePerPart)
{
    // The served body becomes three bytes, and the fixture's installer is set to match so that
    // download's size check compares against 3.
    server.serve(QStringLiteral("/dl/setup.deb"), "abc");
    const auto a = ParseUpdateAnnouncement(QStringLiteral("OK20130507&tc=5&u=") + server.url(QStringLiteral("/dl/setup.deb"))
                                           + QStringLiteral("&s=3&sha256=")
                                           + QString::fromLatin1(QCryptographicHash::hash("abc", QCryptographicHash::Sha256).toHex()));
    ASSERT_TRUE(a);
    installer = "abc";
    EXPECT_EQ(download(*a), UpdateDownloader::Outcome::Verified);
    EXPECT_EQ(updateFile(), QByteArray("abc"));
    QStringList ranges;
    for (const auto& r : server.requests())
        ranges << QString::fromLatin1(r.range);
    ranges.sort();
    EXPECT_EQ(ranges, QStringList({"bytes=0-0", "bytes=1-1", "bytes=2-2"}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"setup.deb"}));
}

TEST_F(DownloadFixture, A404IsReportedAsSuch)
{
    UpdateAnnouncement a = announcement(rightSum());
    a.url = QUrl(server.url(QStringLiteral("/dl/gone.deb")));
    UpdateDownloader d(folder, platform::os::ProxySettings{});
    std::optional<UpdateDownloader::Outcome> outcome;
    QObject::connect(&d, &UpdateDownloader::finished, [&](UpdateDownloader::Outcome o) { outcome = o; });
    ASSERT_TRUE(d.start(a));
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, UpdateDownloader::Outcome::PartFailed);
    // lastStatus keeps the HTTP status of the failed part.
    EXPECT_EQ(d.lastStatus(), 404);
}

// A file already in place is checked on the downloader's thread, and a cancel stops that check.
TEST_F(DownloadFixture, AFileInPlaceIsTakenWithoutARequest)
{
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("setup.deb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(installer);
    f.close();
    // The existing file matches in size and checksum, so no request is made.
    EXPECT_EQ(download(announcement(rightSum())), UpdateDownloader::Outcome::AlreadyInPlace);
    EXPECT_EQ(server.requests().size(), 0u);
    // With the cancel flag already set, the check returns false even for the right file.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(UpdateFileVerified(folder + QStringLiteral("setup.deb"), installer.size(), rightSum(), &cancel));
}

// The join copies each block (inside the kernel where it can) and hashes the bytes the kept
// file holds: a fast copy that is missing or fails half-way still joins, one that damages
// what it writes is caught, and a cancel stops it with the parts kept for a resume.
TEST(UpdateJoin, TheFileKeptIsTheFileChecked)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    const QString target = folder + QStringLiteral("setup.deb");
    QByteArray bytes;
    for (int i = 0; i < 3 * 1024 * 1024 + 77; ++i)
        bytes.append(char((i * 7) ^ (i >> 11)));
    const QByteArray sum = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // 3145805 bytes in two parts of 1572902 and 1572903 bytes.
    const auto ranges = PartRanges(bytes.size(), 2);
    const auto writeParts = [&] {
        for (size_t i = 0; i < ranges.size(); ++i) {
            // Part numbers start at 1.
            QFile part(PartFileName(folder, bytes.size(), int(i) + 1));
            ASSERT_TRUE(part.open(QIODevice::WriteOnly | QIODevice::Truncate));
            part.write(bytes.mid(ranges[i].first, ranges[i].length()));
        }
    };
    std::atomic<bool> cancel{false};
    int calls = 0;
    // Stands for a missing kernel copy: every call fails with ENOSYS, and the join must still
    // produce the file another way.
    const FastCopy unavailable = [&](int, qint64, int, qint64, qint64) -> qint64 {
        ++calls;
        errno = ENOSYS;
        return -1;
    };
    // The first call copies through the kernel and later calls fail with EXDEV, so the join must
    // finish the rest another way.
    const FastCopy failsLater = [&](int from, qint64 fromAt, int to, qint64 toAt, qint64 n) -> qint64 {
        if (++calls > 1) {
            errno = EXDEV;
            return -1;
        }
        return KernelCopy(from, fromAt, to, toAt, n);
    };
    // Copies through the kernel, then on the second call overwrites the first byte of that block
    // with "!"; hashing the kept file must catch it.
    const FastCopy damages = [&](int from, qint64 fromAt, int to, qint64 toAt, qint64 n) -> qint64 {
        const qint64 copied = KernelCopy(from, fromAt, to, toAt, n);
        if (++calls == 2 && copied > 0)
            ::pwrite(to, "!", 1, toAt);
        return copied;
    };
    // Sets the cancel flag from inside the copy, so the join ends as Cancelled.
    const FastCopy cancels = [&](int from, qint64 fromAt, int to, qint64 toAt, qint64 n) -> qint64 {
        ++calls;
        cancel = true;
        return KernelCopy(from, fromAt, to, toAt, n);
    };
    struct Case {
        const char* name;
        FastCopy copy;
        JoinResult result;
        bool partsKept;
    } cases[] = {
        {"kernel copy", KernelCopy, JoinResult::Verified, false},
        {"no fast copy", FastCopy(), JoinResult::Verified, false},
        {"fast copy unavailable", unavailable, JoinResult::Verified, false},
        {"fast copy fails half-way", failsLater, JoinResult::Verified, false},
        {"fast copy damages a block", damages, JoinResult::NotVerified, false},
        {"cancelled during the join", cancels, JoinResult::Cancelled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeParts();
        QFile::remove(target);
        cancel = false;
        calls = 0;
        // JoinControl carries the cancel flag and the copy function; an empty FastCopy means no
        // fast copy.
        JoinControl control;
        control.cancel = &cancel;
        control.fastCopy = c.copy;
        EXPECT_EQ(MergeFiles(folder, target, bytes.size(), ranges, sum, control), c.result);
        QFile joined(target);
        if (c.result == JoinResult::Verified) {
            ASSERT_TRUE(joined.open(QIODevice::ReadOnly));
            EXPECT_EQ(joined.readAll(), bytes);
        } else {
            EXPECT_FALSE(joined.exists());
        }
        // The intermediate join file is gone after every case.
        EXPECT_FALSE(QFileInfo::exists(JoinFileName(target)));
        // The parts are removed after a finished join, verified or not, and kept only after a
        // cancel.
        EXPECT_EQ(QFileInfo::exists(PartFileName(folder, bytes.size(), 1)), c.partsKept);
        EXPECT_EQ(QFileInfo::exists(PartFileName(folder, bytes.size(), 2)), c.partsKept);
    }
}

TEST(AdvertBanner, RepliesAreReadFromCodePage936AndOnlyPlainNamedPicturesAreKeptInTheirFolder)
{
    LoopbackHttpServer server;
    QTemporaryDir temp;
    // The banner's own folder, made when the first picture comes.
    const QString folder = temp.path() + QStringLiteral("/") + QLatin1String(kBannerFolderName);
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
    // The GIF picture is reported as animated.
    EXPECT_TRUE(banner.animated);
    const auto query = server.requests().front();
    // The query sends soid, aid, ver and the OS text, with the space percent-encoded.
    EXPECT_EQ(query.target, QStringLiteral("/myad/product.php?soid=50&aid=1&ver=20130506&os=Linux%206.1"));
    // Kept in the temp folder: the next start does not fetch it again.
    fetch("|OK|" + caption + "|" + server.url(QStringLiteral("/pics/banner.GIF")).toUtf8() + "|");
    // Only one picture request over both fetches, since the kept file is reused.
    EXPECT_EQ(server.requestCount(QStringLiteral("/pics/banner.GIF")), 1);

    // An escaped slash in the picture name would lead outside the banner folder; no file is kept,
    // and nothing is written beside that folder.
    const auto hostile = fetch("|OK|ad|" + server.url(QStringLiteral("/pics/..%2Fx.gif")).toUtf8() + "|");
    EXPECT_TRUE(hostile.pictureFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/x.gif")));

    // The reply still counts as replied, but a body that is not a picture is not kept.
    const auto notPicture = fetch("|OK|ad|" + server.url(QStringLiteral("/pics/note.gif")).toUtf8() + "|");
    EXPECT_TRUE(notPicture.replied);
    EXPECT_TRUE(notPicture.pictureFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("note.gif")));

    const auto none = fetch("|OK|" + QByteArray::fromHex("b2bbcfd4cabe") + "|" + server.url(QStringLiteral("/pics/x.gif")).toUtf8() + "|");
    // With this caption the reply is read as no banner, and the picture is not even requested.
    EXPECT_TRUE(none.noBanner);
    EXPECT_EQ(server.requestCount(QStringLiteral("/pics/x.gif")), 0);

    // The OK marker is case-sensitive: a lower-case reply does not count as replied.
    EXPECT_FALSE(fetch("|ok|ad|x|").replied);
}

/*
 * Checks reading the scrambled profile table and parsing profile lines. Tests write a [Profile]
 * section of values Profile1 to ProfileN, each scrambled with ScrambleProfileValue under a key.
 * readProfileTable is expected to unscramble them with the same key and keep only values that
 * parse, in file order, in both its current and shipped lists. parseAlbumProfileLine splits a line
 * into a caption, a force format, an extension, the chosen size, encoders and rate, and four
 * choice lists. profileShownTitle and profileComboCaption then build display text from those
 * fields.
 */
#include "album/render/settings/AlbumProfileLine.h"
#include "album/render/settings/ProfileTable.h"
#include "common/IniFile.h"
#include "common/ProfileScramble.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

using namespace album;

namespace {

// One valid profile line, numbered by i so that rows differ and their order can be checked.
QString line(int i)
{
    return QStringLiteral("相册 %1||mp4&mp4@1280*720&h264&25&aac+640*480|1280*720&h264|mpeg4&25|30&aac|mp3").arg(i);
}

// Keys are numbered from 1. The first test rewrites the same path for each count and expects exact
// counts, so each write must replace the earlier content.
bool writeTable(const QString& path, const QStringList& values)
{
    QString text = QStringLiteral("[Profile]\r\n");
    for (int i = 0; i < values.size(); ++i)
        text += QStringLiteral("Profile%1=").arg(i + 1) + values[i] + QStringLiteral("\r\n");
    return common::IniFile::createUtf16(path, text);
}

TEST(ProfileTable, ReadsEveryRowInFileOrderHoweverManyThereAre)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KTMTV.ktm"));
    const uint32_t key = common::ProfileScrambleKey();
    // The counts 1, 12 and 300 show that the number of rows has no fixed limit.
    for (int count : {1, 12, 300}) {
        QStringList plain, stored;
        for (int i = 0; i < count; ++i) {
            plain << line(i);
            stored << *common::ScrambleProfileValue(line(i), key);
        }
        ASSERT_TRUE(writeTable(path, stored));
        const AlbumProfiles t = readProfileTable(path, key);
        EXPECT_EQ(t.count(), count);
        EXPECT_EQ(t.current, plain);
        // Straight after reading, the shipped list equals the current one.
        EXPECT_EQ(t.shipped, plain);
    }
}

TEST(ProfileTable, MissingDamagedAndForeignValuesGiveNoRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KTMTV.ktm"));
    const uint32_t key = common::ProfileScrambleKey();
    // The file has not been written yet, so there are no rows.
    EXPECT_EQ(readProfileTable(path, key).count(), 0);

    // The four rows are a valid line, a value that is not scrambled, a scrambled non-profile, and
    // another valid line. Only the first and last survive, in order, with no gaps left for the
    // refused ones.
    ASSERT_TRUE(writeTable(path, {*common::ScrambleProfileValue(line(0), key), QStringLiteral("12G4"),
                                  *common::ScrambleProfileValue(QStringLiteral("not a profile"), key),
                                  *common::ScrambleProfileValue(line(3), key)}));
    const AlbumProfiles t = readProfileTable(path, key);
    // Reading the same file under a different key is expected to yield no parseable rows.
    EXPECT_EQ(t.current, (QStringList{line(0), line(3)}));
    // Another key reads nothing usable.
    EXPECT_EQ(readProfileTable(path, key ^ 0x1234u).count(), 0);
}

TEST(ProfileTable, TheShippedTableHoldsEverySourceLine)
{
    // Blank lines and lines starting with "#" in the source list are skipped and the rest trimmed;
    // the built table must hold exactly these, in order.
    QFile source((testpaths::sourceDir() + QStringLiteral("/resources/profiles/KTMTV.profiles")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QStringList expected;
    for (const QString& l : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty() && !l.startsWith(QLatin1Char('#')))
            expected << l.trimmed();
    const AlbumProfiles t = readProfileTable((testpaths::programDir() + QStringLiteral("/KTMTV.ktm")), common::ProfileScrambleKey());
    // Requiring at least 10 rows keeps an empty table from matching an empty source list.
    ASSERT_GE(t.count(), 10);
    EXPECT_EQ(t.current, expected);
    for (const QString& l : t.current) {
        const auto p = parseAlbumProfileLine(l);
        ASSERT_TRUE(p) << l.toStdString();
        EXPECT_FALSE(p->extension.isEmpty());
    }
}

TEST(AlbumProfileLine, FieldsAndRefusedLines)
{
    const auto p = parseAlbumProfileLine(QStringLiteral("DVD||ndvd&mpg@720*480&mpeg2video&29.97&ac3+720*480&mpeg2video&29.97&ac3|mp2"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->caption, QStringLiteral("DVD"));
    EXPECT_EQ(p->forceFormat, QStringLiteral("ndvd"));
    EXPECT_EQ(p->extension, QStringLiteral("mpg"));
    EXPECT_EQ(p->frameSize, QStringLiteral("720*480"));
    EXPECT_EQ(p->videoEncoder, QStringLiteral("mpeg2video"));
    EXPECT_EQ(p->frameRate, QStringLiteral("29.97"));
    EXPECT_EQ(p->audioEncoder, QStringLiteral("ac3"));
    // The part after "+" is split on "&" into four lists, whose alternatives are joined by "|".
    EXPECT_EQ(p->choiceLists.size(), 4);

    // Both an empty force format and an empty size are accepted; the size then stays empty.
    const auto automatic = parseAlbumProfileLine(QStringLiteral("A||&avi@&xvid&25&mp3+a&b&c&d"));
    ASSERT_TRUE(automatic);
    EXPECT_TRUE(automatic->frameSize.isEmpty());
    EXPECT_TRUE(automatic->forceFormat.isEmpty());

    // Refused lines are: empty, no "||", an empty caption, no "&" after the force format, a size
    // using "x", a rate of 0, three choice lists, no "+" part, and an empty extension.
    for (const char* bad : {"", "no bars", "||mp4&mp4@1*1&h264&25&aac+a&b&c&d", "T||mp4mp4@1*1&h264&25&aac+a&b&c&d",
                            "T||mp4&mp4@1x1&h264&25&aac+a&b&c&d", "T||mp4&mp4@1*1&h264&0&aac+a&b&c&d",
                            "T||mp4&mp4@1*1&h264&25&aac+a&b&c", "T||mp4&mp4@1*1&h264&25&aac",
                            "T||mp4&@1*1&h264&25&aac+a&b&c&d"})
        EXPECT_FALSE(parseAlbumProfileLine(QString::fromUtf8(bad))) << bad;
}

TEST(AlbumProfileLine, ShownTitleFollowsTheChosenValues)
{
    const QString shipped = QStringLiteral("MP4 高清视频 (H.264, 1280×720)||mp4&mp4@1280*720&h264&25&aac+640*480|1280*720&h264|mpeg4&25|30&aac|mp3");
    // Builds a line that differs from the shipped one only in the chosen block between "@" and
    // "+".
    const auto chosen = [&](const char* selected) {
        return QStringLiteral("MP4 高清视频 (H.264, 1280×720)||mp4&mp4@") + QString::fromUtf8(selected) +
               QStringLiteral("+640*480|1280*720&h264|mpeg4&25|30&aac|mp3");
    };
    // When the chosen block equals the shipped one, ignoring case and "25.0" against "25", the
    // title is unchanged. Otherwise the bracket is rebuilt from the encoder and size, with rate
    // and audio added only when they differ from the shipped line. For example, 30 and mp3 against
    // 25 and aac add "30 fps, MP3", and an empty size shows the automatic label.
    const struct {
        QString line;
        QString shown;
    } cases[] = {
        {shipped, QStringLiteral("MP4 高清视频 (H.264, 1280×720)")},
        {chosen("1280*720&H264&25.0&AAC"), QStringLiteral("MP4 高清视频 (H.264, 1280×720)")},
        {chosen("640*480&mpeg4&25&aac"), QStringLiteral("MP4 高清视频 (MPEG-4, 640×480)")},
        {chosen("640*480&mpeg4&30&mp3"), QStringLiteral("MP4 高清视频 (MPEG-4, 640×480, 30 fps, MP3)")},
        {chosen("&h264&25&aac"), QStringLiteral("MP4 高清视频 (H.264, 自动)")},
        // A caption of its own stays.
        {QStringLiteral("我的 MP4||mp4&mp4@640*480&h264&25&aac+a&b&c&d"), QStringLiteral("我的 MP4")},
        {QStringLiteral("Broken||mp4"), QStringLiteral("Broken")},
    };
    // The shipped line is the reference each case is compared against.
    for (const auto& c : cases)
        EXPECT_EQ(profileShownTitle(c.line, shipped, QStringLiteral("自动")), c.shown) << c.line.toStdString();
    // A shipped caption without a bracket gets one.
    EXPECT_EQ(profileShownTitle(QStringLiteral("Plain||mp4&mp4@640*480&h264&25&aac+a&b&c&d"),
                                QStringLiteral("Plain||mp4&mp4@1280*720&h264&25&aac+a&b&c&d"), QStringLiteral("自动")),
              QStringLiteral("Plain (H.264, 640×480)"));
}

TEST(AlbumProfileLine, ComboCaption)
{
    // The labels come in order: resolution, video encoder, frame rate, audio encoder, then the
    // automatic text.
    const ProfileCaptionLabels labels{QStringLiteral("Resolution"), QStringLiteral("Video Encoder"),
                                      QStringLiteral("Frame Rate"), QStringLiteral("Audio Encoder"),
                                      QStringLiteral("自动")};
    // The caption is followed by a "\n\r - " line with size, video encoder and rate, then a second
    // one with the audio encoder, all using the raw field values.
    EXPECT_EQ(profileComboCaption(QStringLiteral("MP4||mp4&mp4@1280*720&h264&25&aac+a&b&c&d"), labels),
              QStringLiteral("MP4\n\r - Resolution: 1280*720 , Video Encoder: h264 , Frame Rate: 25\n\r - Audio Encoder: aac"));
    // An empty size is shown as the automatic label.
    EXPECT_EQ(profileComboCaption(QStringLiteral("Auto||mp4&mp4@&h264&25&aac+a&b&c&d"), labels),
              QStringLiteral("Auto\n\r - Resolution: 自动 , Video Encoder: h264 , Frame Rate: 25\n\r - Audio Encoder: aac"));
}

}  // namespace

// Every shipped album profile makes a real video: a short album through the making run with
// each line of the shipped table, read the way the program reads it, then probed.

#include "album/making/MakingRun.h"
#include "album/render/settings/AlbumProfileLine.h"
#include "album/render/settings/ProfileTable.h"
#include "common/ProfileScramble.h"
#include "tests/album/making/MakingTestSupport.h"
#include "tests/support/EventWait.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <cmath>
#include <optional>
#include "tests/support/TestPaths.h"

using namespace album;
using namespace album::making;

namespace {

using namespace making_test;

// Runs each line of the shipped profile table through a short two-picture album with a 4 s song,
// then checks the output with ffprobe. The table is read from the program directory with the
// scramble key, as the program reads it. Small lookup tables map each profile's format, encoders
// and rate to the names ffprobe reports. probe collects stream details and counts video packets,
// so the frame count and length can be compared with the run's own figures. A still taken in the
// first picture's display time must look red. A separate test checks that an H.263 profile keeps
// its frame size for small pictures, and profileName gives each line a readable test name.
QStringList shippedProfiles()
{
    return readProfileTable((testpaths::programDir() + QStringLiteral("/")) + QLatin1String(kProfileTableFileName),
                            common::ProfileScrambleKey())
        .current;
}

// The names ffprobe reports for what a profile line names; a name not listed is reported as is.
QString probedFormat(const QString& forceFormat, const QString& extension)
{
    // Several disc formats all probe as "mpeg"; ipod probes as "mp4".
    static const QHash<QString, QString> names = {
        {"mp4", "mp4"},   {"mov", "mov"},  {"ipod", "mp4"},   {"3gp", "3gp"},    {"matroska", "matroska"},
        {"webm", "webm"}, {"asf", "asf"},  {"pdvd", "mpeg"},  {"ndvd", "mpeg"},  {"pvcd", "mpeg"},
        {"nvcd", "mpeg"}, {"svcd", "mpeg"}, {"avi", "avi"},   {"flv", "flv"},    {"mpeg", "mpeg"}};
    // The forced format wins over the extension; an unlisted key is returned lowercased as is, so
    // extension "MKV" with no forced format expects "mkv".
    const QString key = forceFormat.isEmpty() ? extension.toLower() : forceFormat.toLower();
    return names.value(key, key);
}

QString probedVideoCodec(const QString& encoder)
{
    // Encoder names to ffprobe codec names, e.g. libxvid to mpeg4; an unlisted encoder is expected
    // under its own lowercased name.
    static const QHash<QString, QString> names = {{"h264", "h264"}, {"libx264", "h264"}, {"xvid", "mpeg4"},
                                                  {"libxvid", "mpeg4"}, {"flv", "flv1"}, {"libvpx", "vp8"}};
    return names.value(encoder.toLower(), encoder.toLower());
}

QString probedAudioCodec(const QString& encoder)
{
    static const QHash<QString, QString> names = {{"mp3", "mp3"}, {"libmp3lame", "mp3"}, {"libvorbis", "vorbis"}};
    return names.value(encoder.toLower(), encoder.toLower());
}

// 29.97 and 23.976 are the NTSC rates.
QString probedRate(const QString& rate)
{
    if (rate == QLatin1String("29.97"))
        return QStringLiteral("30000/1001");
    if (rate == QLatin1String("23.976"))
        return QStringLiteral("24000/1001");
    // Any other rate becomes an integer fraction in r_frame_rate's form, e.g. "25" to "25/1".
    return rate + QStringLiteral("/1");
}

double rateValue(const QString& fraction)
{
    const QStringList p = fraction.split(QLatin1Char('/'));
    // "30000/1001" gives 29.97; text without exactly one slash, or a zero or non-numeric
    // denominator, gives 0.
    return p.size() == 2 && p[1].toDouble() > 0 ? p[0].toDouble() / p[1].toDouble() : 0;
}

// Every field stays zero or empty when ffprobe fails or the stream is absent.
struct StreamProbe {
    QString formatName;
    QString videoCodec, audioCodec;
    int width = 0, height = 0;
    QString frameRate;  // r_frame_rate
    int frames = 0;     // video packets
    double videoDuration = 0;  // from the first frame's start to the last one's end
    bool hasAudio = false;
    int audioRate = 0, audioChannels = 0, audioBitrate = 0;
};

StreamProbe probe(const QString& file)
{
    QByteArray json;
    StreamProbe r;
    // On a failed first ffprobe the empty probe comes back; runTool has already recorded the
    // failure.
    if (!runTool("ffprobe", {"-v", "error", "-show_format", "-show_streams", "-of", "json", file}, &json))
        return r;
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    r.formatName = o.value("format").toObject().value("format_name").toString();
    // With several streams of one type, the last one listed overwrites the earlier ones.
    for (const QJsonValue& v : o.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("codec_type").toString() == "video") {
            r.videoCodec = s.value("codec_name").toString();
            r.width = s.value("width").toInt();
            r.height = s.value("height").toInt();
            r.frameRate = s.value("r_frame_rate").toString();
        } else if (s.value("codec_type").toString() == "audio") {
            r.hasAudio = true;
            r.audioCodec = s.value("codec_name").toString();
            // sample_rate and bit_rate arrive as JSON strings, hence toString before toInt; a
            // missing bit_rate reads as 0.
            r.audioRate = s.value("sample_rate").toString().toInt();
            r.audioBitrate = s.value("bit_rate").toString().toInt();
            r.audioChannels = s.value("channels").toInt();
        }
    }
    // Frames and length from the video packets themselves: not every container stores a
    // stream duration, and a program stream only estimates one.
    QByteArray packets;
    if (!runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                             "packet=pts_time,dts_time,duration_time", "-of", "csv=p=0", file},
                 &packets))
        return r;
    double first = -1;
    for (const QByteArray& l : packets.split('\n')) {
        const QList<QByteArray> f = l.trimmed().split(',');
        // Each csv line is pts,dts,duration; blank lines and lines with an empty first field are
        // not counted as frames.
        if (f.size() < 3 || f[0].isEmpty())
            continue;
        ++r.frames;
        // A program stream leaves some presentation times out ("N/A"), the last ones too: the
        // decoding time stands in there, at most the reordering's frame early.
        bool known = false, decoded = false;
        const double pts = f[0].toDouble(&known);
        const double dts = f[1].toDouble(&decoded);
        if (known)
            first = first < 0 ? pts : std::min(first, pts);
        if (known || decoded)
            r.videoDuration = std::max(r.videoDuration, (known ? pts : dts) + f[2].toDouble());
    }
    // With no known presentation time, first stays -1 and nothing is subtracted.
    r.videoDuration -= std::max(0.0, first);
    return r;
}

bool near(QColor a, QColor b)
{
    // This file's colour checks all use a tolerance of 60 per channel.
    return making_test::near(a, b, 60);
}

class ShippedProfile : public ::testing::TestWithParam<QString>, protected AlbumFolder {
protected:
    // A test whose temporary folder could not be made stops before building anything.
    void SetUp() override { ASSERT_TRUE(isValid()); }
};

TEST(ShippedProfiles, TheTableIsThere)
{
    EXPECT_GE(shippedProfiles().size(), 1);
}

TEST_P(ShippedProfile, MakesAPlayableVideo)
{
    const QString line = GetParam();
    SCOPED_TRACE(line.toStdString());
    const std::optional<AlbumProfileLine> profile = parseAlbumProfileLine(line);
    ASSERT_TRUE(profile);

    // Pictures of the profile's frame size (a frame larger than the pictures would be made at
    // the pictures' size); small ones for the automatic size.
    const QSize profileSize(profile->frameSize.section(QLatin1Char('*'), 0, 0).toInt(),
                            profile->frameSize.section(QLatin1Char('*'), 1, 1).toInt());
    // A frame size like "640*480" gives 640x480 pictures; an empty one leaves the automatic size
    // to pictures of 320x240.
    const QSize pictureSize = profile->frameSize.isEmpty() ? QSize(320, 240) : profileSize;
    MakingJob j;
    j.profileLine = line;
    j.outputFile = path(QStringLiteral("album.") + profile->extension);
    j.screen = QSize(1920, 1080);
    j.outputMode = ModeEndWithPictures;
    j.pictureDelayTime = 1.0 * S;
    j.transitionDelayTime = 0.2 * S;
    j.lrcStyle = defaultLrcStyle();
    j.kscStyle = defaultKscStyle();
    j.pictures << picture("red.png", Qt::red, pictureSize) << picture("blue.png", Qt::blue, pictureSize);
    j.music << song("song.wav", 4);

    MakingRun run;
    const MakingPrepared prepared = run.prepare(j);
    ASSERT_TRUE(prepared.ok) << prepared.message.toStdString();
    std::optional<MakingOutcome> outcome;
    QObject::connect(&run, &MakingRun::finished, [&](const MakingOutcome& o) { outcome = o; });
    ASSERT_TRUE(run.start());
    // Waits for the finished signal; the outcome is only read once it has a value.
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->succeeded) << outcome->message.toStdString() << "\n"
                                    << run.figures().outputOptions.toStdString();

    const StreamProbe p = probe(j.outputFile);
    const QString options = run.figures().outputOptions;
    // ffprobe's format_name can be a comma list such as "mov,mp4,m4a,3gp,3g2,mj2", so the expected
    // name need only be one of its entries.
    EXPECT_TRUE(p.formatName.split(QLatin1Char(',')).contains(probedFormat(profile->forceFormat, profile->extension)))
        << p.formatName.toStdString() << " / " << options.toStdString();
    EXPECT_EQ(p.videoCodec, probedVideoCodec(profile->videoEncoder)) << options.toStdString();
    EXPECT_EQ(QSize(p.width, p.height), pictureSize) << options.toStdString();
    EXPECT_EQ(p.frameRate, probedRate(profile->frameRate)) << options.toStdString();
    ASSERT_TRUE(p.hasAudio) << options.toStdString();
    EXPECT_EQ(p.audioCodec, probedAudioCodec(profile->audioEncoder)) << options.toStdString();
    // A disc's sound is what its players take.
    const QString disc = profile->forceFormat.toLower();
    // DVD profiles must come out at 48000 Hz, VCD profiles at 44100 Hz and 224 kb/s.
    if (disc == QLatin1String("pdvd") || disc == QLatin1String("ndvd")) {
        EXPECT_EQ(p.audioRate, 48000);
    }
    if (disc == QLatin1String("pvcd") || disc == QLatin1String("nvcd")) {
        EXPECT_EQ(p.audioRate, 44100);
        EXPECT_EQ(p.audioBitrate, 224000);
    }

    // The album's frames: each picture's transition and display, to the end of the last one.
    const MakingFigures& f = run.figures();
    const double rate = rateValue(probedRate(profile->frameRate));
    // Example: a timeLength of 2.4e6 us at "25/1" expects 60 frames and 2.4 s, allowing 2 packets
    // and 2/25 s plus 1e-6 of slack.
    const double frames = std::round(f.timeLength / 1e6 * rate);
    EXPECT_NEAR(p.frames, frames, 2) << options.toStdString();
    EXPECT_NEAR(p.videoDuration, frames / rate, 2.0 / rate + 1e-6) << options.toStdString();

    // The first picture really shows in its display time.
    const QString still = path("frame.png");
    // Halfway through the first display, after its transition: with 0.2 s and 1 s in the figures
    // that is 0.7 s, passed to -ss as "0.700".
    const double shown = (f.transitionDelayTime + f.pictureDelayTime / 2) / 1e6;
    ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-y", "-i", j.outputFile, "-ss", QString::number(shown, 'f', 3),
                                   "-frames:v", "1", "-f", "image2", still}));
    // Converted to RGB32 so the sampled pixels are opaque RGB whatever format the still was
    // decoded to.
    const QColor seen = middle(QImage(still).convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(near(seen, Qt::red)) << seen.name().toStdString();
}

// H.263 takes only its standard sizes: small pictures are fitted into the profile's frame
// rather than setting a frame size the encoder refuses.
TEST(ShippedProfiles, SmallPicturesKeepTheSizeOfAnH263Profile)
{
    AlbumFolder dir;
    QString line;
    // The last table line whose video encoder is h263 is the one tested.
    for (const QString& l : shippedProfiles())
        if (parseAlbumProfileLine(l)->videoEncoder.toLower() == QLatin1String("h263"))
            line = l;
    if (line.isEmpty())
        GTEST_SKIP() << "no H.263 profile shipped";
    const AlbumProfileLine profile = *parseAlbumProfileLine(line);
    MakingJob j;
    j.profileLine = line;
    j.outputFile = dir.path(QStringLiteral("small.") + profile.extension);
    j.screen = QSize(1920, 1080);
    // A single 90x70 picture, well below the frame size an H.263 profile names.
    j.outputMode = ModeNoChoice;
    j.pictureDelayTime = 0.5 * S;
    j.transitionDelayTime = 0.1 * S;
    j.lrcStyle = defaultLrcStyle();
    j.kscStyle = defaultKscStyle();
    j.pictures << dir.picture("small.png", Qt::green, QSize(90, 70));
    MakingRun run;
    const MakingPrepared prepared = run.prepare(j);
    ASSERT_TRUE(prepared.ok) << prepared.message.toStdString();
    std::optional<MakingOutcome> outcome;
    QObject::connect(&run, &MakingRun::finished, [&](const MakingOutcome& o) { outcome = o; });
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->succeeded) << outcome->message.toStdString();
    const StreamProbe p = probe(j.outputFile);
    // The probed size is written as "width*height" to compare with the profile's frame-size text
    // as it stands.
    EXPECT_EQ(QString("%1*%2").arg(p.width).arg(p.height), profile.frameSize);
}

std::string profileName(const ::testing::TestParamInfo<QString>& info)
{
    // Index 3 with mp4, libx264 and aac gives "p3_mp4_libx264_aac"; only ASCII letters and digits
    // are kept, as gtest names need, and an unparsable line is just "p3".
    std::string name = std::string("p").append(std::to_string(info.index));
    const std::optional<AlbumProfileLine> p = parseAlbumProfileLine(info.param);
    if (p)
        for (const QString& part : {p->extension, p->videoEncoder, p->audioEncoder}) {
            name += '_';
            for (const QChar c : part)
                if (c.isLetterOrNumber() && c.unicode() < 128)
                    name += char(c.unicode());
        }
    return name;
}

}  // namespace

// One MakesAPlayableVideo instance per table line; an empty table makes none, which
// TheTableIsThere catches.
INSTANTIATE_TEST_SUITE_P(Table, ShippedProfile, ::testing::ValuesIn(shippedProfiles()), profileName);

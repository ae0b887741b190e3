// DVD structure, the input text and real conversions of titles, against a disc authored with
// dvdauthor (as a VIDEO_TS folder and as an ISO image).

#include "DvdFixture.h"
#include "MediaTestSupport.h"
#include "SoftTelecine.h"

#include "platform/avs/SubtitleClip.h"
#include "platform/dvd/DiscCheck.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/dvd/DvdInput.h"
#include "platform/dvd/DvdInputText.h"
#include "platform/dvd/DvdTitleStream.h"
#include "platform/dvd/check/IfoChecks.h"
#include "platform/media/input/Decoder.h"
#include "platform/media/input/SourceSubtitles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace dvd;
namespace fs = std::filesystem;

namespace {

#define REQUIRE_DISC() \
    if (dvdfixture::folder().empty()) GTEST_FAIL() << dvdfixture::error()

std::string copyDisc(const std::string& name)
{
    const fs::path to = fs::path(dvdfixture::scratch()) / name;
    fs::remove_all(to);
    fs::copy(dvdfixture::folder(), to, fs::copy_options::recursive);
    return to.string();
}

// Frequency of the first channel from its zero crossings.
double toneOf(const QString& file)
{
    media::Decoder d;
    d.setDesiredChannels(1);
    d.setDesiredSampleRate(48000);
    if (!d.loadFile(file))
        return 0;
    std::vector<int16_t> s(48000 * 10);
    int n = 0, got = 0;
    while (n < int(s.size()) && (got = d.readAudio(s.data() + n, int(s.size()) - n)) > 0)
        n += got;
    // Skip the first and last tenth: codec start-up and fade.
    const int from = n / 10, to = n - n / 10;
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0))
            ++crossings;
    return to > from ? crossings / 2.0 / ((to - from) / 48000.0) : 0;
}

}  // namespace

TEST(DvdStreamTypes, NamesByCode)
{
    const std::pair<int, const char*> cases[] = {{1, "MPEG-1"}, {2, "MPEG-2"}, {3, "MPA"}, {4, "AC3"},
                                                 {5, "DTS"},    {6, "LPCM"},   {7, "SUB"}, {0, "Unknown"},
                                                 {8, "Unknown"}};
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(streamTypeName(code), name) << code;
}

// Containers keep the bibliographic three-letter codes where they differ from the others.
TEST(DvdLanguages, ContainersGetTheThreeLetterCode)
{
    const std::pair<const char*, const char*> cases[] = {{"en", "eng"}, {"fr", "fre"}, {"de", "ger"}, {"zh", "chi"},
                                                         {"nl", "dut"}, {"ja", "jpn"}, {"iw", "heb"}, {"", ""},
                                                         {"qq", ""},    {"eng", ""}};
    for (const auto& [disc, container] : cases)
        EXPECT_EQ(containerLanguage(disc), container) << disc;
}

TEST(DvdInputText, ReadsBackWhatItWritesAndRefusesBadNumbers)
{
    DvdInputSpec s;
    s.path = "/media/a|b,c/VIDEO_TS/";   // "|" and "," in the path
    s.title = 2;
    s.fromChapter = 3;
    s.toChapter = 6;
    s.audioId = 129;
    s.subtitleId = 32;
    s.deinterlace = true;
    const std::string text = formatDvdInput(s);
    EXPECT_EQ(text, "opendvd:/media/a|b,c/VIDEO_TS/|Title=2,FromChapter=3,ToChapter=6,AudioID=129,SubtitleID=32,"
                    "AudioChannels=2,Deinterlace=1,DisableVideo=0");
    DvdInputSpec r;
    std::string error;
    ASSERT_TRUE(parseDvdInput(text, r, error)) << error;
    EXPECT_EQ(r.path, s.path);
    EXPECT_EQ(r.title, 2);
    EXPECT_EQ(r.fromChapter, 3);
    EXPECT_EQ(r.toChapter, 6);
    EXPECT_EQ(r.audioId, 129);
    EXPECT_EQ(r.subtitleId, 32);
    EXPECT_TRUE(r.deinterlace);
    EXPECT_EQ(r.subtitleHandOver, 0);
    // The text a painter opens the title with names its hand-over; the rest stays.
    const std::string handed = withSubtitleHandOver(text, 7);
    EXPECT_EQ(handed, text + ",SubtitleHandOver=7");
    ASSERT_TRUE(parseDvdInput(handed, r, error)) << error;
    EXPECT_EQ(r.subtitleHandOver, 7);
    EXPECT_EQ(r.path, s.path);
    EXPECT_EQ(withSubtitleHandOver("/not/a/title.vob", 7), "/not/a/title.vob");

    const char* bad[] = {
        "opendvd:/d|Title=1,FromChapter=1,ToChapter=1,SubtitleHandOver=0",
        "opendvd:/d|Title=0,FromChapter=1,ToChapter=1",            // title 0
        "opendvd:/d|Title=100,FromChapter=1,ToChapter=1",          // beyond 99
        "opendvd:/d|Title=1,FromChapter=3,ToChapter=2",            // backwards
        "opendvd:/d|Title=1,FromChapter=1,ToChapter=1,AudioID=256",
        "opendvd:/d|Title=1,FromChapter=1,ToChapter=1,AudioID=-1",
        "opendvd:/d|Title=1,FromChapter=1,ToChapter=1,AudioID=12x",
        "opendvd:/d|Title=1,FromChapter=1,ToChapter=1,AudioID=99999999999999999999",
        "opendvd:/d|Title=1,FromChapter=1,ToChapter=1,Deinterlace=2",
        "opendvd:/d|Title=1,FromChapter=1,ToChapter=1,Title=2",    // repeated
        "opendvd:/d|Title=1,FromChapter=1,ToChapter=1,Volume=3",   // unknown
        "opendvd:/d|Title=1,FromChapter=1",                        // no end chapter
        "opendvd:|Title=1,FromChapter=1,ToChapter=1",              // no path
        "opendvd:/d",                                              // no title
        "/d|Title=1,FromChapter=1,ToChapter=1",                    // no scheme
    };
    for (const char* t : bad) {
        error.clear();
        EXPECT_FALSE(parseDvdInput(t, r, error)) << t;
        EXPECT_FALSE(error.empty()) << t;
    }
}

class DvdSources : public ::testing::TestWithParam<bool> {   // true: ISO image
protected:
    std::string disc() const { return GetParam() ? dvdfixture::iso() : dvdfixture::folder(); }
};

TEST_P(DvdSources, TitlesChaptersAndStreamsAsAuthored)
{
    REQUIRE_DISC();
    DvdDisc d;
    ASSERT_TRUE(d.open(disc())) << d.error();
    ASSERT_EQ(d.titleCount(), 2);

    struct Expected {
        double length;
        std::vector<double> chapters;
        std::vector<std::tuple<int, uint32_t, int, std::string>> audios;   // type, id, channels, language
    };
    const Expected expected[] = {
        {dvdfixture::kTitle1Seconds, {1.0, 1.0, 1.0}, {{kAc3, 0x80, 2, "en"}, {kMpa, 0xC0, 2, "de"}}},
        {dvdfixture::kTitle2Seconds, {2.0}, {{kAc3, 0x80, dvdfixture::kTitle2Channels, "en"}}},   // its own title set
    };
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        TitleInfo info;
        ASSERT_TRUE(d.title(t, info)) << d.error();
        const Expected& e = expected[t];
        EXPECT_TRUE(info.valid);
        EXPECT_NEAR(info.length, e.length, 0.041);
        ASSERT_EQ(info.chapterCount, int(e.chapters.size()));
        for (size_t c = 0; c < e.chapters.size(); ++c)
            EXPECT_NEAR(info.chapters[c], e.chapters[c], 0.041) << c;
        EXPECT_EQ(info.video.type, kMpeg2);
        EXPECT_EQ(info.video.width, 352);
        EXPECT_EQ(info.video.height, 288);
        EXPECT_FALSE(info.video.ntsc);
        EXPECT_FALSE(info.video.wide);
        ASSERT_EQ(info.audioCount, int(e.audios.size()));
        for (size_t a = 0; a < e.audios.size(); ++a) {
            EXPECT_EQ(info.audios[a].type, std::get<0>(e.audios[a])) << a;
            EXPECT_EQ(info.audios[a].id, std::get<1>(e.audios[a])) << a;
            EXPECT_EQ(info.audios[a].channels, std::get<2>(e.audios[a])) << a;
            EXPECT_EQ(info.audios[a].language, std::get<3>(e.audios[a])) << a;
        }
        ASSERT_EQ(info.subtitleCount, t == 0 ? 1 : 0);
        if (t == 0) {
            EXPECT_EQ(info.subtitles[0].id, 0x20u);
            EXPECT_EQ(info.subtitles[0].language, "en");
        }
    }
    TitleInfo none;
    EXPECT_FALSE(d.title(2, none));
    EXPECT_FALSE(d.error().empty());
}

TEST_P(DvdSources, ProbeGivesTheChosenAudioAndTheExactLength)
{
    REQUIRE_DISC();
    registerDvdInput();
    DvdInputSpec s;
    s.path = disc();
    s.title = 1;
    s.fromChapter = 2;
    s.toChapter = 3;
    s.audioId = 0xC0;
    media::Decoder d;
    ASSERT_TRUE(d.loadFile(QString::fromStdString(formatDvdInput(s)))) << d.lastErrMsg().toStdString();
    const media::FileStreamInfo info = d.fileStreamInfo();
    EXPECT_EQ(info.duration, 2000000);
    EXPECT_EQ(info.videoStreamCount, 1);
    ASSERT_EQ(info.audioStreamCount, 1);
    EXPECT_EQ(info.streams[info.firstAudioStream].codecName, "mp2");
    EXPECT_EQ(info.streams[info.firstVideoStream].width, 352);
    EXPECT_GT(info.fileSize, 0);
}

INSTANTIATE_TEST_SUITE_P(FolderAndIso, DvdSources, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Iso" : "Folder"; });

class DvdConversion : public media::test::EncoderTest {};

TEST_F(DvdConversion, TitleChapterRangeAndSecondAudioConvert)
{
    REQUIRE_DISC();
    registerDvdInput();
    struct Case {
        const char* name;
        int title, from, to, audioId;
        double seconds;
        int tone;
        bool deinterlace;
        const char* inputOptions = "";
    };
    const Case cases[] = {
        {"whole title 2", 2, 1, 2, 0x80, dvdfixture::kTitle2Seconds, dvdfixture::kToneTitle2, true},
        {"chapters 2-3, second audio", 1, 2, 3, 0xC0, 2.0, dvdfixture::kTone2, true},
        {"whole title 1, first audio", 1, 1, 4, 0x80, dvdfixture::kTitle1Seconds, dvdfixture::kTone1, false},
        {"title 1 from 1.2 s", 1, 1, 4, 0x80, dvdfixture::kTitle1Seconds - 1.2, dvdfixture::kTone1, false,
         "-ss 00:00:01.200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DvdInputSpec s;
        s.path = dvdfixture::iso();
        s.title = c.title;
        s.fromChapter = c.from;
        s.toChapter = c.to;
        s.audioId = c.audioId;
        s.deinterlace = c.deinterlace;
        media::TFFEncoder enc;
        media::TInputOptions in;
        in.Options = c.inputOptions;
        const int t = enc.AddTask(QString::fromStdString(formatDvdInput(s)), in);
        ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
        if (!*c.inputOptions)
            EXPECT_EQ(enc.InputDuration(t, 0), int64_t(c.seconds * 1000000));
        const QString out = path(QString::fromUtf8(c.name).replace(' ', '_').replace(',', '_') + ".mkv");
        media::TOutputOptions o;
        o.Options = "-c:v mpeg4 -c:a pcm_s16le -ar 48000";
        ASSERT_GE(enc.SetOutput(t, out, o), 0) << enc.LastErrMsg().toStdString();
        terminates_.clear();
        ASSERT_TRUE(runToEnd(enc));
        ASSERT_FALSE(terminates_.empty());
        EXPECT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();
        const media::test::Probed p = media::test::probe(out);
        ASSERT_TRUE(p.ok);
        // The title's MPEG-2 stream says how its colours are read; the output says the same.
        ASSERT_NE(p.first("video"), nullptr);
        EXPECT_EQ(p.first("video")->primaries, "bt470bg");
        EXPECT_EQ(p.first("video")->transfer, "bt470bg");
        EXPECT_EQ(p.first("video")->matrix, "bt470bg");
        EXPECT_NEAR(p.duration, c.seconds, 0.041);
        ASSERT_NE(p.first("video"), nullptr);
        EXPECT_EQ(p.first("video")->width, 352);
        // The text's channel count (title 2 is 5.1 on the disc).
        ASSERT_NE(p.first("audio"), nullptr);
        EXPECT_EQ(p.first("audio")->channels, s.audioChannels);
        EXPECT_NEAR(toneOf(out), c.tone, c.tone * 0.05);
    }
}

namespace {

// Pictures of a file's video (0 without one), counted by the ffprobe tool.
int pictureCount(const QString& file)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                        "stream=nb_read_frames", "-of", "csv=p=0", file});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().trimmed().toInt();
}

// Where the first silence of 50 ms or more inside the first sound begins, in seconds; -1 for none.
double silenceAt(const QString& file)
{
    media::Decoder d;
    d.setDesiredChannels(1);
    d.setDesiredSampleRate(48000);
    if (!d.loadFile(file))
        return -1;
    std::vector<int16_t> s(48000 * 10);
    int n = 0, got = 0;
    while (n < int(s.size()) && (got = d.readAudio(s.data() + n, int(s.size()) - n)) > 0)
        n += got;
    constexpr int kRun = 2400, kFloor = 300;
    int quiet = 0;
    for (int i = 2400; i < n - 4800; ++i) {
        quiet = std::abs(s[i]) < kFloor ? quiet + 1 : 0;
        if (quiet == kRun)
            return (i - kRun + 1) / 48000.0;
    }
    return -1;
}

// The chaptered disc's subtitle at a time it shows: its yellow part yellow, its centre white.
void expectSubtitleColours(const QImage& picture)
{
    ASSERT_FALSE(picture.isNull());
    const int* box = dvdfixture::kSubtitleBox;
    const int* centre = dvdfixture::kSubtitleCentre;
    const QColor yellow = picture.pixelColor(box[0] + (centre[0] - box[0]) / 2, box[1] + box[3] / 2);
    EXPECT_GT(yellow.red(), 180);
    EXPECT_GT(yellow.green(), 180);
    EXPECT_LT(yellow.blue(), 120);
    const QColor white = picture.pixelColor(centre[0] + centre[2] / 2, centre[1] + centre[3] / 2);
    EXPECT_GT(white.red(), 215);
    EXPECT_GT(white.green(), 215);
    EXPECT_GT(white.blue(), 215);
}

}  // namespace

class ChapteredTitle : public media::test::EncoderTest, public ::testing::WithParamInterface<bool> {};  // true: ISO

// A title authored the common way: each sound line is written with the disc's language (as
// containers keep it) and the title the disc gives it; each chapter alone has its sound to its
// end, at its place, in every output format; the subtitle is drawn in the title's colours, in
// the output and by the painter a preview draws with.
TEST_P(ChapteredTitle, KeepsTheDiscsLanguagesEachChaptersSoundAndTheSubtitlesColours)
{
    const dvdfixture::ChapteredDisc& disc = dvdfixture::chapteredDisc();
    if (disc.folder.empty())
        GTEST_FAIL() << disc.error;
    registerDvdInput();
    constexpr const char* kVideo = "-c:v mpeg4 -q:v 3 -c:a aac -ar 48000";
    constexpr const char* kSound = "-vn -c:a aac -ar 48000";
    constexpr int kEn = dvdfixture::kTone1, kFr = dvdfixture::kToneFrench;
    const double silence = dvdfixture::kChapteredSilence[0];
    struct Case {
        const char* name;
        int from, to, audioId, subtitleId;
        const char* options;
        const char* extension;
        bool picture;
        double seconds;
        int tone;
        const char* language;
        const char* title;
        double silenceAt;   // -1: none in the range
    };
    const Case cases[] = {
        {"en", 1, 3, 0x80, 0, kVideo, "mp4", true, 8.0, kEn, "eng", "", silence},
        {"fr", 1, 3, 0x81, 0, kVideo, "mkv", true, 8.0, kFr, "fre", "Director's comments", -1},
        {"chapter 1 with the subtitle", 1, 1, 0x80, 0x20, kVideo, "mp4", true, 3.0, kEn, "eng", "", -1},
        {"chapter 2", 2, 2, 0x80, 0, kVideo, "mp4", true, 3.0, kEn, "eng", "", silence - 3.0},
        {"chapter 2 to sound alone", 2, 2, 0x80, 0, kSound, "m4a", false, 3.0, kEn, "eng", "", silence - 3.0},
        {"chapter 2 fr to Matroska", 2, 2, 0x81, 0, kVideo, "mkv", true, 3.0, kFr, "fre", "Director's comments", -1},
        {"chapter 3", 3, 3, 0x80, 0, kVideo, "mp4", true, 2.0, kEn, "eng", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DvdInputSpec s;
        s.path = GetParam() ? disc.iso : disc.folder;
        s.fromChapter = c.from;
        s.toChapter = c.to;
        s.audioId = c.audioId;
        s.subtitleId = c.subtitleId;
        const QString out = path(QString::fromUtf8(c.name).replace(' ', '_') + "." + c.extension);
        ASSERT_NO_FATAL_FAILURE(convertWhole(QString::fromStdString(formatDvdInput(s)), "", out, c.options));

        const media::test::Probed p = media::test::probe(out);
        ASSERT_TRUE(p.ok);
        const media::test::ProbedStream* audio = p.first("audio");
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->language, c.language);
        EXPECT_EQ(audio->title, c.title);
        const std::vector<media::test::HeardTrack> heard = media::test::heardTracks(out);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_NEAR(heard[0].hz, c.tone, c.tone * 0.05);
        // The sound lasts the picture (one frame of 25 fps either way), and the range's length.
        const double pictureSeconds = pictureCount(out) / 25.0;
        EXPECT_NEAR(pictureSeconds, c.picture ? c.seconds : 0, 0.041);
        EXPECT_NEAR(heard[0].seconds, c.seconds, 0.041) << pictureSeconds << " s of picture";
        if (c.silenceAt >= 0)
            EXPECT_NEAR(silenceAt(out), c.silenceAt, 0.05);
        if (c.subtitleId == 0)
            continue;
        // The subtitle at 2 s, burnt into the output...
        expectSubtitleColours(media::test::decodedPicture(out, 50));
        // ...and drawn by a preview's painter from what the title's reader hands over.
        media::SourceSubtitleHandOver handOver = media::newSourceSubtitles();
        avs::SubtitlePainter painter(std::vector{handOver.track});
        media::InputRequest request;
        request.url = withSubtitleHandOver(formatDvdInput(s), handOver.key);
        std::string error;
        auto source = openDvdSource(request, error);
        ASSERT_TRUE(source) << error;
        const media::StreamFacts* video = source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
        ASSERT_NE(video, nullptr);
        ASSERT_EQ(source->selectStreams(video->index, -1), 0);
        media::MediaFrame f;
        while (source->read(f) == 0) {
        }
        QImage shown(video->width, video->height, QImage::Format_RGB32);
        shown.fill(Qt::black);
        painter.paint(shown, 2000);
        expectSubtitleColours(shown);
    }
}

INSTANTIATE_TEST_SUITE_P(FolderAndIso, ChapteredTitle, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Iso" : "Folder"; });

// Mean brightness (0-255) of a box of picture n of a file, through the ffmpeg tool.
double boxBrightness(const QString& file, int n, const int box[4])
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", file, "-vf",
                       QStringLiteral("select=eq(n\\,%1),crop=%2:%3:%4:%5").arg(n).arg(box[2]).arg(box[3]).arg(box[0]).arg(box[1]),
                       "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    p.waitForFinished(60000);
    const QByteArray gray = p.readAllStandardOutput();
    double sum = 0;
    for (char c : gray)
        sum += static_cast<unsigned char>(c);
    return gray.isEmpty() ? -1 : sum / gray.size();
}

TEST_F(DvdConversion, TheChosenSubtitleIsBurntInOnlyWhileItShows)
{
    REQUIRE_DISC();
    registerDvdInput();
    // From 1.2 s on, the box shows until 1.3 s into the output: pictures 5 and 30, not 35.
    struct Case {
        int subtitleId;
        const char* input;
        std::vector<std::pair<int, bool>> pictures;   // picture, box shown
    };
    const Case cases[] = {
        {0x20, "", {{5, false}, {25, true}, {50, true}, {70, false}}},
        {0, "", {{5, false}, {25, false}, {50, false}, {70, false}}},
        {0x20, "-ss 00:00:01.200", {{5, true}, {30, true}, {35, false}}},
    };
    for (const Case& c : cases) {
        const int subtitleId = c.subtitleId;
        SCOPED_TRACE(std::to_string(subtitleId) + c.input);
        DvdInputSpec s;
        s.path = dvdfixture::folder();
        s.toChapter = 4;
        s.audioId = 0x80;
        s.subtitleId = subtitleId;
        const QString out = path(QStringLiteral("sub%1_%2.mkv").arg(subtitleId).arg(&c - cases));
        ASSERT_NO_FATAL_FAILURE(convertWhole(QString::fromStdString(formatDvdInput(s)), c.input, out, "-c:v ffv1 -an"));
        // The white box shows from 0.5 s to 2.5 s of the title.
        for (const auto& [n, shown] : c.pictures) {
            const double y = boxBrightness(out, n, dvdfixture::kSubtitleBox);
            if (shown)
                EXPECT_GT(y, 225) << n;
            else
                EXPECT_LT(y, 200) << n;
        }
    }
}

TEST_F(DvdConversion, DamagedIfoTruncatedIsoAndScrambledSectorsAreRefusedClearly)
{
    REQUIRE_DISC();
    registerDvdInput();
    const std::string text1 = "|Title=1,FromChapter=1,ToChapter=4,AudioID=128";

    // Title set information and its backup overwritten.
    const std::string damaged = copyDisc("damaged");
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        QFile f(QString::fromStdString(damaged + "/VIDEO_TS/" + name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(int(f.size()), '\xA5'));
    }
    DvdDisc d;
    EXPECT_FALSE(d.open(damaged));
    EXPECT_NE(d.error().find("damaged"), std::string::npos) << d.error();
    media::Decoder dec;
    EXPECT_FALSE(dec.loadFile(QString::fromStdString("opendvd:" + damaged + text1)));
    EXPECT_TRUE(dec.lastErrMsg().contains("damaged")) << dec.lastErrMsg().toStdString();

    // Everything gone: no DVD at all.
    const std::string empty = dvdfixture::scratch() + "/nothing";
    fs::create_directories(empty);
    EXPECT_FALSE(d.open(empty));
    EXPECT_FALSE(d.error().empty());

    // An ISO image cut short: whatever lies beyond the cut is refused or fails its run with
    // a message, never reported finished.
    const std::string cut = dvdfixture::scratch() + "/cut.iso";
    fs::copy_file(dvdfixture::iso(), cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, fs::file_size(cut) / 2);
    int affected = 0;
    for (const char* title : {"|Title=1,FromChapter=1,ToChapter=4,AudioID=128",
                              "|Title=2,FromChapter=1,ToChapter=2,AudioID=128"}) {
        SCOPED_TRACE(title);
        media::TFFEncoder enc;
        const int t = enc.AddTask(QString::fromStdString("opendvd:" + cut + title), media::TInputOptions{});
        if (t < 0) {
            EXPECT_FALSE(enc.LastErrMsg().isEmpty());
            ++affected;
            continue;
        }
        media::TOutputOptions o;
        o.Options = "-c:v mpeg4 -c:a pcm_s16le";
        ASSERT_GE(enc.SetOutput(t, path("cut.mkv"), o), 0) << enc.LastErrMsg().toStdString();
        terminates_.clear();
        ASSERT_TRUE(runToEnd(enc));
        ASSERT_FALSE(terminates_.empty());
        EXPECT_FALSE(terminates_[0].Finished);
        EXPECT_TRUE(terminates_[0].ExceptionMsg.contains("cannot be read")) << terminates_[0].ExceptionMsg.toStdString();
        ++affected;
    }
    EXPECT_EQ(affected, 2);

    // A scrambled picture sector: the libdvdcss message.
    const std::string scrambled = copyDisc("scrambled");
    {
        QFile f(QString::fromStdString(scrambled + "/VIDEO_TS/VTS_01_1.VOB"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray all = f.readAll();
        int marked = 0;
        for (int s = 0; s + 2048 <= all.size(); s += 2048) {
            auto* p = reinterpret_cast<uint8_t*>(all.data() + s);
            if (p[0x11] == 0xE0 && (p[0x14] & 0xC0) == 0x80) {
                p[0x14] |= 0x10;
                ++marked;
            }
        }
        ASSERT_GT(marked, 0);
        f.seek(0);
        f.write(all);
    }
    media::TFFEncoder enc;
    EXPECT_LT(enc.AddTask(QString::fromStdString("opendvd:" + scrambled + text1), media::TInputOptions{}), 0);
    EXPECT_TRUE(enc.LastErrMsg().contains("libdvdcss")) << enc.LastErrMsg().toStdString();
}

// A disc the disc library crashes on is refused as damaged wherever it comes in: as a folder, as
// an ISO image, and as a title a conversion opens after the disc was read soundly (it changed
// since). Our own checks name the file they found wrong before the library read it.
TEST(DvdDamagedTables, DiscsTheLibraryCrashesOnAreRefusedAsDamaged)
{
    REQUIRE_DISC();
    registerDvdInput();
    const std::string text1 = "|Title=1,FromChapter=1,ToChapter=4,AudioID=128";
    const auto refused = [](const std::string& error) {
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
        EXPECT_NE(error.find(".IFO: "), std::string::npos) << error;
    };
    std::string vmg;
    for (const dvdfixture::DamagedDisc& disc : dvdfixture::damagedDiscs()) {
        if (!disc.crashesLibrary)
            continue;
        SCOPED_TRACE(disc.name);
        DvdDisc d;
        EXPECT_FALSE(d.open(disc.folder));
        refused(d.error());
        media::Decoder dec;
        EXPECT_FALSE(dec.loadFile(QString::fromStdString("opendvd:" + disc.folder + text1)));
        refused(dec.lastErrMsg().toStdString());
        if (disc.name == "title set says VMG")
            vmg = disc.folder;
    }
    ASSERT_FALSE(vmg.empty());

    const std::string iso = dvdfixture::scratch() + "/vmg.iso";
    QProcess make;
    // A UDF image: the DVD-Video layout of the image maker reads the tables and refuses them.
    make.start("genisoimage", {"-quiet", "-udf", "-o", QString::fromStdString(iso), QString::fromStdString(vmg)});
    ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0);
    DvdDisc d;
    EXPECT_FALSE(d.open(iso));
    refused(d.error());

    const std::string changed = copyDisc("changed");
    ASSERT_TRUE(d.open(changed)) << d.error();
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"})
        fs::copy_file(vmg + "/VIDEO_TS/" + name, changed + "/VIDEO_TS/" + name, fs::copy_options::overwrite_existing);
    media::TFFEncoder enc;
    EXPECT_LT(enc.AddTask(QString::fromStdString("opendvd:" + changed + text1), media::TInputOptions{}), 0);
    refused(enc.LastErrMsg().toStdString());
}

// Our own checks refuse what no sound disc has and leave to the library what it can do
// without: a table the programs do not read that starts past the file is skipped by the
// library, one that claims a size past the file would make it allocate that size.
TEST(DvdTableChecks, RefuseWhatCannotBeRightAndLeaveWhatTheLibraryDoesWithout)
{
    REQUIRE_DISC();
    const auto bytes = [](const char* name) {
        QFile f(QString::fromStdString(dvdfixture::folder() + "/VIDEO_TS/" + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray manager = bytes("VIDEO_TS.IFO"), titleSet = bytes("VTS_01_0.IFO");
    ASSERT_GE(titleSet.size(), 4 * 2048);
    const auto put32 = [](QByteArray& b, int at, quint32 v) {
        for (int i = 3; i >= 0; --i, v >>= 8)
            b[at + i] = char(v & 0xFF);
    };
    const auto sector = [](const QByteArray& b, int at) {
        const auto* u = reinterpret_cast<const uchar*>(b.constData()) + at;
        return int(quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3]) * 2048;
    };
    struct Case {
        const char* name;
        InfoFile kind;
        std::function<void(QByteArray&)> change;
        const char* fault;   // empty: sound
    };
    const std::vector<Case> cases = {
        {"the disc's title table as authored", InfoFile::Manager, [](QByteArray&) {}, ""},
        {"a title set as authored", InfoFile::TitleSet, [](QByteArray&) {}, ""},
        {"a title set that says VMG", InfoFile::TitleSet, [](QByteArray& b) { b[10] = 'M', b[11] = 'G'; },
         "it is not a title set's information"},
        {"the title table as a title set", InfoFile::TitleSet, [&](QByteArray& b) { b = manager; },
         "it is not a title set's information"},
        {"cut inside its header", InfoFile::TitleSet, [](QByteArray& b) { b.truncate(100); },
         "it is shorter than its header"},
        {"time maps past the end of the file", InfoFile::TitleSet,
         [&](QByteArray& b) { put32(b, 0xD4, quint32(b.size() / 2048 + 10)); }, ""},
        {"time maps claiming a gigabyte", InfoFile::TitleSet,
         [&](QByteArray& b) { put32(b, sector(b, 0xD4) + 4, 0x40000000); },
         "a table reaches past the end of the file"},
        {"a chapter list past its table", InfoFile::TitleSet,
         [&](QByteArray& b) { put32(b, sector(b, 0xC8) + 8, 0x10000); }, "its chapter table points outside it"},
        {"no program chain table", InfoFile::TitleSet, [&](QByteArray& b) { put32(b, 0xCC, 0); },
         "it has no program chain table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray b = c.kind == InfoFile::Manager ? manager : titleSet;
        c.change(b);
        EXPECT_EQ(infoFileFault(c.kind, reinterpret_cast<const unsigned char*>(b.constData()), size_t(b.size())),
                  c.fault);
    }
}

// What the checker's process comes to decides: one that crashes refuses the disc, one that
// outlives its time is ended and refuses it, and without a checker no disc is opened.
TEST(DvdDamagedTables, ACheckerThatCrashesOrHangsRefusesTheDisc)
{
    REQUIRE_DISC();
    const std::string before = discChecker();
    struct Restore {
        std::string program;
        ~Restore() { setDiscChecker(program); }
    } restore{before};
    const auto script = [](const std::string& name, const char* body) {
        const std::string path = dvdfixture::scratch() + "/" + name;
        {
            std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        }
        fs::permissions(path, fs::perms::owner_all);
        return path;
    };
    ASSERT_EQ(checkDiscTables(dvdfixture::folder()).outcome, TableCheck::Sound);

    setDiscChecker(script("crashing-checker", "kill -SEGV $$"));
    TableCheck check = checkDiscTables(dvdfixture::folder());
    EXPECT_EQ(check.outcome, TableCheck::Damaged);
    EXPECT_EQ(check.why, "the disc library fails on its tables");

    setDiscChecker(script("hanging-checker", "exec sleep 60"));
    QElapsedTimer clock;
    clock.start();
    check = checkDiscTables(dvdfixture::folder(), nullptr, 300);
    EXPECT_EQ(check.outcome, TableCheck::Damaged);
    EXPECT_EQ(check.why, "reading its tables takes too long");
    EXPECT_LT(clock.elapsed(), 10000);
    // A cancel ends the check at once; a checker that is not there checks nothing: neither
    // opens the disc.
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(checkDiscTables(dvdfixture::folder(), &cancel).outcome, TableCheck::NotChecked);
    setDiscChecker(dvdfixture::scratch() + "/no-checker");
    DvdDisc d;
    EXPECT_FALSE(d.open(dvdfixture::folder()));
    EXPECT_NE(d.error().find("cannot be checked"), std::string::npos) << d.error();
}

namespace {

// The title's bytes as the demuxer reads them: where each read began and how much it got.
class WatchedStream final : public media::ByteStream {
public:
    struct Read {
        int64_t at, bytes;
    };
    WatchedStream(std::unique_ptr<media::ByteStream> inner, std::vector<Read>& reads)
        : inner_(std::move(inner)), reads_(reads)
    {
    }
    int read(uint8_t* buf, int size) override
    {
        const int r = inner_->read(buf, size);
        if (r > 0) {
            reads_.push_back({position_, r});
            position_ += r;
        }
        return r;
    }
    int64_t seek(int64_t offset, int whence) override
    {
        const int64_t r = inner_->seek(offset, whence);
        if (r >= 0 && (whence & ~AVSEEK_FORCE) != AVSEEK_SIZE)
            position_ = r;
        return r;
    }
    std::string error() const override { return inner_->error(); }

private:
    std::unique_ptr<media::ByteStream> inner_;
    std::vector<Read>& reads_;
    int64_t position_ = 0;
};

// Mean brightness of the subtitle's box in a YUV picture.
double boxLuma(const AVFrame* f)
{
    const int* b = dvdfixture::kSubtitleBox;
    double sum = 0;
    for (int y = b[1]; y < b[1] + b[3]; ++y)
        for (int x = b[0]; x < b[0] + b[2]; ++x)
            sum += f->data[0][y * f->linesize[0] + x];
    return sum / (b[2] * b[3]);
}

}  // namespace

// The subtitle comes from the pictures' own reader: it shows at its times on one VOB and
// across a clock restart between two VOBs (far back, a little back) or a jump ahead inside one,
// and a late start lands at its place and reads the cells before it no more than the pictures
// alone do.
TEST(DvdSubtitleBurning, ShowsAtItsTimesAndALateStartSkipsTheCellsBeforeIt)
{
    if (dvdfixture::longFolder().empty())
        GTEST_FAIL() << dvdfixture::longError();
    registerDvdInput();
    constexpr double kLate = dvdfixture::kLongSeconds - 2.5;
    for (int title : {1, 2, 3, 4}) {
        int64_t total = 0;  // the whole title's bytes
        for (double start : {0.0, kLate}) {
            int64_t earlyBytes[2] = {0, 0};  // read before start - 6 s after opening, by subtitle off/on
            for (bool subtitle : {false, true}) {
                SCOPED_TRACE(QStringLiteral("title %1 from %2 s, subtitle %3")
                                 .arg(title)
                                 .arg(start)
                                 .arg(subtitle ? "on" : "off")
                                 .toStdString());
                std::vector<WatchedStream::Read> reads;
                int64_t size = 0;
                const TitleStreamTap tap = [&](std::unique_ptr<DvdTitleStream> stream) {
                    size = stream->size();
                    return std::make_unique<WatchedStream>(std::move(stream), reads);
                };
                DvdInputSpec s;
                s.path = dvdfixture::longFolder();
                s.title = title;
                s.toChapter = 99;
                s.audioId = 0x80;
                s.subtitleId = subtitle ? 0x20 : 0;
                media::InputRequest request;
                request.url = formatDvdInput(s);
                if (start > 0)
                    request.options.startUs = int64_t(start * 1e6);
                std::string error;
                auto source = openDvdSource(request, error, tap);
                if (start == 0)
                    total = size;
                ASSERT_TRUE(source) << error;
                const size_t opened = reads.size();
                const media::StreamFacts* video = source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
                ASSERT_NE(video, nullptr);
                ASSERT_EQ(source->selectStreams(video->index, -1), 0);
                int pictures = 0, boxed = 0, wrong = 0, backwards = 0;
                int64_t last = INT64_MIN;
                media::MediaFrame f;
                while (source->read(f) == 0) {
                    if (f.type != AVMEDIA_TYPE_VIDEO)
                        continue;
                    ++pictures;
                    backwards += f.frame->pts <= last;
                    last = f.frame->pts;
                    const double at = start + double(f.frame->pts) / 1e6;
                    bool due = false, near = false;
                    for (const auto& [from, until] : dvdfixture::kLongBoxes) {
                        due = due || (at >= from && at < until);
                        near = near || std::fabs(at - from) < 0.1 || std::fabs(at - until) < 0.1;
                    }
                    if (near)
                        continue;
                    const bool shown = boxLuma(f.frame.get()) > 225;
                    boxed += shown;
                    wrong += shown != (subtitle && due);
                }
                EXPECT_NEAR(pictures, (dvdfixture::kLongSeconds - start) * 25, 2);
                EXPECT_EQ(wrong, 0) << boxed << " pictures with the box";
                EXPECT_EQ(backwards, 0);
                if (subtitle) {
                    EXPECT_GE(boxed, start > 0 ? 15 : 35);
                }
                // Reads before start - 6 s of the title: a stream that begins at a later cell
                // has none of those bytes.
                const int64_t boundary = int64_t(double(total) * std::max(0.0, start - 6) / dvdfixture::kLongSeconds)
                                         - (total - size);
                for (size_t i = opened; i < reads.size(); ++i)
                    earlyBytes[subtitle] += reads[i].at < boundary ? reads[i].bytes : 0;
            }
            if (start > 0) {
                // Finding the place reads a little here and there; never the run of cells.
                EXPECT_LT(earlyBytes[1], total / 8) << title;
                EXPECT_LE(earlyBytes[1], earlyBytes[0] + 64 * 1024) << title;
            }
        }
    }
}

namespace {

// A title of the long disc to its end, with its first sound.
DvdInputSpec longTitle(int title)
{
    DvdInputSpec s;
    s.path = dvdfixture::longFolder();
    s.title = title;
    s.toChapter = 99;
    s.audioId = 0x80;
    return s;
}

}  // namespace

// With a painter holding the title's track, the subtitle is handed over instead of burnt in:
// timed on the title's own time line whatever the start, across a clock restart between VOBs.
TEST(DvdSubtitleBurning, AHeldTrackGetsTheSubtitleOnTheTitlesTimeLineAndNothingIsBurnt)
{
    if (dvdfixture::longFolder().empty())
        GTEST_FAIL() << dvdfixture::longError();
    registerDvdInput();
    DvdInputSpec s = longTitle(2);
    s.subtitleId = 0x20;
    int64_t lateBoxMs[2] = {-1, -1};
    int key = 0;
    for (double start : {0.0, dvdfixture::kLongSeconds - 2.5}) {
        SCOPED_TRACE(start);
        media::SourceSubtitleHandOver handOver = media::newSourceSubtitles();
        std::shared_ptr<media::SourceSubtitleTrack> track = handOver.track;
        key = handOver.key;
        media::InputRequest request;
        request.url = withSubtitleHandOver(formatDvdInput(s), key);
        if (start > 0)
            request.options.startUs = int64_t(start * 1e6);
        std::string error;
        auto source = openDvdSource(request, error);
        ASSERT_TRUE(source) << error;
        const media::StreamFacts* video = source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
        ASSERT_NE(video, nullptr);
        ASSERT_EQ(source->selectStreams(video->index, -1), 0);
        int pictures = 0, boxed = 0;
        media::MediaFrame f;
        while (source->read(f) == 0) {
            if (f.type != AVMEDIA_TYPE_VIDEO)
                continue;
            ++pictures;
            boxed += boxLuma(f.frame.get()) > 225;
        }
        EXPECT_GT(pictures, 25);
        EXPECT_EQ(boxed, 0);
        int w = 0, h = 0;
        track->canvas(w, h);
        EXPECT_EQ(w, video->width);
        EXPECT_EQ(h, video->height);
        media::SourceSubtitleTrack::Packet p;
        const auto& [from, until] = dvdfixture::kLongBoxes[1];
        ASSERT_TRUE(track->at(int64_t((from + until) / 2 * 1000), p));
        EXPECT_NEAR(double(p.ms) / 1000, from, 0.5);
        EXPECT_FALSE(p.data.empty());
        lateBoxMs[start > 0] = p.ms;
        if (start == 0) {
            ASSERT_TRUE(track->at(int64_t((dvdfixture::kLongBoxes[0][0] + 0.5) * 1000), p));
            EXPECT_NEAR(double(p.ms) / 1000, dvdfixture::kLongBoxes[0][0], 0.5);
        }
    }
    EXPECT_NEAR(double(lateBoxMs[0]), double(lateBoxMs[1]), 50);
    // Nobody holds it any more: the next source burns it in again.
    EXPECT_EQ(media::heldSourceSubtitles(key), nullptr);
}

// A seek moves the open title on its own time line, from the disc already open: after a clock
// restart between VOBs or a jump inside one, ahead to the end and back to the start, also for
// a title opened late. What shows is what an open at the place shows.
TEST(DvdSeek, MovesTheOpenTitleOnItsTimeLine)
{
    if (dvdfixture::longFolder().empty())
        GTEST_FAIL() << dvdfixture::longError();
    registerDvdInput();
    struct Case {
        int title;
        double openedAt, ahead, back;   // the open's start; places on its time line
    };
    for (const Case& c : {Case{2, 0, 21.5, 1.2}, Case{4, 0, 21.5, 1.2}, Case{4, 10, 11.5, 2.0}}) {
        SCOPED_TRACE(QStringLiteral("title %1 opened at %2 s").arg(c.title).arg(c.openedAt).toStdString());
        DvdInputSpec s = longTitle(c.title);
        s.subtitleId = 0x20;
        media::InputRequest request;
        request.url = formatDvdInput(s);
        if (c.openedAt > 0)
            request.options.startUs = int64_t(c.openedAt * 1e6);
        std::string error;
        auto source = openDvdSource(request, error);
        ASSERT_TRUE(source) << error;
        const media::StreamFacts* video = source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
        const media::StreamFacts* audio = source->facts().defaultStream(AVMEDIA_TYPE_AUDIO);
        ASSERT_NE(video, nullptr);
        ASSERT_NE(audio, nullptr);
        ASSERT_EQ(source->selectStreams(video->index, audio->index), 0);
        // Reads pictures from a place until `until` on the time line (the end for 0): their
        // count, the first one's time, and pictures whose box shows when it should not or not
        // when it should.
        const auto readFrom = [&](double until, int& pictures, double& first, int& wrong, int& sounds) {
            pictures = wrong = sounds = 0;
            first = -1;
            double last = -1;
            media::MediaFrame f;
            while (source->read(f) == 0) {
                if (f.type == AVMEDIA_TYPE_AUDIO) {
                    ++sounds;
                    continue;
                }
                if (f.type != AVMEDIA_TYPE_VIDEO)
                    continue;
                const double at = double(f.frame->pts) / 1e6;
                EXPECT_GT(at, last);
                last = at;
                if (first < 0)
                    first = at;
                ++pictures;
                const double onTitle = c.openedAt + at;
                bool due = false, near = false;
                for (const auto& [from, to] : dvdfixture::kLongBoxes) {
                    due = due || (onTitle >= from && onTitle < to);
                    near = near || std::fabs(onTitle - from) < 0.1 || std::fabs(onTitle - to) < 0.1;
                }
                if (!near)
                    wrong += (boxLuma(f.frame.get()) > 225) != due;
                if (until > 0 && at >= until)
                    break;
            }
        };
        int pictures = 0, wrong = 0, sounds = 0;
        double first = 0;
        readFrom(c.openedAt + 0.4, pictures, first, wrong, sounds);
        EXPECT_NEAR(first, 0, 0.05);
        ASSERT_EQ(source->seek(int64_t(c.ahead * 1e6), false), 0);
        readFrom(0, pictures, first, wrong, sounds);
        EXPECT_NEAR(first, c.ahead, 0.05);
        EXPECT_NEAR(pictures, (dvdfixture::kLongSeconds - c.openedAt - c.ahead) * 25, 2);
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(sounds, 0);
        ASSERT_EQ(source->seek(int64_t(c.back * 1e6), false), 0);
        readFrom(c.back + 1.5, pictures, first, wrong, sounds);
        EXPECT_NEAR(first, c.back, 0.05);
        EXPECT_NEAR(pictures, 1.5 * 25, 2);
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(sounds, 0);
    }
}

// A newer place asked while the title reads on its way to an older one: the read gives up at
// once, and the move to the newer place shows what an open there shows.
TEST(DvdSeek, ANewerPlaceLeavesTheWayToTheOlderOne)
{
    if (dvdfixture::longFolder().empty())
        GTEST_FAIL() << dvdfixture::longError();
    registerDvdInput();
    const DvdInputSpec s = longTitle(2);
    media::InputRequest request;
    request.url = formatDvdInput(s);
    std::string error;
    auto source = openDvdSource(request, error);
    ASSERT_TRUE(source) << error;
    const media::StreamFacts* video = source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(source->selectStreams(video->index, -1), 0);
    ASSERT_EQ(source->seek(int64_t(21.5 * 1e6), false), 0);
    source->supersede();
    media::MediaFrame f;
    EXPECT_EQ(source->read(f), AVERROR(EAGAIN));
    ASSERT_EQ(source->seek(int64_t(1.2 * 1e6), false), 0);
    int r = 0;
    while ((r = source->read(f)) == 0 && f.type != AVMEDIA_TYPE_VIDEO) {
    }
    ASSERT_EQ(r, 0);
    EXPECT_NEAR(double(f.frame->pts) / 1e6, 1.2, 0.05);
}

TEST(DvdSeek, APlacePastTheLastPictureGetsItOnlyForAViewer)
{
    // Title 1's last picture shows from 2.96 s to its end at 3 s. A viewer's source gives it,
    // at its own time, for a start or an exact place inside that time or at the end; a
    // conversion's gets no picture there.
    REQUIRE_DISC();
    registerDvdInput();
    for (const bool viewer : {true, false}) {
        for (const int64_t openedAt : {int64_t(0), int64_t(2980000)}) {
            SCOPED_TRACE(std::string(viewer ? "viewer" : "conversion") + " opened at " + std::to_string(openedAt));
            DvdInputSpec s;
            s.path = dvdfixture::folder();
            s.title = 1;
            s.toChapter = 99;
            s.audioId = 0x80;
            s.deinterlace = true;
            media::InputRequest request;
            request.url = formatDvdInput(s);
            request.lastPictureStays = viewer;
            if (openedAt > 0)
                request.options.startUs = openedAt;
            std::string error;
            auto source = openDvdSource(request, error);
            ASSERT_TRUE(source) << error;
            const media::StreamFacts* video = source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
            const media::StreamFacts* audio = source->facts().defaultStream(AVMEDIA_TYPE_AUDIO);
            ASSERT_TRUE(video && audio);
            ASSERT_EQ(source->selectStreams(video->index, audio->index), 0);
            // The pictures read to the end: time on the title's time line and the sum of the
            // picture's luma.
            const auto pictures = [&] {
                std::vector<std::pair<int64_t, int64_t>> all;
                media::MediaFrame f;
                while (source->read(f) == 0) {
                    if (f.type != AVMEDIA_TYPE_VIDEO)
                        continue;
                    int64_t sum = 0;
                    for (int y = 0; y < f.frame->height; ++y)
                        for (int x = 0; x < f.frame->width; ++x)
                            sum += f.frame->data[0][y * f.frame->linesize[0] + x];
                    all.emplace_back(f.frame->pts + openedAt, sum);
                }
                return all;
            };
            const auto opened = pictures();
            ASSERT_EQ(source->seek(2960000 - openedAt, false), 0);
            const auto last = pictures();
            ASSERT_EQ(last.size(), 1u);
            EXPECT_EQ(last[0].first, 2960000);
            const auto none = decltype(last){};
            if (openedAt > 0)
                EXPECT_EQ(opened, viewer ? last : none);
            for (const int64_t at : {int64_t(2999000), int64_t(3000000)}) {
                SCOPED_TRACE(at);
                ASSERT_EQ(source->seek(at - openedAt, false), 0);
                EXPECT_EQ(pictures(), viewer ? last : none);
            }
            // A key-frame place shows what it finds, for a viewer too.
            ASSERT_EQ(source->seek(3000000 - openedAt, true), 0);
            EXPECT_EQ(pictures(), none);
        }
    }
}

namespace {

// A soft-telecined film of 10 s, as a file and as the one title of a disc, made once.
struct SoftFilm {
    QString file, disc;
    std::string error;
    QTemporaryDir dir;
};
constexpr double kSoftFilmSeconds = 10;

const SoftFilm& softFilm()
{
    static SoftFilm f = [] {
        SoftFilm s;
        s.file = softtelecine::makeFilm(s.dir.path(), kSoftFilmSeconds, s.error);
        if (!s.file.isEmpty())
            s.disc = softtelecine::makeDisc(s.dir.path(), s.file, s.error);
        return s;
    }();
    return f;
}

struct FilmCase {
    const char* name;
    bool title;          // the disc's title, else the file itself
    const char* options;
    double rate;         // the output's
};

void PrintTo(const FilmCase& c, std::ostream* os) { *os << c.name; }

class SoftTelecinedFilm : public media::test::EncoderTest, public ::testing::WithParamInterface<FilmCase> {};

}  // namespace

// Every film picture is kept, and the pictures shown twice to fill the faster rate are spread
// as evenly as the rates allow, whether the film comes from the disc or from its file.
TEST_P(SoftTelecinedFilm, KeepsEveryPictureAndSpreadsTheDoubledOnes)
{
    const SoftFilm& film = softFilm();
    if (film.disc.isEmpty())
        GTEST_FAIL() << film.error;
    registerDvdInput();
    const FilmCase& c = GetParam();
    DvdInputSpec s;
    s.path = film.disc.toStdString();
    s.audioId = 0x80;
    s.deinterlace = true;
    const QString input = c.title ? QString::fromStdString(formatDvdInput(s)) : film.file;
    const QString out = path("film.mp4");
    ASSERT_NO_FATAL_FAILURE(convertWhole(input, "", out, c.options));
    std::string error;
    const std::vector<int> shown = softtelecine::shownNumbers(out, error);
    ASSERT_FALSE(shown.empty()) << error;
    const int pictures = softtelecine::filmPictures(kSoftFilmSeconds);
    const softtelecine::FilmKept kept = softtelecine::filmKept(shown, pictures);
    EXPECT_EQ(kept.lost, 0);
    EXPECT_EQ(kept.backwards, 0);
    EXPECT_NEAR(kept.frames, kSoftFilmSeconds * c.rate, 3) << "the sound starts a little before the pictures";
    EXPECT_EQ(kept.doubled, kept.frames - pictures);
    // One picture in c.rate / (c.rate - film rate) frames is shown twice: never two much closer.
    const int spread = int(c.rate / (c.rate - softtelecine::kFilmRate));
    EXPECT_GE(kept.closestDoubles, spread - 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, SoftTelecinedFilm,
    ::testing::Values(FilmCase{"TitleTo25", true, "-f mp4 -c:v libx264 -preset ultrafast -r 25 -c:a aac", 25},
                      FilmCase{"FileTo25", false, "-f mp4 -c:v libx264 -preset ultrafast -r 25 -c:a aac", 25},
                      FilmCase{"TitleTo2997", true,
                               "-f mp4 -c:v libx264 -preset ultrafast -r 30000/1001 -c:a aac", 30000.0 / 1001},
                      FilmCase{"FileAtItsOwnRate", false, "-f mp4 -c:v libx264 -preset ultrafast -c:a aac",
                               30000.0 / 1001}),
    [](const auto& info) { return std::string(info.param.name); });

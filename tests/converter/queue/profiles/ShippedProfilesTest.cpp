// Every shipped profile converts a short made-up clip, and the output is what the profile
// says: container, codecs, frame size, sample rate and channels.

#include "common/ProfileScramble.h"
#include "converter/queue/options/OptionStrings.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/sources/SourceProbe.h"
#include "platform/media/conversion/Encoder.h"
#include "tests/converter/queue/profiles/ProfileConversion.h"
#include "tests/support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
}

using namespace converter;

namespace {

const QString kDataFile = (testpaths::programDir() + QStringLiteral("/KTVCD_CHS.ktd"));
const QString kSourceFile =
    (testpaths::sourceDir() + QStringLiteral("/resources/profiles/KTVCD_CHS.profiles"));

struct ShippedProfile {
    int category = 0;
    int row = 0;
    QString line;
};

std::vector<ShippedProfile> LoadShippedProfiles() {
    std::vector<ShippedProfile> out;
    ProfileCatalog catalog;
    catalog.GetProfileItems(kDataFile, common::ProfileScrambleKey(), 0, 0);
    for (int c = 0; c < catalog.table().columnCount(); ++c)
        for (int r = 0; r < catalog.table().rowCount(c); ++r)
            out.push_back({c, r, catalog.table().cell(c, r)});
    return out;
}

void PrintTo(const ShippedProfile& p, std::ostream* os) { *os << ProfileLineTitle(p.line).toStdString(); }

// The profile lines of the readable source, title onward.
QStringList SourceProfileLines() {
    QFile f(kSourceFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString l = raw.trimmed();
        if (l.isEmpty() || l.startsWith(QLatin1Char('#')) || l.startsWith(QLatin1Char('[')) ||
            l.startsWith(QLatin1String("ii=")))
            continue;
        lines.append(l);
    }
    return lines;
}

TEST(ShippedProfileData, HoldsEveryProfileOfTheSourceReadableWithTheFixedKey) {
    ASSERT_TRUE(QFileInfo::exists(kDataFile)) << "build quorvid_profile_data first";
    QStringList expected = SourceProfileLines();
    ASSERT_FALSE(expected.isEmpty());
    QStringList loaded;
    for (const ShippedProfile& p : LoadShippedProfiles())
        loaded.append(p.line.section(QStringLiteral("||"), 2));
    EXPECT_EQ(loaded, expected);
}

// Every encoder a profile names or offers exists in the FFmpeg build the program runs on.
TEST(ShippedProfileData, EveryEncoderExists) {
    for (const ShippedProfile& p : LoadShippedProfiles()) {
        const QString lists = p.line.section(QLatin1Char('+'), 1);
        const QStringList choices = lists.split(QLatin1Char('&'));
        ASSERT_EQ(choices.size(), 8) << p.line.toStdString();
        const TOutputProfileOptions o = ParseProfileString(p.line);
        QStringList video = choices[1].split(QLatin1Char('|'), Qt::SkipEmptyParts);
        QStringList audio = choices[5].split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (!o.V_Encoder.isEmpty()) video.append(o.V_Encoder);
        if (!o.A_Encoder.isEmpty()) audio.append(o.A_Encoder);
        for (const QString& v : video) {
            const std::string name = VideoEncoderFor(v).toStdString();
            EXPECT_NE(avcodec_find_encoder_by_name(name.c_str()), nullptr)
                << v.toStdString() << " in " << p.line.toStdString();
        }
        for (const QString& a : audio) {
            const std::string name = AudioEncoderFor(a).toStdString();
            EXPECT_NE(avcodec_find_encoder_by_name(name.c_str()), nullptr)
                << a.toStdString() << " in " << p.line.toStdString();
        }
        const std::string fmt = MuxerFor(o).toStdString();
        if (!fmt.empty()) {
            EXPECT_NE(av_guess_format(fmt.c_str(), nullptr, nullptr), nullptr)
                << fmt << " in " << p.line.toStdString();
        }
        // What the option builder forces for the container must agree with the profile.
        const QString why = ContainerConflict(o);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString() << " in " << p.line.toStdString();
    }
}

class ShippedProfileConversion : public ::testing::TestWithParam<ShippedProfile> {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        clip_ = dir_->filePath("clip.mkv");
        ASSERT_EQ(MakeTestClip(clip_), QString());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static QTemporaryDir* dir_;
    static QString clip_;
};
QTemporaryDir* ShippedProfileConversion::dir_ = nullptr;
QString ShippedProfileConversion::clip_;

void ConvertAndCheck(const ShippedProfile& p, const QString& clip, const QTemporaryDir& dir,
                     bool withDiscTarget) {
    const TOutputProfileOptions o = ParseProfileString(p.line);
    const QString output = dir.filePath(QStringLiteral("out_%1_%2_%3")
                                            .arg(p.category)
                                            .arg(p.row)
                                            .arg(withDiscTarget ? "target" : "plain")) +
                           GetProfileExt(o);
    const QString error = ConvertForProfile(clip, output, o, withDiscTarget);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString() << "\n  options: "
                                 << SweepOptions(o, withDiscTarget).toStdString();

    const ProbedOutput got = ProbeOutput(output);
    ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
    const ExpectedOutput want = ExpectedFor(o, 320, 240, 2);
    EXPECT_TRUE(got.formatName.split(QLatin1Char(',')).contains(want.formatToken))
        << got.formatName.toStdString() << " for " << want.formatToken.toStdString();
    EXPECT_EQ(got.hasVideo, !want.videoCodec.isEmpty());
    if (!want.videoCodec.isEmpty()) {
        EXPECT_EQ(got.videoCodec, want.videoCodec);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
    }
    ASSERT_TRUE(got.hasAudio);
    EXPECT_EQ(got.audioCodec, want.audioCodec);
    EXPECT_EQ(got.sampleRate, want.sampleRate);
    EXPECT_EQ(got.channels, want.channels);
    EXPECT_NEAR(got.durationSeconds, 2.0, 0.5);
}

TEST_P(ShippedProfileConversion, OutputIsWhatTheProfileSays) {
    ConvertAndCheck(GetParam(), clip_, *dir_, false);
}

// The figures of a disc standard that the profile line itself does not give.
struct DiscStandard {
    int64_t maxBitRate = 0;
    int64_t bufferSize = 0;
};

DiscStandard DiscStandardOf(const QString& key) {
    if (key.endsWith(QLatin1String("svcd"))) return {2516000, 1835008};
    if (key.endsWith(QLatin1String("vcd"))) return {1150000, 327680};
    return {9000000, 1835008};
}

// The option string the converter writes for the task into the folder, and the file it names.
QString BuiltOptions(TOutFileSet& task, const QString& folder, QString& outputFile) {
    OutputOptionContext context;
    context.outputFolder = folder + QLatin1Char('/');
    context.aacEncoderName = QStringLiteral("aac");
    media::TOutputOptions options;
    SetOutputOptions(options, task, context);
    outputFile = options.FileName;
    return QString::fromStdString(options.Options);
}

// The options the converter itself builds for the profile, for a stereo source of that size
// and rate (320x240 at 25 fps unless told) in the given video norm (0 Original, 1 PAL, 2 NTSC).
QString ConverterOptions(const ShippedProfile& p, const QString& clip, int norm, const QString& folder,
                         QString& outputFile, int width = 320, int height = 240, double frameRate = 25) {
    TOutFileSet task;
    task.FileName = clip;
    task.ProfileStr = p.line;
    task.IFP_VideoWidth = width;
    task.IFP_VideoHeight = height;
    task.IFP_VideoFrameRate = frameRate;
    task.IFP_InputChannels = 2;
    task.IFP_FirstVideoStreamIndex = 0;
    task.grpNormItemIndex = norm;
    task.OutputFileName =
        QStringLiteral("disc_%1_%2_%3").arg(p.category).arg(p.row).arg(norm) + GetProfileExt(task.ProfileStr.options());
    return BuiltOptions(task, folder, outputFile);
}

// Every disc profile with the option string the converter writes (bit rates before the
// target, sizes and rates after it): the output has the profile's codecs, size, frame rate
// and bit rates, and the disc standard's video buffer model.
class ShippedDiscProfile : public ShippedProfileConversion {};

// The disc profiles once more with the "-target" their format key adds.
TEST_P(ShippedDiscProfile, ConvertsWithTheirTarget) { ConvertAndCheck(GetParam(), clip_, *dir_, true); }

TEST_P(ShippedDiscProfile, ConvertsWithTheOptionsTheConverterBuilds) {
    const ShippedProfile& p = GetParam();
    const TOutputProfileOptions o = ParseProfileString(p.line);
    const QString key = o.FileFormats.toLower();
    const bool followsNorm = key == QLatin1String("vcd") || key == QLatin1String("svcd") || key == QLatin1String("dvd");
    const bool vcd = key.endsWith(QLatin1String("vcd")) && key != QLatin1String("svcd");
    for (int norm : followsNorm ? std::vector<int>{0, 2} : std::vector<int>{0}) {
        QString output;
        const QString options = ConverterOptions(p, clip_, norm, dir_->path(), output);
        SCOPED_TRACE("norm " + std::to_string(norm) + ", options: " + options.toStdString());
        ASSERT_TRUE(options.contains(QLatin1String("-target ")));
        const QString error = ConvertWithEngine(clip_, output, options);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        const ProbedOutput got = ProbeOutput(output);
        ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
        const ExpectedOutput want = ExpectedFor(o, 320, 240, 2);
        // A VCD or DVD that follows the norm takes the chosen NTSC's shape and rate; an SVCD
        // keeps its profile's.
        const bool ntscShape = norm == 2 && key != QLatin1String("svcd");
        EXPECT_EQ(got.formatName, QStringLiteral("mpeg"));
        EXPECT_EQ(got.videoCodec, want.videoCodec);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, ntscShape ? want.height * 480 / 576 : want.height);
        EXPECT_NEAR(got.frameRate, ntscShape ? 30000.0 / 1001 : o.V_FrameRate.toDouble(), 0.01);
        if (vcd) {
            EXPECT_EQ(got.videoBitRate, int64_t(o.V_BitRate) * 1000);  // constant rate, in the header
        } else {
            // The target's limits stand against the unqualified -maxrate/-bufsize of NTSC DVD,
            // as with the ffmpeg tool.
            const DiscStandard disc = DiscStandardOf(key);
            EXPECT_EQ(got.videoMaxBitRate, disc.maxBitRate);
            EXPECT_EQ(got.videoBufferSize, disc.bufferSize);
        }
        EXPECT_EQ(got.audioCodec, want.audioCodec);
        EXPECT_EQ(got.sampleRate, want.sampleRate);
        EXPECT_EQ(got.channels, want.channels);
        EXPECT_EQ(got.audioBitRate, qRound64(o.A_BitRate * 1000));
    }
}

// The shipped profile of that title.
ShippedProfile ShippedProfileTitled(const QString& title) {
    for (const ShippedProfile& p : LoadShippedProfiles())
        if (ProfileLineTitle(p.line) == title) return p;
    return {};
}

// The VCD and DVD that follow the video's norm take the source's, in shape and rate: NTSC from
// a 29.97 fps source, PAL from a 25 fps one. The source's facts are read from the file as when
// it is added to the list.
TEST(FollowNormDiscProfiles, TakeTheSourcesNorm) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* title;
        const char* rate;
        double fps;
        int width, height;
    };
    const Case cases[] = {
        {"VCD 光盘 (随视频制式)", "30000/1001", 30000.0 / 1001, 352, 240},
        {"VCD 光盘 (随视频制式)", "25", 25, 352, 288},
        {"DVD 光盘 (随视频制式)", "30000/1001", 30000.0 / 1001, 720, 480},
        {"DVD 光盘 (随视频制式)", "25", 25, 720, 576},
    };
    media::TFFEncoder probeEncoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " from " + c.rate);
        const QString clip = dir.filePath(QStringLiteral("source_%1.mkv").arg(c.fps, 0, 'f', 3));
        if (!QFileInfo::exists(clip)) {
            ASSERT_EQ(MakeWithTool({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=160x120:rate=%1").arg(c.rate),
                                    "-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", "0.5", "-ac", "2", "-c:v",
                                    "libx264", "-preset", "ultrafast", "-c:a", "aac"},
                                   clip),
                      QString());
        }
        const ShippedProfile p = ShippedProfileTitled(QString::fromUtf8(c.title));
        ASSERT_FALSE(p.line.isEmpty());
        ProbeContext context;
        context.profileLine = p.line;
        context.outputFolder = dir.path();
        ProbedSource probed = ProbeSource(clip, context, probeEncoder);
        ASSERT_EQ(probed.outcome, ProbedSource::Outcome::Ready) << probed.errorText.toStdString();
        TOutFileSet& task = *probed.rec.OutFileSet;
        task.OutputFileName = QStringLiteral("disc_%1x%2").arg(c.width).arg(c.height) + GetProfileExt(task.ProfileStr.options());
        QString output;
        const QString options = BuiltOptions(task, dir.path(), output);
        const QString error = ConvertWithEngine(clip, output, options);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString() << " with " << options.toStdString();
        const ProbedOutput got = ProbeOutput(output);
        ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.height, c.height);
        EXPECT_NEAR(got.frameRate, c.fps, 1e-6) << options.toStdString();
    }
}

// The Xvid profiles' AVI names its picture Xvid, as players that go by the FourCC look for it;
// the DivX profile's names it DivX.
TEST(AviProfiles, NameTheirPictureCoder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = dir.filePath(QStringLiteral("source.mkv"));
    ASSERT_EQ(MakeWithTool({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                            "sine=sample_rate=44100", "-t", "0.5", "-ac", "2", "-c:v", "mpeg4", "-c:a", "pcm_s16le"},
                           clip),
              QString());
    const std::pair<const char*, const char*> cases[] = {
        {"AVI 视频 (Xvid/MP3)", "XVID"},
        {"720P 高清 AVI (Xvid/MP3)", "XVID"},
        {"AVI 视频 (DivX/MP3)", "DIVX"},
    };
    for (const auto& [title, fourcc] : cases) {
        SCOPED_TRACE(title);
        const ShippedProfile p = ShippedProfileTitled(QString::fromUtf8(title));
        ASSERT_FALSE(p.line.isEmpty());
        QString output;
        const QString options = ConverterOptions(p, clip, 0, dir.path(), output, 160, 120);
        const QString error = ConvertWithEngine(clip, output, options);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString() << " with " << options.toStdString();
        const ProbedOutput got = ProbeOutput(output);
        ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
        EXPECT_EQ(got.videoTag.toUpper().toStdString(), fourcc) << options.toStdString();
    }
}

// The options the converter builds for a song (no picture) of the given channels.
QString SongOptions(const ShippedProfile& p, const QString& song, int channels, const QString& folder,
                    QString& outputFile) {
    TOutFileSet task;
    task.FileName = song;
    task.ProfileStr = p.line;
    task.IFP_InputChannels = uint8_t(channels);
    task.IFP_FirstVideoStreamIndex = -1;
    task.IFP_VideoFrameRate = 25;
    task.OutputFileName = QFileInfo(song).completeBaseName() + QStringLiteral("_out") +
                          GetProfileExt(task.ProfileStr.options());
    return BuiltOptions(task, folder, outputFile);
}

// What a song's first sound track decodes to: the index of its first sample above a quarter of
// full scale, counting every decoded sample from the first as a player plays them (-1: none),
// and its sample format and real depth.
struct DecodedSong {
    QString error;
    int64_t firstSound = -1;
    int sampleFormat = -1;
    int bitsPerSample = 0;
    int sampleRate = 0;
};

DecodedSong DecodeSong(const QString& path) {
    DecodedSong d;
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, path.toUtf8().constData(), nullptr, nullptr) < 0) return {"cannot open"};
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> closeFc(fc, [](AVFormatContext* f) {
        avformat_close_input(&f);
    });
    if (avformat_find_stream_info(fc, nullptr) < 0) return {"no stream info"};
    const int si = av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (si < 0) return {"no sound"};
    const AVCodecParameters* par = fc->streams[si]->codecpar;
    d.sampleFormat = par->format;
    d.bitsPerSample = par->bits_per_raw_sample;
    d.sampleRate = par->sample_rate;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> freeCtx(ctx, [](AVCodecContext* c) {
        avcodec_free_context(&c);
    });
    if (avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) return {"no decoder"};
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t seen = 0;
    auto scan = [&] {
        while (d.firstSound < 0 && avcodec_receive_frame(ctx, frame) >= 0) {
            const AVSampleFormat f = static_cast<AVSampleFormat>(frame->format);
            const bool planar = av_sample_fmt_is_planar(f);
            const int step = planar ? 1 : frame->ch_layout.nb_channels;
            for (int i = 0; i < frame->nb_samples && d.firstSound < 0; ++i) {
                const uint8_t* at = frame->extended_data[0] + size_t(i) * step * av_get_bytes_per_sample(f);
                double v = 0;
                switch (av_get_packed_sample_fmt(f)) {
                case AV_SAMPLE_FMT_S16: v = *reinterpret_cast<const int16_t*>(at) / 32768.0; break;
                case AV_SAMPLE_FMT_S32: v = *reinterpret_cast<const int32_t*>(at) / 2147483648.0; break;
                case AV_SAMPLE_FMT_FLT: v = *reinterpret_cast<const float*>(at); break;
                case AV_SAMPLE_FMT_DBL: v = *reinterpret_cast<const double*>(at); break;
                default: break;
                }
                if (std::abs(v) > 0.25) d.firstSound = seen + i;
            }
            seen += frame->nb_samples;
            av_frame_unref(frame);
        }
    };
    while (d.firstSound < 0 && av_read_frame(fc, pkt) >= 0) {
        if (pkt->stream_index == si && avcodec_send_packet(ctx, pkt) >= 0) scan();
        av_packet_unref(pkt);
    }
    avcodec_send_packet(ctx, nullptr);
    scan();
    av_packet_free(&pkt);
    av_frame_free(&frame);
    return d;
}

// Songs through the sound profiles keep what they are: a WMA song's first sound (its decoder
// starts late on the container's clock) is the output's first sound, into WMA too (whose
// encoder's first block never decodes), and a 24-bit FLAC stays 24-bit in the FLAC profile,
// while the WAV profile keeps its 16-bit PCM.
TEST(SongProfiles, ASongKeepsItsStartAndItsDepth) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QStringList make;  // the ffmpeg tool's options that make the song
        const char* profile;
        int bits;          // the output's depth; 0: not checked
        int sampleFormat;
    };
    const QStringList tone = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2,volume=4,adelay=500"};
    const Case cases[] = {
        {"song.wma", tone + QStringList{"-c:a", "wmav2", "-b:a", "128k"}, "WAV 无损音频 (PCM)", 0, AV_SAMPLE_FMT_S16},
        {"song.wma", tone + QStringList{"-c:a", "wmav2", "-b:a", "128k"}, "WMA 音频", 0, AV_SAMPLE_FMT_FLTP},
        {"deep.flac",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=96000:duration=1,volume=4", "-c:a", "flac",
          "-sample_fmt", "s32"},
         "FLAC 无损音频", 24, AV_SAMPLE_FMT_S32},
        {"deep.wav", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-c:a", "pcm_s24le"},
         "WAV 无损音频 (PCM)", 0, AV_SAMPLE_FMT_S16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString song = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_EQ(MakeWithTool(c.make, song), QString());
        const ShippedProfile p = ShippedProfileTitled(QString::fromUtf8(c.profile));
        ASSERT_FALSE(p.line.isEmpty());
        QString output;
        const QString options = SongOptions(p, song, 1, dir.path(), output);
        const QString error = ConvertWithEngine(song, output, options);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString() << " with " << options.toStdString();
        const DecodedSong in = DecodeSong(song), out = DecodeSong(output);
        ASSERT_TRUE(in.error.isEmpty() && out.error.isEmpty()) << out.error.toStdString();
        EXPECT_EQ(out.sampleFormat, c.sampleFormat);
        if (c.bits) {
            EXPECT_EQ(out.bitsPerSample, c.bits);
        }
        EXPECT_NEAR(double(out.firstSound), double(in.firstSound) * out.sampleRate / in.sampleRate, 64)
            << "source at " << in.firstSound;
    }
}

std::vector<ShippedProfile> ShippedDiscProfiles() {
    std::vector<ShippedProfile> out;
    for (const ShippedProfile& p : LoadShippedProfiles())
        if (!DiscTargetOptions(ParseProfileString(p.line)).isEmpty()) out.push_back(p);
    return out;
}

std::string CaseName(const ::testing::TestParamInfo<ShippedProfile>& info) {
    // Titles are Chinese; name the case by its place and format key.
    std::string key = ParseProfileString(info.param.line).FileFormats.toStdString();
    for (char& ch : key)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    std::string name = "c";
    name += std::to_string(info.param.category);
    name += "_p" + std::to_string(info.param.row) + "_";
    return name + key;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedDiscProfile, ::testing::ValuesIn(ShippedDiscProfiles()), CaseName);

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedProfileConversion, ::testing::ValuesIn(LoadShippedProfiles()), CaseName);

}  // namespace

// Probing single inputs: what is queued and what is rejected, the facts and container flags,
// subtitles beside the input, audio-track texts and unique output names.
#include "SourceMedia.h"
#include "tests/support/VbrSong.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/sources/AudioTrackTexts.h"
#include "converter/queue/sources/InputFacts.h"
#include "converter/queue/sources/SourceProbe.h"
#include "converter/queue/sources/SubtitleBeside.h"
#include "platform/media/conversion/Encoder.h"
#include "platform/media/input/Decoder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converter;
using sourcemedia::kProfile;
using sourcemedia::touch;

namespace {


// The category and profile indexes 2 and 5 reappear as cbxProfile1ItemIndex and
// cbxProfile2ItemIndex. Subtitle auto-loading is on.
ProbeContext contextFor(const QString& outputFolder)
{
    ProbeContext c;
    c.profileLine = kProfile;
    c.categoryIndex = 2;
    c.profileIndex = 5;
    c.outputFolder = outputFolder;
    c.autoLoadSubtitle = true;
    return c;
}

// One row per source file. In the table, fileType is 1 for audio and video and 2 for a still
// picture.
struct ProbeCase {
    const char* file;
    bool queued;
    int fileType;         // when queued
    bool hasVideo;        // as the media facts see it (a still picture is no video to them)
    const char* flag;     // the one container flag expected, or ""
    int subtitleCount;
    double frameRate = 25;  // of a video
};

// Names each parameterised run by its file.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.file; }

class ProbeTable : public ::testing::TestWithParam<ProbeCase> {
protected:
    QTemporaryDir out_;
    media::TFFEncoder encoder_;
};

// Unknown names give false, so a row whose flag is "" expects all four flags to be clear.
bool flagSet(const TOutFileSet& s, const std::string& flag)
{
    if (flag == "mkv") return s.IFP_IsMKVVideo;
    if (flag == "avi") return s.IFP_IsAVIVideo;
    if (flag == "mpeg") return s.IFP_IsMPEGVideo;
    if (flag == "mts") return s.IFP_IsMTSVideo;
    return false;
}

TEST_P(ProbeTable, QueuedOrRejectedWithFactsAndFlags)
{
    const ProbeCase& c = GetParam();
    // Only the nonexistent file is named by joining the folder and the name. Every other file,
    // rejected ones included, goes through sourcemedia::file.
    const QString fn = c.queued || QString(c.file) != "no_such_file.mp4" ? sourcemedia::file(c.file)
                                                                            : sourcemedia::dir() + "/" + c.file;
    ProbedSource p = ProbeSource(fn, contextFor(out_.path()), encoder_);
    if (!c.queued) {
        EXPECT_EQ(p.outcome, ProbedSource::Outcome::Rejected);
        EXPECT_EQ(p.fileName, fn);
        // A rejected probe leaves no task behind in the encoder.
        EXPECT_EQ(encoder_.TasksCount(), 0);
        return;
    }
    ASSERT_EQ(p.outcome, ProbedSource::Outcome::Ready) << p.errorText.toStdString();
    ASSERT_TRUE(p.rec.OutFileSet);
    const TOutFileSet& s = *p.rec.OutFileSet;
    EXPECT_EQ(encoder_.TasksCount(), 0) << "the probe task is removed again";
    EXPECT_EQ(p.rec.FileType, c.fileType);
    EXPECT_EQ(p.rec.ImageIndex, TaskKind::MediaFile);
    EXPECT_EQ(p.rec.TitleIndex, -1);
    EXPECT_EQ(p.rec.FileExt, ".mp4");
    EXPECT_EQ(s.IFP_FileIndex, TaskKind::MediaFile);
    EXPECT_EQ(s.FileName, fn);
    EXPECT_EQ(s.ProfileStr, kProfile);
    EXPECT_EQ(s.cbxProfile1ItemIndex, 2);
    EXPECT_EQ(s.cbxProfile2ItemIndex, 5);
    EXPECT_EQ(s.IFP_Caption, QFileInfo(fn).fileName());
    // Width and height are even in every queued case.
    EXPECT_EQ(s.IFP_VideoWidth % 2, 0);
    EXPECT_EQ(s.IFP_VideoHeight % 2, 0);
    if (c.hasVideo) {
        EXPECT_EQ(s.IFP_VideoWidth, 160);
        EXPECT_EQ(s.IFP_VideoHeight, 120);
        EXPECT_GE(s.IFP_FirstVideoStreamIndex, 0);
        EXPECT_NEAR(s.IFP_VideoFrameRate, c.frameRate, 0.01);
    } else {
        // No video stream for the media facts: their defaults.
        EXPECT_EQ(s.IFP_VideoWidth, 640);
        EXPECT_EQ(s.IFP_VideoHeight, 480);
        // A still picture reports stream 0. Audio-only files report -1.
        EXPECT_EQ(s.IFP_FirstVideoStreamIndex, c.fileType == 2 ? 0 : -1);
        EXPECT_EQ(s.IFP_VideoBitRate, 1000000);
        EXPECT_DOUBLE_EQ(s.IFP_VideoFrameRate, 25.0);
    }
    const std::string flag = c.flag;
    for (const char* f : {"mkv", "avi", "mpeg", "mts"})
        EXPECT_EQ(flagSet(s, f), flag == f) << f;
    EXPECT_FALSE(s.IFP_IsAsfWVP2Video);
    EXPECT_FALSE(s.IFP_IsRealVideo);
    EXPECT_FALSE(s.IFP_IsTSVideo);
    EXPECT_EQ(s.AVSFile.SubTitleCount, c.subtitleCount);
    // Stills are skipped here. All other clips last about one second, within 0.15 s.
    if (c.fileType != 2) {
        EXPECT_NEAR(p.rec.Length, 1e6, 0.15e6);
        EXPECT_NEAR(double(s.IFP_IOFileDuration), 1e6, 0.15e6);
    }
    EXPECT_EQ(p.rec.InputLength, p.rec.Length);
    // AudioList has one entry exactly when an audio stream was found.
    EXPECT_EQ(p.rec.AudioList.size(), s.IFP_FirstAudioStreamIndex >= 0 ? 1 : 0);
}

// The h264 rows expect 50 fps. The .m2ts and .mts files set the mts flag, while the plain .ts file
// sets none.
INSTANTIATE_TEST_SUITE_P(
    Containers, ProbeTable,
    ::testing::Values(ProbeCase{"clip.mp4", true, 1, true, "", 0},
                      ProbeCase{"clip.mkv", true, 1, true, "mkv", 2},
                      ProbeCase{"clip.avi", true, 1, true, "avi", 0},
                      ProbeCase{"clip.mpg", true, 1, true, "mpeg", 0},
                      ProbeCase{"tone.wav", true, 1, false, "", 0},
                      ProbeCase{"tone.mp3", true, 1, false, "", 0},
                      ProbeCase{"tone.m4a", true, 1, false, "", 0},
                      ProbeCase{"mute.mp4", true, 1, true, "", 0},
                      ProbeCase{"still.jpg", true, 2, false, "", 0},
                      ProbeCase{"still.png", true, 2, false, "", 0},
                      // The media facts give no rate for H.264 in a transport stream.
                      ProbeCase{"h264.m2ts", true, 1, true, "mts", 0, 50},
                      ProbeCase{"h264.mts", true, 1, true, "mts", 0, 50},
                      ProbeCase{"h264.ts", true, 1, true, "", 0, 50},
                      ProbeCase{"empty.mp4", false, 0, false, "", 0},
                      ProbeCase{"truncated.mp4", false, 0, false, "", 0},
                      ProbeCase{"no_such_file.mp4", false, 0, false, "", 0}));

// A file is listed at what it holds: both parts of a joined recording, the readable half of a
// cut film, the whole of a VBR song whose bit rate misleads an estimate; in the list's length
// and in the length the conversion is planned with.
TEST(ProbeFacts, ListedAtWhatTheFileHolds)
{
    QTemporaryDir out;
    media::TFFEncoder encoder;
    const struct {
        const char* file;
        double seconds, tolerance;
    } cases[] = {{"joined.ts", 6.0, 0.15}, {"cut.mp4", 3.0, 0.6}, {"vbr.mp3", kVbrSongSeconds, 0.06}};
    for (const auto& c : cases) {
        const ProbedSource p = ProbeSource(sourcemedia::file(c.file), contextFor(out.path()), encoder);
        ASSERT_EQ(p.outcome, ProbedSource::Outcome::Ready) << c.file;
        EXPECT_NEAR(p.rec.Length / 1e6, c.seconds, c.tolerance) << c.file;
        EXPECT_NEAR(double(p.rec.OutFileSet->IFP_IOFileDuration) / 1e6, c.seconds, c.tolerance) << c.file;
    }
}

TEST(ProbeOutput, NeverCreatesOrTouchesAnOutputFile)
{
    QTemporaryDir out;
    // A scratch name the option builder may choose, and the name the node will get.
    const QString scratch = out.path() + "/~temp.mp4";
    const QString named = out.path() + "/clip.mp4";
    ASSERT_TRUE(touch(scratch, "keep me"));
    ASSERT_TRUE(touch(named, "keep me too"));
    const QDateTime before = QFileInfo(scratch).lastModified();

    media::TFFEncoder encoder;
    TaskTree tree;
    for (const char* f : {"clip.mp4", "tone.wav", "still.jpg"}) {
        ProbedSource p = ProbeSource(sourcemedia::file(f), contextFor(out.path()), encoder);
        ASSERT_EQ(p.outcome, ProbedSource::Outcome::Ready);
        ASSERT_TRUE(AddProbedFileNode(tree, std::move(p), out.path()));
    }
    QFile a(scratch), b(named);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("keep me"));
    EXPECT_EQ(b.readAll(), QByteArray("keep me too"));
    EXPECT_EQ(QFileInfo(scratch).lastModified(), before);
    // QDir::Hidden is included, so any new dot-file would also raise the count above 2.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ProbeOutput, AProfileThatCannotConvertTheSourceIsRefusedInTheUsersTerms)
{
    QTemporaryDir out;
    media::TFFEncoder encoder;
    ProbeContext c = contextFor(out.path());
    // An audio-only MP3 profile. A picture has no sound for it, so the picture is refused, while a
    // wav file is accepted.
    c.profileLine = QStringLiteral("Cat||key||Title||mp3||24&MP3@&&&0&44100&mp3&2&192+&&&&&&&");
    const ProbedSource picture = ProbeSource(sourcemedia::file("still.jpg"), c, encoder);
    EXPECT_EQ(picture.outcome, ProbedSource::Outcome::Refused);
    // Not the engine's words about a scratch output: what is wrong with which source.
    EXPECT_EQ(picture.errorText,
              uiTexts().format(QStringLiteral("RunResult"), QStringLiteral("NoSound"), {QStringLiteral("still.jpg")}));
    EXPECT_EQ(ProbeSource(sourcemedia::file("tone.wav"), c, encoder).outcome, ProbedSource::Outcome::Ready);
}

TEST(ProbeFacts, DecimalFactsReadInTheCLocale)
{
    const QLocale saved;
    // German uses a decimal comma. The locale is restored before the assertions, so a failed check
    // cannot leave it changed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TOutFileSet s;
    const bool read = GetMediaInfo(sourcemedia::file("ntsc.mp4"), s);
    QLocale::setDefault(saved);
    ASSERT_TRUE(read);
    EXPECT_NEAR(s.IFP_VideoFrameRate, 29.97, 0.001);
}

TEST(ProbeFacts, DecoderFillsWhatTheMediaFactsCannotRead)
{
    // Hand-built decoder facts: 2.5 s long, forced to mpeg, one 161x121 video stream at 30000/1001
    // (about 29.97 fps) and no audio.
    media::FileStreamInfo info;
    info.duration = 2500000;
    info.forcedFormat = "mpeg";
    media::StreamInfo v;
    v.index = 0;
    v.kind = media::StreamKind::Video;
    v.width = 161;
    v.height = 121;
    v.frameRate = {30000, 1001};
    info.streams = {v};
    info.firstVideoStream = 0;
    info.firstAudioStream = -1;

    TOutFileSet s;
    // The media facts cannot read an opendvd: name, so every field shown below comes from
    // FillDecoderGaps.
    EXPECT_FALSE(GetMediaInfo("opendvd:not a file", s));
    FillDecoderGaps(info, "/media/disc/title 1.vob", s);
    EXPECT_EQ(s.IFP_VideoWidth, 160);   // made even, towards 0
    EXPECT_EQ(s.IFP_VideoHeight, 120);
    EXPECT_EQ(s.IFP_IOFileDuration, 2500000);
    EXPECT_NEAR(s.IFP_VideoFrameRate, 29.97, 0.01);
    EXPECT_EQ(s.IFP_ForceFormat, "mpeg");
    EXPECT_EQ(s.IFP_FirstAudioStreamIndex, -1);
    // The caption is the last part of the path, with the blank kept.
    EXPECT_EQ(s.IFP_Caption, "title 1.vob");
}

TEST(ProbeFacts, AMarkedPortraitClipHasItsSizeAndAspectAsSeen)
{
    QTemporaryDir out;
    media::TFFEncoder encoder;
    const ProbedSource p = ProbeSource(sourcemedia::file("portrait.mp4"), contextFor(out.path()), encoder);
    ASSERT_EQ(p.outcome, ProbedSource::Outcome::Ready) << p.errorText.toStdString();
    const TOutFileSet& s = *p.rec.OutFileSet;
    EXPECT_EQ(QSize(s.IFP_VideoWidth, s.IFP_VideoHeight), QSize(120, 160));
    // 120 / 160 = 0.75, written with three decimals.
    EXPECT_EQ(s.IFP_DisplayAspectRatio, "0.750");
    EXPECT_EQ(s.ChangeToDisplayAspectRatio, s.IFP_DisplayAspectRatio);
}

// The list describes the film's picture: the first that moves, whatever comes with it.
TEST(ProbeFacts, TheListDescribesTheFilmsPicture)
{
    struct Row {
        const char* file;
        QSize size;
        const char* aspect;
        int stream;
    };
    // In cover_first.mkv, stream 0 is passed over and stream 1, at 640x360 (16:9, 1.778), is the
    // one described.
    for (const Row& r : {Row{"two_pictures.mkv", {160, 120}, "1.333", 0}, Row{"cover_first.mkv", {640, 360}, "1.778", 1}}) {
        SCOPED_TRACE(r.file);
        QTemporaryDir out;
        media::TFFEncoder encoder;
        const ProbedSource p = ProbeSource(sourcemedia::file(r.file), contextFor(out.path()), encoder);
        ASSERT_EQ(p.outcome, ProbedSource::Outcome::Ready) << p.errorText.toStdString();
        const TOutFileSet& s = *p.rec.OutFileSet;
        EXPECT_EQ(QSize(s.IFP_VideoWidth, s.IFP_VideoHeight), r.size);
        EXPECT_EQ(s.IFP_DisplayAspectRatio, r.aspect);
        EXPECT_EQ(s.IFP_FirstVideoStreamIndex, r.stream);
        EXPECT_NEAR(double(s.IFP_IOFileDuration), 1e6, 0.15e6);
    }
}

TEST(ProbeFacts, TimeTextReadsOrGivesOneMicrosecond)
{
    // 1 h 2 min 3 s is 3723 s; .456 adds 456000 microseconds.
    EXPECT_EQ(ParseTimeText("01:02:03.456"), (3723LL * 1000000) + 456000);
    // A fraction that cannot be read is dropped, leaving one whole second.
    EXPECT_EQ(ParseTimeText("00:00:01.xyz"), 1000000);
    // Empty text, or hours that are not digits, give 1 microsecond instead of 0.
    EXPECT_EQ(ParseTimeText(""), 1);
    EXPECT_EQ(ParseTimeText("ab:00:01.000"), 1);
}

struct FlagCase {
    const char* name;
    const char* format;
    const char* videoCodec;
    const char* videoTag;
    const char* audioCodec;
    const char* file;
    const char* flag;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class FlagTable : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagTable, FirstMatchingRule)
{
    const FlagCase& c = GetParam();
    media::FileStreamInfo info;
    info.formatName = c.format;
    // Three subtitle streams. SubTitleCount must become 3 only when the file is flagged as mkv.
    info.subtitleStreamCount = 3;
    media::StreamInfo v, a;
    v.index = 0;
    v.kind = media::StreamKind::Video;
    v.codecName = c.videoCodec;
    v.codecTag = c.videoTag;
    a.index = 1;
    a.kind = media::StreamKind::Audio;
    a.codecName = c.audioCodec;
    info.streams = {v, a};
    info.firstVideoStream = 0;
    info.firstAudioStream = 1;

    TOutFileSet s;
    // One audio track, matching the single audio stream built below.
    s.IFP_AudioCount = 1;
    SetContainerFlags(info, c.file, s);
    const std::string flag = c.flag;
    EXPECT_EQ(s.IFP_IsMKVVideo, flag == "mkv");
    EXPECT_EQ(s.AVSFile.SubTitleCount, flag == "mkv" ? 3 : 0);
    EXPECT_EQ(s.IFP_IsAsfWVP2Video, flag == "wvp2");
    EXPECT_EQ(s.IFP_ACodecIswmalossless, flag == "wmalossless");
    EXPECT_EQ(s.IFP_IsMPEGVideo, flag == "mpeg");
    EXPECT_EQ(s.IFP_IsAVIVideo, flag == "avi");
    EXPECT_EQ(s.IFP_IsMTSVideo, flag == "mts");
    EXPECT_FALSE(s.IFP_IsRealVideo);
    EXPECT_FALSE(s.IFP_IsTSVideo);
}

// The wvp2 row also has wmalossless audio, yet only the wvp2 flag is expected. The m2ts row with
// mpeg2video sets no flag, so mts needs h264. The upper-case .M2TS still matches.
INSTANTIATE_TEST_SUITE_P(
    Containers, FlagTable,
    ::testing::Values(
        FlagCase{"real media", "rm", "rv40", "", "cook", "a.rm", ""},
        FlagCase{"matroska", "matroska,webm", "h264", "", "aac", "a.mkv", "mkv"},
        FlagCase{"asf wvp2", "asf", "vc1image", "WVP2", "wmalossless", "a.wmv", "wvp2"},
        FlagCase{"asf lossless audio", "asf", "wmv3", "WMV3", "wmalossless", "a.wma", "wmalossless"},
        FlagCase{"plain asf", "asf", "wmv2", "WMV2", "wmav2", "a.wmv", ""},
        FlagCase{"mpeg program", "mpeg", "mpeg2video", "", "mp2", "a.mpg", "mpeg"},
        FlagCase{"avi", "avi", "mpeg4", "FMP4", "mp3", "a.avi", "avi"},
        FlagCase{"m2ts h264", "mpegts", "h264", "", "aac", "a.M2TS", "mts"},
        FlagCase{"ts h264", "mpegts", "h264", "", "aac", "a.TS", ""},
        FlagCase{"m2ts mpeg2", "mpegts", "mpeg2video", "", "mp2", "a.m2ts", ""}));

TEST(SubtitleBeside, PickUpOrder)
{
    struct Case {
        QStringList present;
        const char* expected;   // extension, "" for none
    };
    const Case cases[] = {
        {{"srt", "ssa", "ass", "idx", "sub"}, "srt"},
        {{"ssa", "ass"}, "ssa"},
        {{"ass", "idx", "sub"}, "ass"},
        {{"idx", "sub"}, "sub"},
        {{"idx"}, ""},
        {{"sub"}, ""},
        {{}, ""},
    };
    // Each case uses a fresh folder. The inner dot of movie.part1 belongs to the base name, and
    // other.srt is never picked because its base name differs.
    for (const Case& c : cases) {
        QTemporaryDir d;
        const QString video = d.path() + "/movie.part1.avi";
        ASSERT_TRUE(touch(video));
        for (const QString& ext : c.present)
            ASSERT_TRUE(touch(d.path() + "/movie.part1." + ext));
        ASSERT_TRUE(touch(d.path() + "/other.srt"));
        const QString expected =
            *c.expected ? d.path() + "/movie.part1." + QString::fromLatin1(c.expected) : QString();
        EXPECT_EQ(FindSubtitleBeside(video), expected) << c.present.join(',').toStdString();
    }
}

TEST(SubtitleBeside, TakenIntoTheTaskOnlyWhenAsked)
{
    QTemporaryDir in, out;
    const QString video = in.path() + "/clip.mp4";
    ASSERT_TRUE(sourcemedia::copyTo("clip.mp4", video));
    ASSERT_TRUE(touch(in.path() + "/clip.ass"));
    media::TFFEncoder encoder;
    TaskTree tree;
    ProbeContext c = contextFor(out.path());
    // The same video is probed twice, first with auto-loading on and then with it off.
    TaskNode* with = AddProbedFileNode(tree, ProbeSource(video, c, encoder), out.path());
    c.autoLoadSubtitle = false;
    TaskNode* without = AddProbedFileNode(tree, ProbeSource(video, c, encoder), out.path());
    ASSERT_TRUE(with && without);
    EXPECT_TRUE(with->data().OutFileSet->SubtitleEnabled);
    EXPECT_EQ(with->data().OutFileSet->SubtitleFile, in.path() + "/clip.ass");
    EXPECT_FALSE(without->data().OutFileSet->SubtitleEnabled);
    EXPECT_TRUE(without->data().OutFileSet->SubtitleFile.isEmpty());
}

TEST(AudioTracks, LanguageTitleCodecChannelsAndStreamNumber)
{
    media::Decoder d;
    const QString fn = sourcemedia::file("two_audio.mkv");
    ASSERT_TRUE(d.loadFile(fn));
    const media::FileStreamInfo info = d.fileStreamInfo();
    QStringList list;
    double length = 0;
    // The media facts give the language and title text and the length. AppendDecoderAudioTexts
    // then adds codec, channels and the stream number after x.
    GetMediaInfoAudioLang(fn, info.audioStreamCount, length, list);
    AppendDecoderAudioTexts(info, list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], "English, vorbis, 1ch [x1]");
    EXPECT_EQ(list[1], "French - Comments, vorbis, 1ch [x2]");
    EXPECT_NEAR(length, 1e6, 0.15e6);
}

TEST(AudioTracks, MoreDecoderStreamsThanFactTextsStillDescribed)
{
    media::FileStreamInfo info;
    media::StreamInfo a;
    a.kind = media::StreamKind::Audio;
    a.codecDescription = "aac(LC)";
    a.channels = 2;
    a.index = 10;
    media::StreamInfo b = a;
    b.index = 11;
    b.codecDescription = "pcm_s16le";   // no "(": no codec name
    info.streams = {a, b};
    QStringList list{"Deutsch"};
    // Stream numbers appear in hex: 10 becomes xa and 11 becomes xb. The codec name is the text
    // before "(". The second stream has no fact text, so its entry begins with ", ".
    AppendDecoderAudioTexts(info, list);
    EXPECT_EQ(list, QStringList({"Deutsch, aac, 2ch [xa]", ", 2ch [xb]"}));
}

TEST(OutputNames, UniqueAgainstTheListAndTheDisk)
{
    QTemporaryDir a, b, out;
    ASSERT_TRUE(sourcemedia::copyTo("clip.mp4", a.path() + "/movie.mp4"));
    ASSERT_TRUE(sourcemedia::copyTo("clip.mp4", b.path() + "/movie.mp4"));
    ASSERT_TRUE(sourcemedia::copyTo("tone.wav", a.path() + "/song.wav"));
    // song.mp4 already exists on disk, so the song must be renamed even though no other queued
    // node has that name.
    ASSERT_TRUE(touch(out.path() + "/song.mp4"));   // already on disk

    media::TFFEncoder encoder;
    TaskTree tree;
    auto add = [&](const QString& fn) {
        return AddProbedFileNode(tree, ProbeSource(fn, contextFor(out.path()), encoder), out.path());
    };
    TaskNode* first = add(a.path() + "/movie.mp4");
    TaskNode* second = add(b.path() + "/movie.mp4");
    TaskNode* song = add(a.path() + "/song.wav");
    ASSERT_TRUE(first && second && song);
    EXPECT_EQ(first->data().OutputFileName, out.path() + "/movie.mp4");
    // The clash with the first movie gives the second one _1, and its caption loses the folder and
    // the extension.
    EXPECT_EQ(second->data().OutputFileName, out.path() + "/movie_1.mp4");
    EXPECT_EQ(second->data().Caption, "movie_1");
    EXPECT_EQ(second->data().OutFileSet->OutputFileName, second->data().OutputFileName);
    EXPECT_EQ(song->data().OutputFileName, out.path() + "/song_1.mp4");
    // The made nodes: checked tasks, ready, with new ids.
    EXPECT_EQ(first->data().CheckState, TCheckState::csCheckedNormal);
    EXPECT_EQ(first->data().Progress, kProgressReady);
    EXPECT_EQ(second->data().TaskID, first->data().TaskID + 1);
}

TEST(OutputNames, SizeEstimateCountsWholeSeconds)
{
    // Only whole seconds count: 1999999 microseconds is 1 s and gives 0.14MB, while 999999
    // microseconds is 0 s and gives 0.00MB.
    EXPECT_EQ(ProbeOutputSize(1999999, 1000000, 128000), "0.14MB");
    EXPECT_EQ(ProbeOutputSize(999999, 1000000, 128000), "0.00MB");
    EXPECT_EQ(ProbeOutputSize(60e6, 8192000, 0), "60.00MB");
}

}  // namespace

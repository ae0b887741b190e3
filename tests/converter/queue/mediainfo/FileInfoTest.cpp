// The media information tree: codec texts, stream nodes and their numbering from real files,
// decoder facts of clips, and files that are empty, gone or say nothing.
#include "SourceMedia.h"
#include "tests/support/VbrSong.h"

#include "converter/queue/mediainfo/FileInfoTree.h"
#include "converter/queue/mediainfo/FileInfoWindow.h"
#include "converter/queue/sources/InputFacts.h"
#include "platform/media/input/Decoder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace converter;

namespace {

// The fixture creates one QApplication for the whole suite when none exists yet. The window test
// builds widgets, which need one. The object is never deleted, so it outlives every test.
class FileInfo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // These are static because QApplication keeps a reference to argc and the argv pointer
        // after construction, and locals would be gone once SetUpTestSuite returns. argv ends with
        // a null pointer, as the convention requires.
        static int argc = 1;
        static char arg0[] = "fileinfo";
        static char* argv[] = {arg0, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};

// Lists the node titles in tree order, so a tree's whole shape is compared in one expectation, for
// example {"General", "Video", "Audio"}.
QStringList titles(const FileInfoTree& t)
{
    QStringList out;
    for (const FileInfoNode& n : t)
        out << n.title;
    return out;
}

// Returns the first line of the node that starts with label, or an empty string when none does.
// Tests use the empty result to assert that a line is absent.
QString lineStarting(const FileInfoNode& n, const QString& label)
{
    for (const QString& l : n.lines)
        if (l.startsWith(label))
            return l;
    return {};
}

// A table of field sets and the codec text each must produce. Every case carries a name, streamed
// on failure, to show which rule broke.
TEST_F(FileInfo, CodecTextRules)
{
    struct Case {
        const char* name;
        CodecFields fields;
        bool video;
        QString expected;
    };
    // Read from the cases: a purely numeric id or format is dropped, an id with its info shows as
    // "id ( info )", and MPEG versions and layers give short names. The layer rule applies only
    // when the video flag is false, so the last case keeps "MPEG Audio".
    const Case cases[] = {
        {"numeric id dropped", {"2", "", "AAC", "", "", ""}, false, "AAC"},
        {"id with its info", {"avc1", "Advanced Video Coding", "AVC", "Advanced Video Codec", "", ""}, true,
         "avc1 ( Advanced Video Coding )"},
        {"id alone takes the format", {"V_MPEG4/ISO/AVC", "", "AVC", "Advanced Video Codec", "", ""}, true,
         "V_MPEG4/ISO/AVC ( AVC )"},
        {"id info alone, no format", {"", "Some codec", "", "Some format", "", ""}, true,
         "Some codec ( Some format )"},
        {"format with its info", {"", "", "PCM", "Pulse code modulation", "", ""}, false,
         "PCM ( Pulse code modulation )"},
        {"numeric format, info kept", {"", "", "85", "xyz", "", ""}, false, "xyz"},
        {"nothing known", {}, true, ""},
        {"mpeg-2 video", {"", "", "MPEG Video", "", "Version 2", ""}, true, "MPEG-2 Video"},
        {"mpeg-1 video", {"", "", "MPEG Video", "", "Version 1", ""}, true, "MPEG-1 Video"},
        {"mp3", {"55", "", "MPEG Audio", "", "Version 1", "Layer 3"}, false, "MP3"},
        {"mp2", {"", "", "MPEG Audio", "", "Version 1", "Layer 2"}, false, "MP2"},
        {"layer rule is for audio only", {"", "", "MPEG Audio", "", "", "Layer 3"}, true, "MPEG Audio"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodecText(c.fields, c.video), c.expected) << c.name;
}

// The General node's first two lines are pinned by position, file name then type. The other lines
// are found by prefix, so their order is not fixed.
TEST_F(FileInfo, MediaFileNodesAndLines)
{
    const QString fn = sourcemedia::file("clip.mp4");
    const FileInfoTree t = BuildFileInfos(fn);
    ASSERT_EQ(titles(t), QStringList({"General", "Video", "Audio"}));
    const FileInfoNode& g = t[0];
    EXPECT_EQ(g.lines.value(0), "File Name : " + fn);
    EXPECT_EQ(g.lines.value(1), "Type : Video");
    // "File Size : " is 12 characters, so a longer line means some size follows the label.
    EXPECT_TRUE(lineStarting(g, "File Size : ").size() > 12);
    EXPECT_EQ(lineStarting(g, "Duration : "), "Duration : 00:00:01.000");
    // Only the shape "MPEG-4 ( ... )" is checked, not the text inside the brackets.
    EXPECT_TRUE(lineStarting(g, "Format : MPEG-4 ( ").endsWith(" )"));
    EXPECT_FALSE(lineStarting(g, "BitRate: ").isEmpty());

    const FileInfoNode& v = t[1];
    // startsWith lets more text follow the aspect part, and the actual line is printed on failure.
    EXPECT_TRUE(v.lines.value(0).startsWith("Resolution: 160 x 120 ( DAR: 4:3 , PAR: 1.000 )"))
        << v.lines.value(0).toStdString();
    EXPECT_EQ(lineStarting(v, "FrameRate: "), "FrameRate: 25.000");
    EXPECT_EQ(lineStarting(v, "Encoder: "), "Encoder: avc1 ( Advanced Video Coding )");
    const QString audioCodec = lineStarting(t[2], "Encoder: ");
    // Only the codec id at the start is pinned; any text after mp4a-40-2 is free.
    EXPECT_TRUE(audioCodec.startsWith("Encoder: mp4a-40-2")) << audioCodec.toStdString();
    EXPECT_EQ(lineStarting(t[2], "SampleRate: "), "SampleRate: 44.1 kHz");
    EXPECT_EQ(lineStarting(t[2], "Channel(s): "), "Channel(s): 1");
}

// The window shows the length the list shows: both parts of a joined recording, the readable
// half of a cut film, whatever the media facts read from their headers.
TEST_F(FileInfo, DurationIsWhatTheFileHolds)
{
    // Each case gives the expected length in seconds and the allowed error: joined.ts 6 s within
    // 0.15, cut.mp4 3 s within 0.6, and vbr.mp3 kVbrSongSeconds within 0.06.
    const struct {
        const char* file;
        double seconds, tolerance;
    } cases[] = {{"joined.ts", 6.0, 0.15}, {"cut.mp4", 3.0, 0.6}, {"vbr.mp3", kVbrSongSeconds, 0.06}};
    const QString label = QStringLiteral("Duration : ");
    for (const auto& c : cases) {
        const FileInfoTree t = BuildFileInfos(sourcemedia::file(c.file));
        ASSERT_FALSE(t.isEmpty()) << c.file;
        // Every node's Duration line is checked, not only General's, so a stream node's length
        // must also fall within the case's tolerance.
        for (const FileInfoNode& n : t) {
            const QString line = lineStarting(n, label);
            // The parsed time is divided by 1e6 before it is compared with seconds, so it is taken
            // as microseconds: "00:00:06.000" must read as 6000000.
            EXPECT_NEAR(double(ParseTimeText(line.mid(label.size()))) / 1e6, c.seconds, c.tolerance)
                << c.file << " " << n.title.toStdString() << ": " << line.toStdString();
        }
    }
}

// With two audio streams, both audio titles get numbers, while the single video stream stays
// "Video", as in clip.mp4 where no title is numbered.
TEST_F(FileInfo, StreamsNumberedWhenSeveral)
{
    const FileInfoTree t = BuildFileInfos(sourcemedia::file("two_audio.mkv"));
    EXPECT_EQ(titles(t), QStringList({"General", "Video", "Audio 1", "Audio 2"}));
}

TEST_F(FileInfo, KindsAndMpegCodecTexts)
{
    struct Case {
        const char* file;
        QStringList titles;
        const char* type;
        const char* videoCodec;   // "" when not checked
        const char* audioCodec;
        // It defaults to an empty string, so only cases that give a rate check it.
        const char* frameRate = "";
    };
    const Case cases[] = {
        {"tone.wav", {"General", "Audio"}, "Type : Audio", "", ""},
        {"tone.mp3", {"General", "Audio"}, "Type : Audio", "", "Encoder: MP3"},
        {"clip.mpg", {"General", "Video", "Audio"}, "Type : Video", "Encoder: MPEG-2 Video", "Encoder: MP2"},
        {"mute.mp4", {"General", "Video"}, "Type : Video", "", ""},
        {"still.jpg", {"General"}, "Type : Image", "", ""},
        // The stream's rate where the media facts give none.
        {"h264.m2ts", {"General", "Video", "Audio"}, "Type : Video", "", "", "FrameRate: 50.000"},
    };
    for (const Case& c : cases) {
        const FileInfoTree t = BuildFileInfos(sourcemedia::file(c.file));
        ASSERT_EQ(titles(t), c.titles) << c.file;
        EXPECT_EQ(t[0].lines.value(1), c.type) << c.file;
        // An empty expected string skips the check, so cases without codec texts test only titles
        // and type.
        if (*c.videoCodec)
            EXPECT_EQ(lineStarting(t[1], "Encoder: "), c.videoCodec) << c.file;
        if (*c.audioCodec)
            EXPECT_EQ(lineStarting(t.last(), "Encoder: "), c.audioCodec) << c.file;
        if (*c.frameRate)
            EXPECT_EQ(lineStarting(t[1], "FrameRate: "), c.frameRate) << c.file;
        // For a still image, General must have no Duration and no BitRate line.
        if (QString(c.type) == "Type : Image") {
            EXPECT_TRUE(lineStarting(t[0], "Duration").isEmpty());
            EXPECT_TRUE(lineStarting(t[0], "BitRate").isEmpty());
        }
    }
}

TEST_F(FileInfo, EmptyGoneAndTruncatedFilesNeverFail)
{
    // A path with no file gives an empty tree.
    EXPECT_TRUE(BuildFileInfos(sourcemedia::dir() + "/gone.mp4").isEmpty());
    for (const char* f : {"empty.mp4", "truncated.mp4"}) {
        const FileInfoTree t = BuildFileInfos(sourcemedia::file(f));
        // An empty or cut file may give an empty tree or one that starts with General. Either
        // passes, as long as building does not fail.
        if (!t.isEmpty())
            EXPECT_EQ(t[0].title, "General") << f;
    }
}

// BuildDecoderInfos takes the decoder's stream facts and the task record, and its lines use their
// own units: "fps", "Hz", a channel suffix, and SAR with DAR.
TEST_F(FileInfo, ClipFactsFromTheDecoder)
{
    media::Decoder d;
    const QString fn = sourcemedia::file("clip.mp4");
    ASSERT_TRUE(d.loadFile(fn));
    TMyRec rec;
    rec.ImageIndex = TaskKind::TrimmedClips;
    rec.Caption = "clips";
    // The record carries settings with a 25 fps rate, matching the "25.000 fps" line expected
    // below.
    rec.OutFileSet = std::make_unique<TOutFileSet>();
    rec.OutFileSet->IFP_VideoFrameRate = 25;
    const FileInfoTree t = BuildDecoderInfos(d.fileStreamInfo(), rec);
    ASSERT_EQ(titles(t), QStringList({"General", "Video", "Audio"}));
    EXPECT_EQ(t[0].lines.value(0), "File Name : " + fn);
    EXPECT_EQ(t[0].lines.value(1), "Type : Video");
    EXPECT_TRUE(lineStarting(t[0], "File Size : ").endsWith(" MB"));
    EXPECT_EQ(lineStarting(t[0], "Duration : "), "Duration : 00:00:01.000");
    EXPECT_EQ(t[1].lines.value(0), "Resolution: 160 x 120 ( SAR 4 : 3 , DAR 4 : 3 )");
    EXPECT_EQ(t[1].lines.value(1), "FrameRate: 25.000 fps");
    // The trailing space belongs to the expected text.
    EXPECT_EQ(lineStarting(t[1], "Encoder: "), "Encoder: h264 (Constrained Baseline) ");
    EXPECT_EQ(lineStarting(t[2], "SampleRate: "), "SampleRate: 44100 Hz");
    EXPECT_EQ(lineStarting(t[2], "Channel(s): "), "Channel(s): 1 Channel(s)");

    // A title shows its caption as the file name.
    rec.ImageIndex = TaskKind::DvdTitle;
    // The same decoder facts are reused; only the record's kind and caption change the file name
    // line.
    rec.Caption = "Title 3";
    EXPECT_EQ(BuildDecoderInfos(d.fileStreamInfo(), rec)[0].lines.value(0), "File Name : Title 3");
}

TEST_F(FileInfo, ZeroSizesAndMissingFactsFromTheDecoder)
{
    // Hand-built facts: one empty video stream and one audio stream at index 1, no sizes or
    // lengths, and a record without settings.
    media::FileStreamInfo info;
    info.fileName = "x";
    media::StreamInfo v;
    v.kind = media::StreamKind::Video;
    media::StreamInfo a;
    a.kind = media::StreamKind::Audio;
    a.index = 1;
    info.streams = {v, a};
    info.videoStreamCount = info.audioStreamCount = 1;
    TMyRec rec;   // no settings
    const FileInfoTree t = BuildDecoderInfos(info, rec);
    ASSERT_EQ(titles(t), QStringList({"General", "Video", "Audio"}));
    // General must hold exactly three lines.
    EXPECT_EQ(t[0].lines.size(), 3) << "no size, duration or bit rate";
    // Zero sizes print as 0, and the DAR part stays empty, leaving two spaces before the closing
    // bracket.
    EXPECT_EQ(t[1].lines.value(0), "Resolution: 0 x 0 ( SAR 0 : 0 , DAR  )");
    EXPECT_EQ(t[2].lines.size(), 3);
}

TEST_F(FileInfo, WindowsByKind)
{
    QWidget owner;
    QAction popup(nullptr), main(nullptr);
    // The controller gets the owner widget, which becomes the windows' parent, and the two menu
    // actions it enables and disables.
    FileInfoController controller(&owner, {&popup, &main});
    TaskTree tree;
    TMyRec rec;
    rec.ImageIndex = TaskKind::MediaFile;
    rec.InputFileName = sourcemedia::file("two_audio.mkv");
    TaskNode* file = CloneTaskNode(tree, rec, nullptr);
    controller.popmenuFileinformationClick(file);
    EXPECT_FALSE(controller.entriesDisabled());
    auto windows = owner.findChildren<TfrmFileInfo*>();
    ASSERT_EQ(windows.size(), 1);
    QTreeWidget* view = windows[0]->TreeView1;
    // For two_audio.mkv the window shows General, Video, Audio 1 and Audio 2, and the last item is
    // expanded.
    ASSERT_EQ(view->topLevelItemCount(), 4);
    EXPECT_TRUE(view->topLevelItem(3)->isExpanded());
    EXPECT_EQ(view->topLevelItem(3)->text(0), "Audio 2");
    windows[0]->close();
    // Deferred deletions run only when posted events are processed, and no event loop runs here,
    // so they are flushed by hand before the window is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.findChildren<TfrmFileInfo*>().isEmpty()) << "the window frees itself";

    // A file that went away: no window, the entries work again.
    rec.InputFileName = sourcemedia::dir() + "/gone.avi";
    // A missing file opens no window and leaves the menu entries enabled.
    controller.popmenuFileinformationClick(CloneTaskNode(tree, rec, nullptr));
    EXPECT_TRUE(owner.findChildren<TfrmFileInfo*>().isEmpty());
    EXPECT_FALSE(controller.entriesDisabled());

    // Discs and merged items: nothing, and the entries wait for the window's enabling.
    rec.ImageIndex = TaskKind::DvdDisc;
    controller.popmenuFileinformationClick(CloneTaskNode(tree, rec, nullptr));
    EXPECT_TRUE(controller.entriesDisabled());
    EXPECT_TRUE(owner.findChildren<TfrmFileInfo*>().isEmpty());
}

}  // namespace

namespace {

// For a still image, the decoder path gives only the General node with type Image, checked for
// both JPEG and PNG.
TEST_F(FileInfo, StillPictureFromTheDecoderHasNoStreamNodes)
{
    for (const char* f : {"still.jpg", "still.png"}) {
        media::Decoder d;
        ASSERT_TRUE(d.loadFile(sourcemedia::file(f)));
        TMyRec rec;
        rec.ImageIndex = TaskKind::TrimmedClips;
        const FileInfoTree t = BuildDecoderInfos(d.fileStreamInfo(), rec);
        EXPECT_EQ(titles(t), QStringList{"General"}) << f;
        EXPECT_EQ(t[0].lines.value(1), "Type : Image") << f;
    }
}

}  // namespace

// A film with its own subtitle stream, an attached font and cover, chapters and a title through
// the engine: what a map of the whole film keeps of them in each container, and how a cut moves
// the cue and the chapters.

#include "MediaTestSupport.h"

#include <QFile>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

using namespace media;
using namespace media::test;

namespace {

struct KeptCase {
    const char* name;
    const char* file;
    const char* input;
    const char* output;
    std::vector<double> tones;  // the sound tracks written, in order
    const char* subtitle;       // the codec of the subtitle stream written; nullptr: none
    double cueStart, cueEnd;    // the cue's time in the output
    bool font;                  // the font attached
    std::vector<std::pair<double, double>> chapters;  // "Opening" and "Ending" as the output has them
    bool cover;                 // the cover picture kept
    const char* title = "A Film";  // the output's title
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

// The engine's log lines while it lives, whatever thread writes them.
class LogLines {
public:
    LogLines()
    {
        std::lock_guard lock(mutex());
        lines().clear();
        av_log_set_callback(&LogLines::take);
    }
    ~LogLines() { av_log_set_callback(av_log_default_callback); }
    std::vector<std::string> all() const
    {
        std::lock_guard lock(mutex());
        return lines();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> l;
        return l;
    }
    static void take(void*, int level, const char* format, va_list args)
    {
        if (level > AV_LOG_WARNING)
            return;
        char line[512];
        vsnprintf(line, sizeof line, format, args);
        std::lock_guard lock(mutex());
        lines().emplace_back(line);
    }
};

const KeptCase kKeptCases[] = {
    {"MkvKeepsTheCueAsItIsAndTheFont", "keep.mkv", "", "-map 0 -c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {440, 880}, "subrip", 0.5, 4.0, true, {{0, 2.5}, {2.5, 5}}, true},
    {"Mp4KeepsTheCueAsMovText", "keep.mp4", "", "-map 0 -c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {440, 880}, "mov_text", 0.5, 4.0, false, {{0, 2.5}, {2.5, 5}}, true},
    {"AviKeepsTheSoundAndLeavesTheRestOut", "keep.avi", "", "-map 0 -c:v mpeg4 -c:a libmp3lame -ac 2",
     {440, 880}, nullptr, 0, 0, false, {}, false},
    // A start inside the cue: it shows from the output's start; -t ends it with the picture.
    {"MkvCutInsideTheCue", "cut.mkv", "-ss 1", "-map 0 -t 2 -c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {440, 880}, "subrip", 0.0, 2.0, true, {{0, 1.5}, {1.5, 2}}, true},
    {"Mp4CutBeforeTheCue", "cut.mp4", "-ss 0.25", "-map 0 -t 3 -c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {440, 880}, "mov_text", 0.25, 3.0, false, {{0, 2.25}, {2.25, 3}}, true},
    // One chosen sound track names no subtitle; the chapters and tags go with any output.
    {"OneChosenTrackWritesNoSubtitle", "fre.mkv", "", "-map 0:v -map 0:a:1 -c:v libx264 -preset ultrafast -c:a aac",
     {880}, nullptr, 0, 0, false, {{0, 2.5}, {2.5, 5}}, false},
    // The options name the tags and take the chapters away.
    {"TheOptionsNameTheTagsAndChapters", "named.mkv", "",
     "-map 0:v -map 0:a:0 -map_chapters -1 -metadata title=Another -c:v libx264 -preset ultrafast -c:a aac",
     {440}, nullptr, 0, 0, false, {}, false, "Another"},
};

class KeptSubtitles : public EncoderTest, public ::testing::WithParamInterface<KeptCase> {
protected:
    // 5 s of pictures, an English track (440 Hz, stereo) and a French one (880 Hz, 5.1), the
    // cue "HELLO THERE" from 0.5 s to 4 s in an English SRT stream, an attached font and JPEG
    // cover, the title "A Film" and the chapters "Opening" (0 to 2.5 s) and "Ending" (to 5 s).
    QString film()
    {
        const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        EXPECT_TRUE(QFile::exists(font)) << "the font comes with fonts-dejavu-core";
        QFile srt(path("cue.srt"));
        EXPECT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,500 --> 00:00:04,000\nHELLO THERE\n\n");
        srt.close();
        QFile tags(path("tags.txt"));
        EXPECT_TRUE(tags.open(QIODevice::WriteOnly));
        tags.write(";FFMETADATA1\ntitle=A Film\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2500\ntitle=Opening\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2500\nEND=5000\ntitle=Ending\n");
        tags.close();
        const QString cover = makeClip("cover.jpg", {"-f", "lavfi", "-i", "color=c=red:size=64x64", "-frames:v", "1"});
        return makeClip("film.mkv",
                        {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=48000", "-f", "lavfi", "-i",
                         "sine=frequency=880:sample_rate=48000", "-i", path("cue.srt"), "-i", path("tags.txt"),
                         "-attach", font, "-attach", cover, "-t", "5", "-map", "0", "-map", "1", "-map", "2", "-map",
                         "3", "-map_metadata", "4", "-map_chapters", "4", "-c:v", "libx264", "-preset", "ultrafast",
                         "-c:a", "ac3", "-ac:a:0", "2", "-ac:a:1", "6", "-c:s", "srt", "-metadata:s:a:0",
                         "language=eng", "-metadata:s:a:1", "language=fre", "-metadata:s:s:0", "language=eng",
                         "-metadata:s:t:0", "mimetype=application/x-truetype-font", "-metadata:s:t:1",
                         "mimetype=image/jpeg"});
    }
};

}  // namespace

TEST_P(KeptSubtitles, TheFilmsOwnSubtitleAndFontGoWhereTheContainerHoldsThem)
{
    const KeptCase& c = GetParam();
    const QString file = path(QString::fromUtf8(c.file));
    TFFEncoder enc;
    TInputOptions in;
    in.Options = c.input;
    const int t = enc.AddTask(film(), in);
    ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
    TOutputOptions out;
    out.Options = c.output;
    ASSERT_GE(enc.SetOutput(t, file, out), 0) << enc.LastErrMsg().toStdString();
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_FALSE(terminates_.empty());
    ASSERT_TRUE(terminates_.front().Finished) << terminates_.front().ExceptionMsg.toStdString();

    const std::vector<HeardTrack> heard = heardTracks(file);
    ASSERT_EQ(heard.size(), c.tones.size());
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_NEAR(heard[i].hz, c.tones[i], c.tones[i] * 0.05) << "track " << i;

    const Probed p = probe(file);
    const ProbedStream* subtitle = p.first("subtitle");
    if (!c.subtitle) {
        EXPECT_EQ(subtitle, nullptr);
    } else {
        ASSERT_NE(subtitle, nullptr);
        EXPECT_EQ(subtitle->codec, c.subtitle);
        EXPECT_EQ(subtitle->language, "eng");
        const Cue cue = firstCue(file);
        EXPECT_EQ(cue.text, "HELLO THERE");
        EXPECT_NEAR(cue.start, c.cueStart, 0.04);  // within a frame
        EXPECT_NEAR(cue.end, c.cueEnd, 0.04);
    }
    const ProbedStream* font = p.first("attachment");
    if (!c.font) {
        EXPECT_EQ(font, nullptr);
    } else {
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->fileName, "DejaVuSans.ttf");
    }

    EXPECT_EQ(p.title, c.title);
    ASSERT_EQ(p.chapters.size(), c.chapters.size());
    const char* titles[] = {"Opening", "Ending"};
    for (size_t i = 0; i < c.chapters.size(); ++i) {
        EXPECT_EQ(p.chapters[i].title, titles[i]);
        EXPECT_NEAR(p.chapters[i].start, c.chapters[i].first, 0.01) << "chapter " << i;
        EXPECT_NEAR(p.chapters[i].end, c.chapters[i].second, 0.01) << "chapter " << i;
    }
    const ProbedStream* cover = p.cover();
    ASSERT_EQ(cover != nullptr, c.cover);
    if (cover) {
        EXPECT_EQ(cover->codec, "mjpeg");
        if (p.format == "matroska,webm")
            EXPECT_EQ(cover->fileName, "cover.jpg");
    }
}

INSTANTIATE_TEST_SUITE_P(MapOfTheWholeFilm, KeptSubtitles, ::testing::ValuesIn(kKeptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeptSubtitles, WhatAnOutputLeavesOutIsLogged)
{
    // A camera's clip: its timecode is a data stream of its own.
    const QString camera =
        makeClip("camera.mov", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-t", "1", "-timecode",
                                "10:00:00:00", "-c:v", "libx264", "-preset", "ultrafast"});
    // A song with a JPEG cover.
    const QString cover = makeClip("cover.jpg", {"-f", "lavfi", "-i", "color=c=red:size=64x64", "-frames:v", "1"});
    const QString song = makeClip("song.flac", {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-i", cover,
                                                "-map", "0", "-map", "1", "-c:v", "copy", "-disposition:v",
                                                "attached_pic"});
    struct Case {
        QString input;
        const char* output;
        const char* line;
    } cases[] = {
        {camera, "camera.mp4", "Data stream #0:1 (tmcd) left out: the output keeps no data streams"},
        {film(), "film.avi", "Cover picture #0:5 (mjpeg) left out: the container holds no cover picture"},
        {song, "song.wav", "Cover picture #0:1 (mjpeg) left out: the container holds no cover picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const LogLines log;
        TFFEncoder enc;
        const int t = enc.AddTask(c.input);
        ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
        TOutputOptions out;
        out.Options = "-map 0 -c:v mpeg4";
        ASSERT_GE(enc.SetOutput(t, path(QString::fromUtf8(c.output)), out), 0) << enc.LastErrMsg().toStdString();
        terminates_.clear();
        ASSERT_TRUE(runToEnd(enc));
        ASSERT_TRUE(terminates_.front().Finished) << terminates_.front().ExceptionMsg.toStdString();
        const std::vector<std::string> lines = log.all();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(c.line) != std::string::npos; }))
            << "no line \"" << c.line << "\" among " << lines.size();
    }
}

// A film with two sound tracks through the engine, read directly or through a script (alone,
// joined with itself, or cut into clips spliced together): which tracks a mapping writes, each
// with its own tone, channels, length, language and title.

#include "MediaTestSupport.h"

#include "platform/avs/ScriptInput.h"

#include <QFile>
#include <QFileInfo>

using namespace media;
using namespace media::test;

namespace {

struct WrittenTrack {
    double hz;
    int channels;
    const char* language;  // nullptr: the container keeps none
    const char* title;     // likewise
};

struct TracksCase {
    const char* name;
    const char* file;
    const char* input;
    const char* output;
    std::vector<WrittenTrack> tracks;
    double seconds;
    // The film is read through this script ("FILM" stands for its path); nullptr: directly.
    const char* script = nullptr;
    bool joinedTwice = false;  // the engine joins the source to itself
    // Where the film's chapters "One" (0 to 1.2 s) and "Two" (to 2 s) begin in the output, in turn.
    std::vector<double> chapters;
};

// What the converter's scripts do with the film's sound: take the default track or a chosen
// one, join inputs end to end, splice clips cut from one source (25 pictures a second).
const char* const kOwnTrack = "V = FFVideoSource(\"FILM\")\nA = FFAudioSource(\"FILM\", track=-1)\nreturn AudioDub(V, A)\n";
const char* const kSecondTrack = "V = FFVideoSource(\"FILM\")\nA = FFAudioSource(\"FILM\", track=2)\nreturn AudioDub(V, A)\n";
const char* const kJoinedInputs = "c1 = DirectShowSource(\"FILM\", fps=25, convertfps=true)\n"
                                  "c2 = AudioDub(FFVideoSource(\"FILM\"), FFAudioSource(\"FILM\", track=-1))\n"
                                  "clip = c1.ResampleAudio(44100)\nclip = clip + c2.ResampleAudio(44100)\nreturn clip\n";
const char* const kSplicedClips = "clip1 = AudioDub(FFVideoSource(\"FILM\"), FFAudioSource(\"FILM\", track=-1))\n"
                                  "clip2 = Trim(clip1, 0, 19)\nclip3 = clip2 + Trim(clip1, 30, 49)\nreturn clip3\n";

void PrintTo(const TracksCase& c, std::ostream* os) { *os << c.name; }

const TracksCase kTrackCases[] = {
    {"EveryTrackIntoMp4", "keep.mp4", "", "-map 0 -c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {{440, 2, "eng", nullptr}, {880, 2, "fre", nullptr}}, 2.0, nullptr, false, {0, 1.2}},
    {"EveryTrackIntoMkvEachWithItsOwnChannels", "keep.mkv", "", "-map 0 -c:v libx264 -preset ultrafast -c:a aac",
     {{440, 2, "eng", "English 440"}, {880, 6, "fre", "French 880"}}, 2.0, nullptr, false, {0, 1.2}},
    {"EverySoundTrackIntoM4a", "keep.m4a", "", "-map 0:a -vn -c:a aac -ac 2",
     {{440, 2, "eng", nullptr}, {880, 2, "fre", nullptr}}, 2.0, nullptr, false, {0, 1.2}},
    {"EveryTrackIntoAvi", "keep.avi", "", "-map 0 -c:v mpeg4 -c:a libmp3lame -ac 2",
     {{440, 2, nullptr, nullptr}, {880, 2, nullptr, nullptr}}, 2.0, nullptr, false, {}},
    {"TrimmedEveryTrackAlike", "trim.mkv", "-ss 0.5", "-map 0 -t 1 -c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {{440, 2, "eng", "English 440"}, {880, 2, "fre", "French 880"}}, 1.0, nullptr, false, {0, 0.7}},
    {"TheSecondTrackAloneKeepsItsLanguage", "fre.mp4", "",
     "-map 0:v -map 0:a:1 -c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {{880, 2, "fre", nullptr}}, 2.0, nullptr, false, {0, 1.2}},
    // Without a map the first track, as the audio list's first line shows it, though the
    // second has more channels.
    {"WithoutAMapTheFirstTrack", "default.mp4", "", "-c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {{440, 2, "eng", nullptr}}, 2.0, nullptr, false, {0, 1.2}},
    {"WithoutAMapTheFirstTrackIntoM4a", "default.m4a", "", "-vn -c:a aac -ac 2", {{440, 2, "eng", nullptr}}, 2.0, nullptr, false, {0, 1.2}},
    // Through a script each track keeps its language and title.
    {"AScriptsDefaultTrackIsTheFirst", "script.mkv", "-f avs", "-c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {{440, 2, "eng", "English 440"}}, 2.0, kOwnTrack, false, {0, 1.2}},
    {"AScriptsChosenTrack", "script2.mkv", "-f avs", "-c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {{880, 2, "fre", "French 880"}}, 2.0, kSecondTrack, false, {0, 1.2}},
    // A join is named by its first part's track.
    {"JoinedInputsKeepTheFirstPartsTrack", "joined.mp4", "-f avs", "-c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {{440, 2, "eng", nullptr}}, 4.0, kJoinedInputs, false, {0, 1.2, 2, 3.2}},
    // Keeping the original through a join keeps every track, part after part.
    {"JoinedInputsKeepEveryTrack", "joinedkeep.mkv", "-f avs", "-map 0 -c:v libx264 -preset ultrafast -c:a aac",
     {{440, 2, "eng", "English 440"}, {880, 6, "fre", "French 880"}}, 4.0, kJoinedInputs, false, {0, 1.2, 2, 3.2}},
    {"TheEnginesJoinKeepsTheFirstPartsTrack", "ejoined.mp4", "", "-c:v libx264 -preset ultrafast -c:a aac -ac 2",
     {{440, 2, "eng", nullptr}}, 4.0, nullptr, true, {0, 1.2, 2, 3.2}},
    {"TheEnginesJoinKeepsEveryTrack", "ejoinedkeep.mkv", "", "-map 0 -c:v libx264 -preset ultrafast -c:a aac",
     {{440, 2, "eng", "English 440"}, {880, 6, "fre", "French 880"}}, 4.0, nullptr, true, {0, 1.2, 2, 3.2}},
    {"SplicedClipsOfOneFilmKeepEveryTrack", "clips.mkv", "-f avs", "-map 0 -c:v libx264 -preset ultrafast -c:a aac",
     {{440, 2, "eng", "English 440"}, {880, 6, "fre", "French 880"}}, 1.6, kSplicedClips, false, {0, 0.8}},
};

class SoundTracks : public EncoderTest {
protected:
    // 2 s of H.264 pictures, then an English track (440 Hz, stereo) and a French one (880 Hz,
    // 5.1), both AC-3, tagged with their language and title; the film's title and chapters.
    QString film()
    {
        return makeClip("film.mkv",
                        {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=48000", "-f", "lavfi", "-i",
                         "sine=frequency=880:sample_rate=48000", "-i", chapters(), "-t", "2", "-map", "0", "-map", "1",
                         "-map", "2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "ac3", "-ac:a:0", "2", "-ac:a:1", "6",
                         "-metadata:s:a:0", "language=eng", "-metadata:s:a:0", "title=English 440",
                         "-metadata:s:a:1", "language=fre", "-metadata:s:a:1", "title=French 880", "-map_metadata", "3",
                         "-map_chapters", "3"});
    }
    // The film's title and chapters, as the tool reads them.
    QString chapters()
    {
        QFile f(path("chapters.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(";FFMETADATA1\ntitle=Two Tracks\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1200\ntitle=One\n"
                "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1200\nEND=2000\ntitle=Two\n");
        return f.fileName();
    }
    // One sound track, 440 Hz stereo, untagged.
    QString plainFilm()
    {
        return makeClip("plain.mkv", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=48000", "-t", "2", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-c:a", "ac3", "-ac", "2"});
    }
    // A script of the text, FILM standing for the two-track film and OTHER for another.
    QString script(const QString& name, QString text, const QString& other = {})
    {
        text.replace(QStringLiteral("FILM"), film());
        text.replace(QStringLiteral("OTHER"), other);
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return f.fileName();
    }
    // Converts the film (or a script of it); the engine's terminate record of the task.
    TTerminateInfo convert(const char* input, const QString& output, const std::string& options,
                           const QString& source = {}, bool joinedTwice = false)
    {
        avs::registerScriptInput();
        terminates_.clear();
        TFFEncoder enc;
        TInputOptions in;
        in.Options = input;
        const int t = enc.AddTask(source.isEmpty() ? film() : source, in);
        EXPECT_GE(t, 0) << enc.LastErrMsg().toStdString();
        if (joinedTwice)
            EXPECT_GE(enc.AddInput(t, source.isEmpty() ? film() : source, in), 0) << enc.LastErrMsg().toStdString();
        TOutputOptions out;
        out.Join = joinedTwice;
        out.Options = options;
        EXPECT_GE(enc.SetOutput(t, output, out), 0) << enc.LastErrMsg().toStdString();
        EXPECT_TRUE(runToEnd(enc));
        return terminates_.empty() ? TTerminateInfo{} : terminates_.front();
    }
};

class SoundTracksTable : public SoundTracks, public ::testing::WithParamInterface<TracksCase> {};

}  // namespace

TEST_P(SoundTracksTable, TheMappedTracksAreWrittenInTheSourcesOrder)
{
    const TracksCase& c = GetParam();
    const QString file = path(QString::fromUtf8(c.file));
    const QString source = c.script ? script(QStringLiteral("film.avs"), QString::fromUtf8(c.script)) : QString();
    const TTerminateInfo end = convert(c.input, file, c.output, source, c.joinedTwice);
    ASSERT_TRUE(end.Finished) << end.ExceptionMsg.toStdString();

    const Probed p = probe(file);
    std::vector<const ProbedStream*> sound;
    for (const ProbedStream& s : p.streams)
        if (s.type == "audio")
            sound.push_back(&s);
    const std::vector<HeardTrack> heard = heardTracks(file);
    ASSERT_EQ(sound.size(), c.tracks.size());
    ASSERT_EQ(heard.size(), c.tracks.size());
    for (size_t i = 0; i < c.tracks.size(); ++i) {
        const WrittenTrack& want = c.tracks[i];
        SCOPED_TRACE("track " + std::to_string(i));
        EXPECT_NEAR(heard[i].hz, want.hz, want.hz * 0.05);
        EXPECT_NEAR(heard[i].seconds, c.seconds, 0.1);
        EXPECT_EQ(sound[i]->channels, want.channels);
        if (want.language) {
            EXPECT_EQ(sound[i]->language, want.language);
            EXPECT_EQ(sound[i]->isDefault, i == 0);  // the first is the one played
        }
        if (want.title)
            EXPECT_EQ(sound[i]->title, want.title);
    }
    // The film's title and chapters go with every kind of task.
    EXPECT_EQ(p.title, "Two Tracks");
    std::vector<double> starts;
    for (const ProbedChapter& ch : p.chapters)
        starts.push_back(ch.start);
    ASSERT_EQ(starts.size(), c.chapters.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_NEAR(starts[i], c.chapters[i], 0.05) << "chapter " << i;
        EXPECT_EQ(p.chapters[i].title, i % 2 ? "Two" : "One");
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, SoundTracksTable, ::testing::ValuesIn(kTrackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundTracks, AContainerOfOneSoundTrackFailsTheTaskWithItsReason)
{
    const QString file = path("keep.flv");
    const TTerminateInfo end = convert("", file, "-map 0 -c:v flv -c:a libmp3lame -ar 44100");
    EXPECT_FALSE(end.Finished);
    EXPECT_FALSE(end.ExceptionMsg.isEmpty());
}

TEST_F(SoundTracks, KeepingEveryTrackOfJoinedPartsThatDifferFailsTheTaskWithItsReason)
{
    const QString joined = script(QStringLiteral("differ.avs"),
                                  QStringLiteral("c1 = AudioDub(FFVideoSource(\"FILM\"), FFAudioSource(\"FILM\"))\n"
                                                 "c2 = AudioDub(FFVideoSource(\"OTHER\"), FFAudioSource(\"OTHER\"))\n"
                                                 "return c1 + c2\n"),
                                  plainFilm());
    const TTerminateInfo end = convert("-f avs", path("differ.mkv"), "-map 0 -c:v libx264 -preset ultrafast -c:a aac", joined);
    EXPECT_FALSE(end.Finished);
    EXPECT_TRUE(end.ExceptionMsg.contains(QStringLiteral("not have the same sound tracks"))) << end.ExceptionMsg.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("differ.mkv")));

    // So does the engine's join of the two films.
    TFFEncoder enc;
    terminates_.clear();
    const int t = enc.AddTask(film());
    ASSERT_GE(t, 0);
    ASSERT_GE(enc.AddInput(t, plainFilm()), 0) << enc.LastErrMsg().toStdString();
    TOutputOptions out;
    out.Join = true;
    out.Options = "-map 0 -c:v libx264 -preset ultrafast -c:a aac";
    ASSERT_GE(enc.SetOutput(t, path("differ2.mkv"), out), 0) << enc.LastErrMsg().toStdString();
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_FALSE(terminates_.empty());
    EXPECT_FALSE(terminates_[0].Finished);
    EXPECT_TRUE(terminates_[0].ExceptionMsg.contains(QStringLiteral("not have the same sound tracks")))
        << terminates_[0].ExceptionMsg.toStdString();

    // Without the map the join writes its default track.
    const TTerminateInfo one = convert("-f avs", path("differ1.mkv"), "-c:v libx264 -preset ultrafast -c:a aac", joined);
    EXPECT_TRUE(one.Finished) << one.ExceptionMsg.toStdString();
}

// A script the reader cannot take fails its open with a message naming the script and the
// line, even where the script's own catch would have produced a picture instead.

#include "AvsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace avstest;

struct FaultCase {
    const char* name;
    const char* body;      // lines after the source lines; %R is the ramp clip, %D the test folder
    const char* message;   // part of the error
    int line;              // 0: no line expected
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ScriptFailureTest : public testing::TestWithParam<FaultCase> {};

TEST_P(ScriptFailureTest, OpenFailsWithAClearMessage)
{
    // The shared test media must have been made first; when it was not, its log says why and
    // nothing below runs.
    ASSERT_TRUE(testMedia().ok) << testMedia().log.toStdString();
    QTemporaryDir dir;
    const FaultCase& c = GetParam();
    // Placeholders are replaced before the body is split, so a substituted path always stays on
    // the line it was written on.
    QString body = QString::fromUtf8(c.body).replace("%R", testMedia().ramp).replace("%D", dir.path());
    QStringList lines{"try{SetMemoryMax(64)", "clip = FFVideoSource(\"" + testMedia().ramp + "\")"};
    lines += body.split('\n');
    lines << "return clip"
          << QString::fromUtf8("}Catch(err_msg){Blackness.Subtitle(\"该视频文件存在信息错误！请务必与我们联系解决。\",text_color=$FF0000,size=23, x=5, y=280).FlipVertical()}");
    // The script is named ~temp3.avs, which is also the name ScriptAsSource points its source at,
    // so that case reads the script itself.
    const ReadResult r = readScript(writeScript(dir.path(), "~temp3.avs", lines));
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(r.pictures.empty());
    EXPECT_NE(r.error.find("~temp3.avs"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    // A line of 0 skips the line check. Only NoClipResult uses it, since its fault belongs to the
    // whole script.
    if (c.line > 0) {
        EXPECT_NE(r.error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << r.error;
    }
}

// The generated test names are the cases' names, so each name must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptFailureTest,
    testing::Values(
        FaultCase{"MissingSource", "FFIndex(\"%D/gone.mkv\",cachefile =\"%D/gone.mkv.ffindex\")", "gone.mkv", 3},
        FaultCase{"MissingSourceInsideEval", "clip=(Width(clip)>0)? Eval(\"\"\"\nV = FFVideoSource(\"%D/gone.mkv\")\nreturn V\n\"\"\"):clip", "gone.mkv", 4},
        FaultCase{"UnknownFunction", "clip = clip.Sharpen(0.5)", "no function named 'sharpen'", 3},
        FaultCase{"BadArgumentType", "clip = Trim(clip, \"10\", 20)", "Trim: argument 'first_frame' must be a int", 3},
        FaultCase{"UnknownNamedArgument", "clip = FFVideoSource(\"%R\", tracks=1)", "no argument named 'tracks'", 3},
        FaultCase{"TrimOutsideTheClip", "clip = Trim(clip, 200, 300)", "Trim: the range holds no frame", 3},
        FaultCase{"CropOutsideThePicture", "clip = clip.crop(0,0,170,120)", "Crop: the area", 3},
        FaultCase{"NoSoundTrack", "A = FFAudioSource(\"%R\",track=0)", "has no sound in track 0", 3},
        FaultCase{"SpliceOfDifferentSizes", "clip = clip + clip.crop(0,0,80,60)", "Splice: the picture sizes differ", 3},
        // A script is never a source of a script (not even of itself).
        FaultCase{"ScriptAsSource", "clip = FFVideoSource(\"%D/~temp3.avs\")", "~temp3.avs\"", 3},
        FaultCase{"OtherPlugin", "LoadPlugin(\"%D/Other.dll\")", "plug-in", 3},
        FaultCase{"MissingImport", "import(\"%D/lib.avsi\")", "Import: cannot open", 3},
        FaultCase{"EmptySubtitlePath", "clip=TextSub(clip,\"\")", "TextSub: no subtitle file", 3},
        FaultCase{"MissingSubtitle", "clip=TextSub(clip,\"%D/1.srt\")", "cannot open the subtitle file", 3},
        FaultCase{"MissingPictureSubtitles", "clip=VobSub(clip,\"%D/movie\")", "VobSub: cannot open the subtitle index", 3},
        FaultCase{"SyntaxError", "clip = clip.crop(0,0,", "expected a value", 3},
        FaultCase{"NoClipResult", "return 5", "does not return a clip", 0}),
    [](const testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

TEST(ScriptFailure, MissingScriptFile)
{
    QTemporaryDir dir;
    // Nothing is written into the new folder, so the path names a file that does not exist.
    const ReadResult r = readScript(dir.path() + "/~temp9.avs");
    EXPECT_FALSE(r.opened);
    EXPECT_NE(r.error.find("~temp9.avs"), std::string::npos) << r.error;
}

}  // namespace

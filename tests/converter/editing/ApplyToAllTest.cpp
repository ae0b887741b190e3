// "Apply to All" over a mixed queue: a crop and overlays set on a 1280x720 clip are copied to
// smaller, portrait and SD pictures; each task gets them fitted to its own picture, and the
// filters of what it will convert build on its source.

#include "converter/editing/ApplyToAll.h"
#include "converter/queue/model/EditFit.h"
#include "converter/queue/model/TaskTree.h"
#include "converter/queue/options/OptionStrings.h"
#include "converter/queue/setup/PictureFilterCheck.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace converter;

namespace {

void ensureMeasuringApplication()
{
    static int argc = 1;
    static char name[] = "apply_to_all_test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

TaskNode* addClip(TaskTree& tree, int width, int height, const QString& name)
{
    TMyRec r;
    r.ImageIndex = TaskKind::MediaFile;
    r.Caption = name;
    r.InputFileName = QStringLiteral("/in/") + name;
    TaskNode* node = CloneTaskNode(tree, r, nullptr);
    auto s = std::make_unique<TOutFileSet>();
    s->FileName = r.InputFileName;
    s->ProfileStr = QStringLiteral("C||k||T||mp4||0&MP4@640*480&h264&25&1000&44100&aac&2&128+&&&&&&&");
    s->IFP_VideoWidth = width;
    s->IFP_VideoHeight = height;
    s->IFP_VideoFrameRate = 25;
    s->IFP_FirstVideoStreamIndex = 0;
    node->data().OutFileSet = std::move(s);
    return node;
}

QString refusalOf(const TMyRec& rec)
{
    std::unique_ptr<TOutFileSet> written = rec.OutFileSet->clone();
    media::TOutputOptions options;
    OutputOptionContext context;
    context.outputFolder = QStringLiteral("/out");
    SetOutputOptions(options, *written, context);
    TMyRec probe;
    probe.ImageIndex = rec.ImageIndex;
    probe.Caption = rec.Caption;
    probe.InputFileName = rec.InputFileName;
    probe.OutFileSet = std::move(written);
    return PictureFilterRefusal(probe, options.Options);
}

}  // namespace

TEST(ApplyToAll, CopiedCropAndOverlaysFitEveryTasksPicture)
{
    ensureMeasuringApplication();
    TaskTree tree;
    TOutFileSet& source = *addClip(tree, 1280, 720, "wide.mp4")->data().OutFileSet;
    source.chkCropChecked = true;
    source.edtCropLeftText = source.edtCropRightText = QStringLiteral("400");
    source.edtCropTopText = source.edtCropBottomText = QStringLiteral("100");
    source.chkAddTextChecked = true;
    source.edtAddTextText = QStringLiteral("RIGHT");
    source.sEdAddTextLeftValue = 1100;
    source.sEdAddTextTopValue = 600;
    source.chkAddImageChecked = true;
    source.edtImageFileText = QStringLiteral("/in/logo.png");
    source.AddBitmap = QImage(64, 48, QImage::Format_ARGB32);
    source.sEdAddImageLeftValue = 1000;
    source.sEdAddImageTopValue = 500;

    const QSize text = OverlayTextSize(source.TextFontDalog, source.edtAddTextText);
    const struct {
        const char* name;
        int width, height;
        int left, right, top, bottom;   // the crop the task takes
        QPoint text, image;             // where its overlays lie
    } cases[] = {
        // Same share of the picture as on the 1280 columns; rows that fit stay.
        {"vga.mp4", 640, 480, 200, 200, 100, 100, {640 - text.width(), 480 - text.height()}, {576, 432}},
        {"small.mp4", 320, 240, 100, 100, 100, 100, {320 - text.width(), 240 - text.height()}, {256, 192}},
        // Portrait phone clip: 225 columns each side, kept even.
        {"phone.mp4", 720, 1280, 224, 224, 100, 100, {720 - text.width(), 600}, {656, 500}},
        {"dvd.vob", 720, 576, 224, 224, 100, 100, {720 - text.width(), 576 - text.height()}, {656, 500}},
        // A larger picture takes the edits as they are.
        {"full.mp4", 1920, 1080, 400, 400, 100, 100, {1100, 600}, {1000, 500}},
    };
    std::vector<TaskNode*> targets;
    for (const auto& c : cases)
        targets.push_back(addClip(tree, c.width, c.height, QString::fromLatin1(c.name)));
    // Before the copy fits them, such a crop leaves no picture and would be refused by name.
    {
        const std::unique_ptr<TOutFileSet> unfitted = source.clone();
        unfitted->IFP_VideoWidth = 640;
        unfitted->IFP_VideoHeight = 480;
        TaskNode* raw = addClip(tree, 640, 480, QStringLiteral("typed.mp4"));
        raw->data().OutFileSet->copyAll(*unfitted);
        raw->data().OutFileSet->FileName = raw->data().InputFileName;
        const QString why = refusalOf(raw->data());
        EXPECT_TRUE(why.contains(QStringLiteral("typed.mp4")) && why.contains(QStringLiteral("crop=-160:"))) << why.toStdString();
        tree.remove(raw);
    }

    EXPECT_EQ(editing::EditApplyToAll(tree, source), int(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const TOutFileSet& t = *targets[i]->data().OutFileSet;
        EXPECT_EQ(t.edtCropLeftText, QString::number(c.left)) << c.name;
        EXPECT_EQ(t.edtCropRightText, QString::number(c.right)) << c.name;
        EXPECT_EQ(t.edtCropTopText, QString::number(c.top)) << c.name;
        EXPECT_EQ(t.edtCropBottomText, QString::number(c.bottom)) << c.name;
        EXPECT_EQ(QPoint(t.sEdAddTextLeftValue, t.sEdAddTextTopValue), c.text) << c.name;
        EXPECT_EQ(QPoint(t.sEdAddImageLeftValue, t.sEdAddImageTopValue), c.image) << c.name;
        EXPECT_TRUE(t.chkCropChecked && t.chkAddTextChecked && t.chkAddImageChecked) << c.name;
        EXPECT_EQ(refusalOf(targets[i]->data()), QString()) << c.name;
    }
    // The source keeps what the user set.
    EXPECT_EQ(source.edtCropLeftText, QStringLiteral("400"));
    EXPECT_EQ(source.sEdAddTextLeftValue, 1100);
}

TEST(EditFit, MarginsWithoutTheirPictureKeepTheirProportionAndLeaveHalf)
{
    const struct {
        CropMargins given;
        int extent, madeOn;
        CropMargins fitted;
    } cases[] = {
        {{400, 400}, 640, 0, {160, 160}},       // the defaults: made on no known picture
        {{600, 200}, 640, 0, {240, 80}},
        {{300, 300}, 640, 0, {300, 300}},       // leaves a picture: kept
        {{700, 100}, 640, 1280, {350, 50}},
        {{400, 400}, 640, 700, {160, 160}},     // made on a picture they did not fit either
        {{0, 0}, 640, 0, {0, 0}},
        {{5, 0}, 4, 0, {2, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitCropMargins(c.given, c.extent, c.madeOn), c.fitted)
            << c.given.first << "/" << c.given.second << " on " << c.extent;
}

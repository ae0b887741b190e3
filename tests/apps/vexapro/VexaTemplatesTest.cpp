// The templates in VexaPro's real window: the Template menu and the chooser change the current
// template and the pictures only when the confirmation is answered Yes; the preview animations
// the build draws load and play.
#include "album/dialogs/template/TemplateFrm.h"
#include "album/lists/TemplatePresets.h"
#include "tests/apps/vexapro/VexaWindowFixture.h"

#include <QAction>
#include <QImageReader>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QToolButton>
#include "tests/support/TestPaths.h"

namespace {

// Creates the test program's single QApplication once, with statics that outlive it.
void makeApplication()
{
    static int argc = 1;
    static char name[] = "vexapro_templates_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    (void)a;
}

// A fixed seed handed to the window, so expected() can replay exactly the draws the window makes
// when it applies a template.
constexpr uint32_t kSeed = 27;

// What a template may change in a picture.
using Fields = QList<std::tuple<int, int, int, double, double>>;
// Takes from each picture, in list order, the five values a template may change. Comparing two
// Fields lists therefore compares every picture one by one.
Fields fields(const QList<album::TMyRec>& pictures)
{
    Fields out;
    for (const album::TMyRec& r : pictures)
        out << std::tuple{r.TransitionID, int(r.PushPullLen), int(r.LenDirection), r.PictureDelay, r.TransitionDelay};
    return out;
}

class VexaTemplates : public VexaWindowFixture {
protected:
    std::unique_ptr<vexapro::TfrmVexto> w;

    void SetUp() override
    {
        makeApplication();
        makeFolders();
        shipLanguage();
        shipProfiles();
        // The built preview animations are copied into this run's program folder. The chooser
        // finds them there, and the test can delete some without touching the build.
        const QDir shipped((testpaths::programDir() + QStringLiteral("/Template")));
        QDir().mkpath(programFolder + QStringLiteral("Template"));
        for (const QString& f : shipped.entryList({QStringLiteral("*.gif")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(f), programFolder + QStringLiteral("Template/") + f));
        vexapro::VexaEnvironment env = environment(2);
        env.templateSeed = [] { return kSeed; };
        w = showWindow(env);
        // Four pictures, the second unchecked.
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 80, 200, 200));
            files << media + QStringLiteral("p%1.png").arg(i);
            ASSERT_TRUE(image.save(files.last()));
        }
        ASSERT_EQ(w->AddImageFiles(files), 4);
        // Unchecks the second picture through the model's check-state role so the tests can see
        // that templates leave it alone.
        w->pictureModel->setData(w->pictureModel->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    }
    // Finds a Template menu entry by its object name using the menu index, which is not the
    // template tag. For example, index 10 is tag 9.
    QAction* item(int menuIndex) const
    {
        return w->findChild<QAction*>(QStringLiteral("menuTemplate%1").arg(menuIndex));
    }
    QString storedTemplate() const
    {
        // "none" is returned when nothing is stored, so a template that was never saved does not
        // read as any tag.
        return common::IniFile(dataFolder + QStringLiteral("Settings.kts"))
            .readString(QStringLiteral("options"), QStringLiteral("Template"), QStringLiteral("none"));
    }
    // The window as a template may change it.
    auto state() const
    {
        // Bundles everything a template can change, including the stored value and whether the
        // first menu entry is checked. A single equality test then proves that a refused template
        // changed nothing.
        return std::tuple{w->Options.Template, w->Options.PictureDelayTime, w->Options.TransitionDelayTime,
                          fields(w->pictureModel->items()), storedTemplate(), item(0)->isChecked()};
    }
    // What applying tag with the window's seed gives the pictures as they stand.
    Fields expected(int tag) const
    {
        // A fresh TemplateDraws with the same seed is applied to the current pictures. This must
        // be called before the template is applied, since the pictures change afterwards.
        album::TemplateDraws draws(kSeed);
        return fields(album::applyTemplate(w->pictureModel->items(), tag, draws).pictures);
    }
};

}  // namespace

TEST_F(VexaTemplates, MenuItemAppliesItsTemplateOnlyWhenConfirmed)
{
    const auto before = state();
    ASSERT_TRUE(item(1)->isEnabled());
    // With answerYes false, the confirmation is asked once and answered No.
    modal.answerYes = false;
    item(1)->trigger();  // "Norvel经典", tag 1
    ASSERT_EQ(modal.questions.size(), 1);
    EXPECT_EQ(modal.questions[0], QStringLiteral("确定要将模版 \" Norvel经典 \" 的设置应用到所有图片吗？"))
        << modal.questions[0].toStdString();
    EXPECT_EQ(state(), before) << "No leaves everything as it was";
    EXPECT_FALSE(item(1)->isChecked());

    modal.answerYes = true;
    const Fields want = expected(1);
    item(1)->trigger();
    EXPECT_EQ(w->Options.Template, 1);
    EXPECT_TRUE(item(1)->isChecked());
    EXPECT_FALSE(item(0)->isChecked());
    EXPECT_EQ(storedTemplate(), QStringLiteral("1"));
    EXPECT_EQ(fields(w->pictureModel->items()), want);
    // The unchecked second picture's transition is compared with its value before the template.
    EXPECT_EQ(std::get<0>(fields(w->pictureModel->items())[1]), std::get<0>(std::get<3>(before)[1]))
        << "the unchecked picture keeps its transition";
    EXPECT_EQ(w->Options.PictureDelayTime, 5000000);
    EXPECT_EQ(w->Options.TransitionDelayTime, 1600000);

    // While a video is made no template can be applied.
    w->Converting = true;
    w->UpdateListCommands();
    EXPECT_FALSE(item(4)->isEnabled());
    EXPECT_FALSE(w->btnTemplate->isEnabled());
    w->Converting = false;
    w->UpdateListCommands();
    EXPECT_TRUE(w->btnTemplate->isEnabled());
}

TEST_F(VexaTemplates, ChooserChangesTheTemplateOnlyWhenTheConfirmationSaysYes)
{
    const auto before = state();
    // The chooser opens on the current template with its animation playing; a row clicked
    // shows that template's; OK hands the row on to the confirmation.
    const auto choose = [&](int row) {
        // row is captured by value because the hook runs later, during the click, after the outer
        // call has returned.
        modal.onDialog = [&, row](QDialog& d) {
            auto* chooser = qobject_cast<album::TfrmTemplate*>(&d);
            ASSERT_TRUE(chooser);
            EXPECT_EQ(chooser->spSkinListBox1->count(), album::kTemplateCount);
            // The chooser is expected to open on the row that matches the current template's tag.
            EXPECT_EQ(chooser->spSkinListBox1->currentRow(), album::templateMenuIndex(w->Options.Template));
            EXPECT_EQ(chooser->preview()->state(), QMovie::Running);
            EXPECT_GT(chooser->preview()->frameCount(), 1);
            chooser->spSkinListBox1->setCurrentRow(row);
            EXPECT_TRUE(chooser->preview()->fileName().endsWith(
                QStringLiteral("Template/T%1.gif").arg(album::kTemplateMenuTags[std::size_t(row)])));
            EXPECT_EQ(chooser->preview()->state(), QMovie::Running);
            chooser->btnOK->click();
        };
        w->btnTemplate->click();
        modal.onDialog = nullptr;
    };

    modal.answerYes = false;
    choose(10);  // "时钟印象", tag 9
    EXPECT_EQ(modal.dialogs, 1);
    ASSERT_EQ(modal.questions.size(), 1);
    EXPECT_TRUE(modal.questions[0].contains(QStringLiteral("时钟印象")));
    EXPECT_EQ(state(), before) << "the chooser's OK followed by No changes nothing";

    modal.answerYes = true;
    choose(10);
    EXPECT_EQ(w->Options.Template, 9);
    EXPECT_TRUE(item(10)->isChecked());
    EXPECT_EQ(storedTemplate(), QStringLiteral("9"));
    // Clock transitions by checked position; the unchecked second picture keeps its own.
    const Fields now = fields(w->pictureModel->items());
    // Transitions follow checked positions. The checked pictures 0, 2 and 3 are positions 0, 1 and
    // 2, and get 144, 145 and 144.
    EXPECT_EQ(std::get<0>(now[0]), 144);
    EXPECT_EQ(std::get<0>(now[1]), std::get<0>(std::get<3>(before)[1]));
    EXPECT_EQ(std::get<0>(now[2]), 145);
    EXPECT_EQ(std::get<0>(now[3]), 144);

    // A row whose preview is missing is reported and the chooser stays; Cancel asks nothing.
    ASSERT_TRUE(QFile::remove(programFolder + QStringLiteral("Template/T4.gif")));
    modal.onDialog = [&](QDialog& d) {
        auto* chooser = qobject_cast<album::TfrmTemplate*>(&d);
        ASSERT_TRUE(chooser);
        // With T4.gif deleted, selecting that row is expected to raise one message naming the
        // file, and the dialog stays open without a result.
        chooser->spSkinListBox1->setCurrentRow(album::templateMenuIndex(4));
        ASSERT_EQ(modal.messages.size(), 1);
        EXPECT_TRUE(modal.messages[0].contains(QStringLiteral("T4.gif")));
        EXPECT_EQ(chooser->result(), 0);
        chooser->btnCancel->click();
    };
    w->btnTemplate->click();
    // Two earlier chooser openings plus this one make three dialogs. Cancel asked nothing, so the
    // question count stays at two and the template stays 9.
    EXPECT_EQ(modal.dialogs, 3);
    EXPECT_EQ(modal.questions.size(), 2);
    EXPECT_EQ(w->Options.Template, 9);
    // A current template without its preview does not open the chooser.
    ASSERT_TRUE(QFile::remove(programFolder + QStringLiteral("Template/T9.gif")));
    // With the current template's preview gone, the click only reports the missing file and no
    // chooser opens, so the dialog count stays at three.
    w->btnTemplate->click();
    EXPECT_EQ(modal.dialogs, 3);
    ASSERT_EQ(modal.messages.size(), 2);
    EXPECT_TRUE(modal.messages[1].contains(QStringLiteral("T9.gif")));
}

TEST(TemplatePreviews, TheBuildDrawsALoopingAnimationForEveryTemplate)
{
    makeApplication();
    for (int tag = 0; tag < album::kTemplateCount; ++tag) {
        // Reads each tag's preview straight from the build's program folder. The test expects a
        // 200 by 150 GIF with more than ten frames, a positive frame delay, and a loop count of
        // -1, which QImageReader uses for an animation that repeats for ever.
        QImageReader reader(album::templatePreviewFile((testpaths::programDir() + QStringLiteral("/")), tag));
        ASSERT_TRUE(reader.canRead()) << tag << ": " << reader.errorString().toStdString();
        EXPECT_EQ(reader.format(), "gif");
        EXPECT_GT(reader.imageCount(), 10) << tag;
        EXPECT_EQ(reader.loopCount(), -1) << tag << " loops for ever";
        EXPECT_EQ(reader.size(), QSize(200, 150));
        EXPECT_GT(reader.nextImageDelay(), 0);
    }
}

// The header, trailer, frame and background dialog: its rules without a window, then the
// dialog itself with the real picture editor, offscreen.
#include "album/dialogs/more/MoreSetFrm.h"
#include "album/render/texts/AlbumTexts.h"
#include "tests/support/ModalDoubles.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace album;

namespace {

// Creates the one QApplication on first call and returns it on every later call, since widgets
// need one and Qt allows only one per process; argc and argv are static because QApplication keeps
// referring to them after construction.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "more_dialog_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Each test gets its own temporary folder for pictures, and a modal object that records the
// messages shown (modal.messages) and runs modal.onDialog in place of any dialog the code under
// test opens.
class MoreSet : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ModalDoubles modal;

    void SetUp() override { app(); }
    // Mixed case on purpose: names keep their case.
    QString picture(const QString& name, QColor colour, QSize size = {80, 60})
    {
        // Writes a solid-colour image into the temporary folder, with the format chosen from the
        // name's extension; a failed save fails the test, but the path is still returned.
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QString broken(const QString& name)
    {
        // Writes plain text under a picture name, so loading it as an image fails with a reason
        // from the loader.
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
        return path;
    }
    // Installs modal's hooks into the setup's services before copying those services to the
    // picture editor, so the editor the dialog opens also reports through the same hooks.
    MoreSetSetup setup(const AlbumExtras& x)
    {
        MoreSetSetup s;
        s.extras = x;
        modal.install(s.services);
        s.editor.services = s.services;
        return s;
    }
};

}  // namespace

TEST_F(MoreSet, OkWritesThePagesIntoTheExtras)
{
    const QString header = picture(QStringLiteral("Titles Header.PNG"), Qt::yellow);
    const QString frame = picture(QStringLiteral("Frame.png"), Qt::white);
    AlbumExtras before;
    before.HeaderAddTexts = QStringLiteral("|%|1&old");
    before.TrailerAddTexts = QStringLiteral("|%|1&gone");
    // Each case pairs a form with the extras moreSetOk should give. Seconds become microseconds: a
    // header of 7 s gives HeaderDuration 7000000, and with the header's fourth field set the music
    // starts 7000000 later, hence the offset of -7000000. A page is on only if it is ticked and
    // its file exists, so an unticked header, a missing file or a ticked frame without a file all
    // give off and duration 0.
    struct Case {
        const char* label;
        MoreSetForm form;
        bool headerOn;
        int64_t headerDuration, offset;
        bool trailerOn, frameOn;
        bool trailerTextsKept;
    } cases[] = {
        {"header 7 s with the music", {true, header, 7, true, false, {}, 5, false, {}, false, {}}, true, 7000000,
         -7000000, false, false, false},
        {"header unchecked", {false, header, 7, true, false, {}, 5, false, {}, false, {}}, false, 0, 0, false, false,
         false},
        {"header file gone", {true, header + QStringLiteral(".gone"), 7, false, false, {}, 5, false, {}, false, {}},
         false, 0, 0, false, false, false},
        {"frame checked without a file", {false, {}, 5, false, true, header, 3, true, {}, false, {}}, false, 0, 0, true,
         false, true},
        {"frame and trailer", {false, {}, 5, false, true, header, 100, true, frame, false, {}}, false, 0, 0, true, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AlbumExtras x = moreSetOk(before, c.form);
        EXPECT_EQ(x.HeaderEnabled, c.headerOn);
        // The header's path is stored as typed even when the page is off or the file is missing.
        EXPECT_EQ(x.HeaderFile, c.form.headerFile);  // case kept
        EXPECT_EQ(x.HeaderDuration, c.headerDuration);
        EXPECT_EQ(x.AudioStartOffset, c.offset);
        EXPECT_EQ(x.TrailerEnabled, c.trailerOn);
        // Worked example: the last case's 100 s trailer gives 100000000, and a trailer that is off
        // stores 0.
        EXPECT_EQ(x.TrailerDuration, c.trailerOn ? int64_t(c.form.trailerSeconds) * 1000000 : 0);
        EXPECT_EQ(x.FrameImageEnabled, c.frameOn);
        EXPECT_EQ(x.FrameImageFile, c.form.frameFile);
        // An emptied file drops its overlays; a file kept keeps them.
        EXPECT_EQ(x.HeaderAddTexts, c.form.headerFile.isEmpty() ? QString() : before.HeaderAddTexts);
        // Trailer overlays survive only in the two cases whose form names a trailer file.
        EXPECT_EQ(x.TrailerAddTexts.isEmpty(), !c.trailerTextsKept);
    }
    // The form as it opens reads the same extras back.
    AlbumExtras on = moreSetOk(before, {true, header, 7, true, true, header, 9, true, frame, true, header});
    const MoreSetForm f = moreSetForm(on);
    EXPECT_EQ(f, (MoreSetForm{true, header, 7, true, true, header, 9, true, frame, true, header}));
}

TEST_F(MoreSet, AnUnreadablePictureIsRefusedWithItsReasonAndTheGoodOneIsTaken)
{
    const QString bad = broken(QStringLiteral("Bad.jpg"));
    const QString good = picture(QStringLiteral("Good.JPG"), Qt::blue);
    MoreSetSetup s = setup({});
    QStringList folders;
    s.folderChosen = [&](ExtraPage p, const QString& folder) { folders << QString::number(int(p)) + folder; };
    TfrmMoreSet d(std::move(s));
    // A picture that will not load is refused before anything is stored: the name box stays empty,
    // no folder is reported and the edit button stays off.
    d.chooseFile(ExtraPage::Header, bad);
    ASSERT_EQ(modal.messages.size(), 1);
    // The message is the PictureUnusable text, then the path, then the loader's reason on further
    // lines.
    EXPECT_TRUE(modal.messages[0].startsWith(albumText(QStringLiteral("Selectfrm"), QStringLiteral("PictureUnusable"))));
    EXPECT_TRUE(modal.messages[0].contains(bad));
    EXPECT_GT(modal.messages[0].split('\n').size(), 2);  // and the loader's reason
    EXPECT_TRUE(d.edtHeaderFile->text().isEmpty());
    EXPECT_TRUE(folders.isEmpty());
    EXPECT_FALSE(d.btnEditHeaderFile->isEnabled());

    d.chooseFile(ExtraPage::Header, good);
    EXPECT_EQ(modal.messages.size(), 1);
    EXPECT_EQ(d.edtHeaderFile->text(), good);
    // Only an accepted picture reports its folder, tagged with the page number (0 for the header)
    // and ending in a slash.
    EXPECT_EQ(folders, QStringList{QStringLiteral("0") + dir.path() + QLatin1Char('/')});
    EXPECT_TRUE(d.btnEditHeaderFile->isEnabled());
    EXPECT_TRUE(d.btnRemoveHeader->isEnabled());
    EXPECT_FALSE(d.ImageHeader->pixmap().isNull());
}

TEST_F(MoreSet, BackspaceEmptiesOnlyItsOwnFileEdit)
{
    AlbumExtras x;
    x.BackgroundFile = picture(QStringLiteral("Bg.png"), Qt::gray);
    x.BackgroundEnabled = true;
    x.FrameImageFile = picture(QStringLiteral("Frame.png"), Qt::white);
    x.FrameImageEnabled = true;
    MoreSetSetup s = setup(x);
    // Page 3 opens the background tab, which is the one whose file edit the keys go to.
    s.page = 3;
    TfrmMoreSet d(std::move(s));
    EXPECT_EQ(d.PageControl->currentIndex(), 3);
    EXPECT_TRUE(d.gbBG->isChecked());
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // A typed letter leaves the path unchanged; only Backspace acts, and it clears the whole path
    // rather than one character.
    QApplication::sendEvent(d.edtBGFile, &typed);
    EXPECT_EQ(d.edtBGFile->text(), x.BackgroundFile);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(d.edtBGFile, &back);
    EXPECT_TRUE(d.edtBGFile->text().isEmpty());
    // Clearing the path also clears the preview and disables Remove, while the frame's edit on
    // another page is untouched.
    EXPECT_FALSE(d.btnRemoveBG->isEnabled());
    EXPECT_TRUE(d.ImageBG->pixmap().isNull());
    EXPECT_EQ(d.edtFrameImageFile->text(), x.FrameImageFile);
    d.btnOkClick();
    // OK then stores the background as off because its file is empty, and leaves the frame on.
    EXPECT_FALSE(d.extras().BackgroundEnabled);
    EXPECT_TRUE(d.extras().FrameImageEnabled);
}

// Overlays stored by the picture editor's OK stay when this dialog is cancelled; the other
// pages' changes do not, and neither does an editor closed with Cancel.
TEST_F(MoreSet, EditorOverlaysStayOnCancelAndNothingElse)
{
    AlbumExtras x;
    x.HeaderFile = picture(QStringLiteral("Header.png"), Qt::darkGreen, {320, 200});
    x.HeaderEnabled = true;
    x.HeaderDuration = 3000000;
    bool editorOk = true;
    QString caption;
    bool onlyOverlays = false;
    // Runs in place of the picture editor's modal loop. It records the caption, checks that only
    // the overlay tab (index 2) shows, with Next and Apply to all hidden, adds one text and closes
    // the editor with OK or Cancel depending on editorOk.
    modal.onDialog = [&](QDialog& dialog) {
        auto* e = qobject_cast<editor::TfrmEdit*>(&dialog);
        ASSERT_TRUE(e);
        caption = e->windowTitle();
        onlyOverlays = !e->PageControl1->isTabVisible(0) && !e->PageControl1->isTabVisible(1) &&
                       e->PageControl1->currentIndex() == 2 && e->btnNext->isHidden() && e->btnApplyToAll->isHidden();
        e->edtAddText->setText(QStringLiteral("Our Wedding"));
        e->btnAddTextClick();
        if (editorOk)
            e->btnOkClick();
        else
            e->btnCancelClick();
    };
    {
        TfrmMoreSet d(setup(x));
        d.sedtHeader->setValue(9);
        d.editOverlays(false);
        EXPECT_EQ(caption, fixedAlbumTexts().HeaderEditCaption);
        EXPECT_TRUE(onlyOverlays);
        // After Cancel the overlays the editor saved with OK are kept, but the header duration
        // changed to 9 in the spin box is not.
        d.reject();
        const AlbumExtras after = d.extras();
        EXPECT_TRUE(after.HeaderAddTexts.contains(QStringLiteral("Our Wedding")));
        EXPECT_EQ(after.HeaderDuration, 3000000);  // the spin's change is not taken
        EXPECT_EQ(after.HeaderFile, x.HeaderFile);
    }
    {
        // With the editor closed by Cancel and the dialog cancelled too, the extras come back
        // exactly as given.
        editorOk = false;
        TfrmMoreSet d(setup(x));
        d.editOverlays(false);
        d.reject();
        EXPECT_EQ(d.extras(), x);
    }
    {
        // The trailer's editor has its own caption and writes the trailer only.
        editorOk = true;
        AlbumExtras t = x;
        // The trailer reuses the header's picture; editOverlays(true) edits the trailer, so only
        // TrailerAddTexts gains the text.
        t.TrailerFile = x.HeaderFile;
        TfrmMoreSet d(setup(t));
        d.editOverlays(true);
        EXPECT_EQ(caption, fixedAlbumTexts().TrailerEditCaption);
        EXPECT_TRUE(d.extras().TrailerAddTexts.contains(QStringLiteral("Our Wedding")));
        EXPECT_TRUE(d.extras().HeaderAddTexts.isEmpty());
    }
}

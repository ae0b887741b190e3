/*
 * Drives the picture editor dialog TfrmEdit through its widgets and synthetic key and mouse
 * events, with a list model of pictures saved into a temporary folder. Each test adds pictures
 * with known pixels, sometimes writes overlay strings into their records, and opens the dialog on
 * a row and page. Opening the dialog installs recorded answers for its questions and messages, and
 * a store callback that writes edited copies into Temp/. The tests then click controls and check
 * the model's records, the overlay strings the dialog builds, its preview image and the stored
 * copies. One parameterised suite repeats Apply to All for each apply item.
 */
#include "album/dialogs/editor/EditFrm.h"
#include "album/dialogs/editor/EditedPicture.h"
#include "album/render/overlays/TextPaths.h"
#include "album/render/texts/AlbumTexts.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/FontListChecks.h"
#include "tests/support/ModalDoubles.h"
#include "tests/support/QuarterPicture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QProgressBar>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

using namespace album;
using namespace album::editor;

namespace {

// Creates one widget application for the whole binary, kept alive for every test. argc and argv
// are static because Qt needs them to stay valid for the application's lifetime.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "editor_dialog_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A picture whose every pixel differs from its mirror images.
QImage numbered(int w, int h)
{
    // Red follows x and green follows y, for example (3, 5) is qRgb(3, 5, 36). A mirrored or
    // turned copy therefore shows different pixels at the same place.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    return img;
}

// ARGB keeps the colour's alpha when the picture is saved as PNG, so half-transparent overlays
// blend.
QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Builds one text entry in the editor's overlay format. For example, textEntry(true, "Hi", 5, 6,
// "Sans") gives "|%|1&Hi|&|5&6&Sans&40&2&255&65280&1&1&100". Concatenated entries form a whole
// AddTexts string.
QString textEntry(bool on, const QString& text, int left, int top, const QString& font, int size = 40)
{
    return QStringLiteral("|%|%1&%2|&|%3&%4&%5&%6&2&255&65280&1&1&100")
        .arg(on ? 1 : 0)
        .arg(text)
        .arg(left)
        .arg(top)
        .arg(font)
        .arg(size);
}

// Sends the event straight to the widget, which handles it before the call returns. Presses and
// releases name the left button, while a move names no button and carries the held ones in
// buttons.
void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Focus and select-all make the first key replace the old text. Each character is then sent as a
// key press carrying that text, so the line edit inserts it and emits its edit signals as if
// typed.
void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

class EditorDialog : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Program folder for the dialog; SetUp creates its pictures/rim folder so rim pictures can be
    // saved there.
    QString program = dir.filePath(QStringLiteral("prog/"));
    QString temp = dir.filePath(QStringLiteral("Temp/"));
    QString font;
    AlbumListModel model{AlbumListModel::Kind::Pictures};
    ModalDoubles modal;

    void SetUp() override
    {
        app();
        font = overlays::resolveFontFamily(QString());
        modal.openMs = 0;
        QDir().mkpath(program + QStringLiteral("pictures/rim"));
    }

    QString picture(const QString& name, const QImage& image)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Like the worker suite's add, but it also sets Text to the file name and TransitionID to 5,
    // so a copied transition shows as a change.
    int add(const QString& name, const QImage& image)
    {
        TMyRec r;
        r.Id = QStringLiteral("Pictrues%1").arg(model.count() + 1);
        r.Text = name;
        r.OriginalImageFileName = r.ImageFileName = picture(name, image);
        r.ImageSizeW = image.width();
        r.ImageSizeH = image.height();
        r.TransitionID = 5;
        return model.append(r);
    }

    // The row's record with these added texts and pictures (each enabled when it has one).
    TMyRec overlaid(int row, const QString& texts, const QString& images)
    {
        TMyRec r = model.at(row);
        r.hasAddText = overlays::hasEnabledEntry(texts);
        r.AddTexts = texts;
        r.hasAddImage = overlays::hasEnabledEntry(images);
        r.AddImages = images;
        model.replace(row, r);
        return r;
    }

    // Wires the dialog to the model, the program folder, the recorded modal answers and a store
    // callback that writes edited copies into temp. It shows the dialog and processes events, so
    // the dialog is laid out before the test reads it.
    std::unique_ptr<TfrmEdit> open(int row, int page)
    {
        EditorSetup s;
        s.pictures = &model;
        s.row = row;
        s.page = page;
        s.programFolder = program;
        s.applicationTitle = QStringLiteral("VexaPro");
        modal.install(s.services);
        s.storePicture = [this](TMyRec& r) { storeEditedPictureFromFile(r, temp); };
        s.editedFolder = temp;
        auto d = std::make_unique<TfrmEdit>(s);
        d->show();
        QApplication::processEvents();
        return d;
    }

    // Pumps events until the dialog hides itself or 20 s pass. This is used where OK starts a
    // background apply and the dialog closes only after it ends.
    static void waitClosed(TfrmEdit& d)
    {
        QElapsedTimer clock;
        clock.start();
        while (d.isVisible() && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(EditorDialog, OverlayStringsThroughTheLists)
{
    const int row = add(QStringLiteral("a.png"), numbered(80, 60));
    TMyRec r = model.at(row);
    // Two entries, both disabled.
    const QString disabled = textEntry(false, QStringLiteral("A"), 1, 2, font) + textEntry(false, QStringLiteral("B"), 3, 4, font);
    r.AddTexts = disabled;
    model.replace(row, r);
    auto d = open(row, 2);

    // Disabled entries only: listed unchecked, nothing selected, the default text shown.
    ASSERT_EQ(d->lstAddText->count(), 2);
    EXPECT_EQ(d->lstAddText->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(d->lstAddText->currentRow(), -1);
    EXPECT_EQ(d->edtAddText->text(), albumText(QStringLiteral("Main"), QStringLiteral("InputText")));
    EXPECT_EQ(d->addTexts(), disabled);

    // Typing edits the selected row, unchecked as it is; Add then appends a checked row that
    // becomes the selected enabled one.
    d->lstAddText->setCurrentRow(1);
    // setCurrentRow does not emit itemClicked, so the click is emitted by hand to run the dialog's
    // selection handler.
    emit d->lstAddText->itemClicked(d->lstAddText->item(1));
    EXPECT_EQ(d->overlayState().SelectedText, -1);
    type(d->edtAddText, QStringLiteral("Hello"));
    EXPECT_EQ(d->lstAddText->item(1)->text(), QStringLiteral("Hello"));
    ASSERT_TRUE(d->btnAddText->isEnabled());
    d->btnAddText->click();
    ASSERT_EQ(d->lstAddText->count(), 3);
    EXPECT_EQ(d->lstAddText->item(2)->checkState(), Qt::Checked);
    // Row 1 stayed unchecked, so SelectedText was -1. The new checked row 2 is the only enabled
    // entry, and SelectedText becomes 0.
    EXPECT_EQ(d->overlayState().SelectedText, 0);
    // Order is kept: entry A is unchanged, row 1 now holds the disabled Hello, and the new enabled
    // Hello follows.
    EXPECT_TRUE(d->addTexts().startsWith(textEntry(false, QStringLiteral("A"), 1, 2, font) + QStringLiteral("|%|0&Hello|&|")));
    EXPECT_TRUE(d->addTexts().contains(QStringLiteral("|%|1&Hello|&|")));

    // Up moves the row and keeps it selected; checking a row rewrites its flag.
    d->btnTextUp->click();
    EXPECT_EQ(d->lstAddText->item(1)->text(), QStringLiteral("Hello"));
    EXPECT_EQ(d->lstAddText->currentRow(), 1);
    d->lstAddText->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(d->addTexts().startsWith(QStringLiteral("|%|1&A|&|")));

    // A text with a separator is refused in the text box and reaches no entry.
    type(d->edtAddText, QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(d->lblTextNote->text(), albumText(QStringLiteral("Editfrm"), QStringLiteral("Separator")));
    EXPECT_FALSE(d->btnAddText->isEnabled());
    EXPECT_FALSE(d->addTexts().contains(QStringLiteral("Jerry")));
    // Parsing the string again still gives three entries, so nothing from the refused text got
    // into it.
    OverlayList reread(OverlayKind::Text);
    reread.load(d->addTexts());
    EXPECT_EQ(reread.count(), 3);

    // Deleting down to the last row leaves an empty string and the default text.
    for (int k = 0; k < 3; ++k) {
        d->lstAddText->setCurrentRow(0);
        emit d->lstAddText->itemClicked(d->lstAddText->item(0));
        d->btnDeleteText->click();
    }
    EXPECT_EQ(d->lstAddText->count(), 0);
    EXPECT_EQ(d->addTexts(), QString());
    EXPECT_EQ(d->edtAddText->text(), albumText(QStringLiteral("Main"), QStringLiteral("InputText")));
    // Application writes the empty string to the record and clears hasAddText.
    d->btnApplication->click();
    EXPECT_EQ(model.at(row).AddTexts, QString());
    EXPECT_FALSE(model.at(row).hasAddText);
}

TEST_F(EditorDialog, PreviousNextWrapAndOkWritesThePictureShown)
{
    for (int i = 0; i < 3; ++i)
        add(QStringLiteral("p%1.png").arg(i), numbered(40 + i, 30));
    const TMyRec untouched = model.at(0);
    {
        // OK without a change closes and leaves the record as it was.
        auto d = open(0, 0);
        d->btnOk->click();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(model.at(0).ImageFileName, untouched.ImageFileName);
        EXPECT_FALSE(model.at(0).beEdited);
        EXPECT_FALSE(d->edited());
    }
    auto d = open(0, 1);
    d->chbFlipReverse->click();
    // The recorded question will be answered No.
    modal.answerYes = false;
    d->btnPre->click();  // the first wraps to the last; No drops the change
    EXPECT_EQ(modal.questions.size(), 1);
    EXPECT_EQ(d->currentRow(), 2);
    EXPECT_FALSE(model.at(0).FlipHorizontal);
    // With the change dropped nothing is pending, so Application is disabled.
    EXPECT_FALSE(d->btnApplication->isEnabled());

    d->chbVertReverse->click();
    modal.answerYes = true;
    d->btnNext->click();  // the last wraps to the first; Yes writes the picture left
    EXPECT_EQ(modal.questions.size(), 2);
    EXPECT_EQ(d->currentRow(), 0);
    EXPECT_TRUE(model.at(2).FlipVertical);
    EXPECT_TRUE(model.at(2).beEdited);
    // The newly shown picture comes with its own flags, cleared.
    EXPECT_FALSE(d->chbVertReverse->isChecked());

    // OK writes the picture now shown, not the one the dialog opened on or passed.
    d->chbTurnRigth->click();
    d->chbTurnRigth90->click();
    d->btnOk->click();
    EXPECT_EQ(model.at(0).Rotate, 90);
    EXPECT_EQ(model.at(2).Rotate, 0);
    // The 40 x 30 picture turned by 90 is 30 wide.
    EXPECT_EQ(model.at(0).ImageSizeW, 30);
}

TEST_F(EditorDialog, FlipOnlyReachesTheComposedPicture)
{
    // Left half red, right half blue.
    QImage halves(64, 32, QImage::Format_RGB32);
    halves.fill(Qt::red);
    QPainter(&halves).fillRect(32, 0, 32, 32, Qt::blue);
    const int row = add(QStringLiteral("halves.png"), halves);
    auto d = open(row, 1);
    d->chbFlipReverse->click();
    d->btnOk->click();
    const TMyRec& r = model.at(row);
    EXPECT_TRUE(r.beEdited);
    EXPECT_TRUE(r.FlipHorizontal);
    EXPECT_EQ(r.ImageFileName, temp + r.Id + QStringLiteral(".jpg"));
    const QImage stored(r.ImageFileName);
    ASSERT_FALSE(stored.isNull());
    // After the horizontal flip, the left edge is blue and the right edge red. The 200 threshold
    // allows for JPEG loss.
    EXPECT_GT(qBlue(stored.pixel(2, 16)), 200);
    EXPECT_GT(qRed(stored.pixel(61, 16)), 200);
}

// A flip mirrors the picture as the user sees it, after the turn, in the preview and in the
// copy the video is drawn from. The source has four coloured quarters: r(ed) top left,
// g(reen) top right, b(lue) bottom left, y(ellow) bottom right; each case names the colours
// seen at the top left, top right, bottom left and bottom right corners.
TEST_F(EditorDialog, FlipsMirrorTheTurnedPictureAsSeen)
{
    const QImage quarters = quarterPicture();
    const int row = add(QStringLiteral("quarters.png"), quarters);
    struct Case {
        int rotation;
        bool horizontal, vertical;
        const char* seen;
    };
    // Turning right by 90 puts the bottom left quarter at the top left, so the plain turn gives
    // "bryg". Flipping that horizontally gives "rbgy", showing that the flip works on the turned
    // picture.
    const Case cases[] = {
        {0, false, false, "rgby"},   {0, true, false, "gryb"},   {0, false, true, "byrg"},
        {90, false, false, "bryg"},  {90, true, false, "rbgy"},  {90, false, true, "ygbr"},
        {180, false, false, "ybgr"}, {180, true, false, "byrg"}, {180, false, true, "gryb"},
        {270, false, false, "gyrb"}, {270, true, false, "ygbr"}, {270, false, true, "rbgy"},
    };
    auto d = open(row, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << (c.horizontal ? " horizontal" : "")
                                        << (c.vertical ? " vertical" : ""));
        // State carries over between cases, so the turn box is clicked only when its state must
        // change. Then the case's angle is picked.
        if (d->chbTurnRigth->isChecked() != (c.rotation > 0))
            d->chbTurnRigth->click();
        if (c.rotation == 90)
            d->chbTurnRigth90->click();
        else if (c.rotation == 180)
            d->chbTurnRigth180->click();
        else if (c.rotation == 270)
            d->chbTurnRigth270->click();
        if (d->chbFlipReverse->isChecked() != c.horizontal)
            d->chbFlipReverse->click();
        if (d->chbVertReverse->isChecked() != c.vertical)
            d->chbVertReverse->click();
        // Turns of 0 and 180 keep the picture landscape, so the preview is wider than it is tall.
        const bool upright = c.rotation % 180 == 0;
        const QImage preview = d->previewImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(preview.width() > preview.height(), upright);
        EXPECT_EQ(quarterCorners(preview), c.seen) << "preview";

        if (d->btnApplication->isEnabled())  // the first case is the picture as it came
            d->btnApplication->click();
        const TMyRec& r = model.at(row);
        EXPECT_EQ(r.Rotate, c.rotation);
        EXPECT_EQ(r.FlipHorizontal, c.horizontal);
        EXPECT_EQ(r.FlipVertical, c.vertical);
        // The copy is stored at full size, 120 x 80 upright and 80 x 120 when turned a quarter.
        const QImage video = QImage(r.ImageFileName).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(video.isNull());
        EXPECT_EQ(video.size(), upright ? QSize(120, 80) : QSize(80, 120));
        EXPECT_EQ(quarterCorners(video), c.seen) << "the video's copy";
    }
}

// A photo marked with an EXIF orientation is edited as it is seen: the preview shows it upright at
// its aspect as seen, and a turn turns the upright picture, in the preview and the video's copy.
TEST_F(EditorDialog, AMarkedPhotoIsPreviewedAndTurnedAsSeen)
{
    // The pixels are stored at 600 x 400; the orientation mark decides how the photo is seen.
    const QImage stored = quarterPicture().scaled(600, 400);
    for (int orientation : {3, 6, 8}) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        const bool turned = exifQuarterTurned(orientation);
        TMyRec r;
        r.Id = QStringLiteral("Pictrues%1").arg(model.count() + 1);
        r.OriginalImageFileName = r.ImageFileName = dir.filePath(QStringLiteral("phone%1.jpg").arg(orientation));
        ASSERT_TRUE(saveMarkedJpeg(stored, r.OriginalImageFileName, orientation));
        // The record holds the size as seen, with width and height swapped when the mark turns the
        // photo a quarter.
        r.ImageSizeW = turned ? 400 : 600;
        r.ImageSizeH = turned ? 600 : 400;
        const int row = model.append(r);
        auto d = open(row, 1);
        const std::string seen = kExifSeenCorners[orientation];
        QImage preview = d->previewImage();
        // Seen landscape, 600 x 400 fits 630 x 420 at 600/630 ≈ 0.95 source pixels per preview
        // pixel. Seen upright, 400 x 600 fits 280 x 420 at 600/420 ≈ 1.43.
        EXPECT_EQ(preview.size(), turned ? QSize(280, 420) : QSize(630, 420));
        EXPECT_DOUBLE_EQ(d->previewScale(), turned ? 600.0 / 420 : 600.0 / 630);
        EXPECT_EQ(quarterCorners(preview), seen);

        d->chbTurnRigth->click();
        d->chbTurnRigth90->click();
        preview = d->previewImage();
        // The turn swaps the preview's shape, and the video's copy is stored at full size in the
        // turned shape.
        EXPECT_EQ(preview.size(), turned ? QSize(630, 420) : QSize(280, 420));
        EXPECT_EQ(quarterCorners(preview), turnedCorners(seen, 90));
        d->btnApplication->click();
        const QImage video(model.at(row).ImageFileName);
        EXPECT_EQ(video.size(), turned ? QSize(600, 400) : QSize(400, 600));
        EXPECT_EQ(quarterCorners(video), turnedCorners(seen, 90));
    }
}

TEST_F(EditorDialog, PreviewIsWhatTheVideoGets)
{
    // 420 x 690 turned by 90 fills the preview at scale 1, so the two can be compared exactly.
    const QString star = picture(QStringLiteral("star.png"), filled(30, 20, QColor(0, 200, 0, 180)));
    const int row = add(QStringLiteral("tall.png"), numbered(420, 690));
    TMyRec r = overlaid(row, textEntry(true, QStringLiteral("Ab"), 40, 50, font),
                        QStringLiteral("|%|1&") + star + QStringLiteral("|&|300&200&200&150&80"));
    r.Rotate = 90;
    r.FlipHorizontal = true;
    r.FlipVertical = true;
    model.replace(row, r);
    auto d = open(row, 0);
    EXPECT_DOUBLE_EQ(d->previewScale(), 1.0);
    const QImage source(r.OriginalImageFileName);
    // The reference is built by composePicture from the source and the record's edits.
    const QImage video = overlays::composePicture(source.convertToFormat(QImage::Format_RGB32), editsOf(r)).image;
    const QImage preview = d->previewImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(preview.size(), QSize(690, 420));
    // Pixel for pixel, the texts' anti-aliased rims too, whatever the font engine drew before or
    // between the two (the dialog's own controls draw text in between).
    EXPECT_EQ(preview, video.convertToFormat(QImage::Format_RGB32));
}

TEST_F(EditorDialog, MouseMovesTextsAndResizesPictures)
{
    const QString box = picture(QStringLiteral("box.png"), filled(100, 50, Qt::yellow));
    // 1380 x 840 fits 690 x 420 at scale 2.
    const int row = add(QStringLiteral("wide.png"), numbered(1380, 840));
    overlaid(row, textEntry(true, QStringLiteral("Drag"), 100, 60, font),
             QStringLiteral("|%|1&") + box + QStringLiteral("|&|200&100&100&100&100"));
    auto d = open(row, 2);
    ASSERT_DOUBLE_EQ(d->previewScale(), 2.0);
    ASSERT_TRUE(d->Image1->isVisible());
    // The text label sits at the text's position halved: (100, 60) / 2 = (50, 30).
    EXPECT_EQ(d->Image1->pos(), QPoint(50, 30));

    // 30 preview pixels to the right at scale 2 add 60 to the left.
    mouse(d->Image1, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    mouse(d->Image1, QEvent::MouseMove, {35, 5}, Qt::LeftButton);
    mouse(d->Image1, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    EXPECT_EQ(d->edtTextLeft->value(), 160);
    EXPECT_EQ(d->edtTextTop->value(), 60);
    EXPECT_TRUE(d->addTexts().contains(QStringLiteral("Drag|&|160&60&")));

    // The rectangle shown is the picture's left and top halved, (200, 100) / 2 = (100, 50),
    // extending 100 x 50 / 2 = 50 x 25 preview pixels, hence 150 and 75.
    d->PageControl1->setCurrentIndex(3);
    const overlays::SideRect shown = d->overlayState().SelectedImageRect;
    EXPECT_EQ(shown, (overlays::SideRect{100, 50, 150, 75}));
    // The bottom-right handle dragged by (20, 10): 70 x 35 preview pixels of a 100 x 50 picture.
    mouse(d->ImagePreview, QEvent::MouseButtonPress, {150, 75}, Qt::LeftButton);
    mouse(d->ImagePreview, QEvent::MouseMove, {170, 85}, Qt::LeftButton);
    mouse(d->ImagePreview, QEvent::MouseButtonRelease, {170, 85}, Qt::NoButton);
    // 70 x 35 preview pixels are 140 x 70 picture pixels, 140 % of 100 x 50. The left edge stays
    // at 200.
    EXPECT_EQ(d->edtHPecent->value(), 140);
    EXPECT_EQ(d->edtVPecent->value(), 140);
    EXPECT_EQ(d->edtImageLeft->value(), 200);
    // Moving it by (10, 5) inside.
    mouse(d->ImagePreview, QEvent::MouseButtonPress, {120, 60}, Qt::LeftButton);
    mouse(d->ImagePreview, QEvent::MouseMove, {130, 65}, Qt::LeftButton);
    mouse(d->ImagePreview, QEvent::MouseButtonRelease, {130, 65}, Qt::NoButton);
    // (10, 5) preview pixels move the picture by (20, 10), from (200, 100) to (220, 110), with its
    // size kept.
    EXPECT_EQ(d->edtImageLeft->value(), 220);
    EXPECT_EQ(d->edtImageTop->value(), 110);
    EXPECT_EQ(d->edtHPecent->value(), 140);

    d->btnOk->click();
    EXPECT_TRUE(model.at(row).AddTexts.contains(QStringLiteral("Drag|&|160&60&")));
    // The stored entry ends with the new left, top and both percentages, and its last field
    // unchanged.
    EXPECT_TRUE(model.at(row).AddImages.endsWith(QStringLiteral("|&|220&110&140&140&100")));
}

// The text page lists the families as the lyrics dialog does: once each, by their plain names
// ("C059", never "C059 [urw]"); a new text's font draws Chinese, without a note about the
// default font the machine lacks.
TEST_F(EditorDialog, FontsAreListedByTheirPlainNamesAndANewTextDrawsChinese)
{
    auto d = open(add(QStringLiteral("f.png"), numbered(138, 84)), 2);
    expectPlainFamilyList(*d->cbxFontName);
    EXPECT_TRUE(drawsChinese(d->cbxFontName->currentText())) << d->cbxFontName->currentText().toStdString();
    EXPECT_TRUE(d->lblTextNote->text().isEmpty()) << d->lblTextNote->text().toStdString();
}

TEST_F(EditorDialog, MissingFontAndMissingRim)
{
    const int row = add(QStringLiteral("f.png"), numbered(138, 84));
    // A Chinese character in a font family that is not installed.
    TMyRec r = overlaid(row, textEntry(true, QStringLiteral("字X"), 5, 5, QStringLiteral("No Such Font Qwerty")), {});
    r.EnableEdge = true;
    r.AddEdgeImage = program + QStringLiteral("pictures/rim/gone.png");
    model.replace(row, r);
    auto d = open(row, 2);
    // The dialog shows the family the resolver picks in its place, and its note names that family.
    const QString used = overlays::resolveFontFamily(QStringLiteral("No Such Font Qwerty"));
    EXPECT_EQ(d->cbxFontName->currentText(), used);
    EXPECT_TRUE(d->lblTextNote->text().contains(used));
    // The text is drawn with the stand-in, without the gone rim, and the user is told once.
    EXPECT_NE(d->previewImage(), overlays::transformPicture(numbered(138, 84), {}).scaled(690, 420));
    // Two more redraws, yet the missing rim is reported only once.
    d->UpdatePreview();
    d->UpdatePreview();
    QApplication::processEvents();
    const QString told = albumTexts().format(QStringLiteral("Editfrm"), QStringLiteral("RimMissing"),
                                             {QStringLiteral("gone.png")});
    EXPECT_EQ(modal.messages.count(told), 1);
    // A flip makes a change for OK to write, and the record then loses the missing rim.
    d->chbFlipReverse->click();
    d->btnOk->click();
    EXPECT_FALSE(model.at(row).EnableEdge);
    EXPECT_TRUE(model.at(row).AddEdgeImage.isEmpty());
}

// One apply item, with the name used in the instantiated test's name.
struct ApplyCase {
    ApplyItem item;
    const char* name;
};

class ApplyToAllItems : public EditorDialog, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyToAllItems, CopiesChosenFieldsAndRecomposes)
{
    const ApplyItem item = GetParam().item;
    const QString rim = program + QStringLiteral("pictures/rim/Plain.png");
    // A transparent rim, the only file in the rim folder.
    ASSERT_TRUE(filled(40, 30, QColor(255, 255, 255, 0)).save(rim));
    const QString star = picture(QStringLiteral("star.png"), filled(10, 10, Qt::green));
    add(QStringLiteral("a.png"), numbered(60, 40));
    add(QStringLiteral("b.png"), numbered(60, 40));
    add(QStringLiteral("c.png"), numbered(80, 40));
    const QList<TMyRec> before = model.items();
    auto d = open(0, 0);
    d->spSkinComboBox1->setCurrentIndex(9);
    d->spSkinComboBox2->setCurrentIndex(19);
    d->chbFlipReverse->click();
    d->chbVertReverse->click();
    d->chbTurnRigth->click();
    d->chbTurnRigth180->click();
    type(d->edtAddText, QStringLiteral("Hi"));
    d->btnAddText->click();
    d->AddImageFile(star);
    d->chkAddEdge->setChecked(true);
    // Clicking the first rim in the list picks the Plain.png saved above.
    emit d->spSkinHorzListBox1->itemClicked(d->spSkinHorzListBox1->item(0));
    // Only this item is checked. OK then applies it to the other pictures before the dialog
    // closes.
    d->applyItems[item]->setChecked(true);
    d->btnOk->click();
    waitClosed(*d);
    ASSERT_FALSE(d->isVisible());
    // The gauge counts the two other pictures.
    EXPECT_EQ(d->Gauge->value(), 2);

    const TMyRec& e = model.at(0);
    ApplyChoice choice;
    choice.checked[item] = true;
    // Pictures of different sizes with texts or pictures to copy: the user is warned.
    const bool warned = modal.messages.contains(
        albumTexts().format(QStringLiteral("Dialog"), QStringLiteral("ApplyToAll"), {QStringLiteral("\n\r\n\r")}));
    EXPECT_EQ(warned, choice.has(ApplyTexts) || choice.has(ApplyImages));
    for (int i = 1; i < 3; ++i) {
        const TMyRec& o = model.at(i);
        // Expected is the old record with only the chosen fields copied from the edited one.
        TMyRec expected = before[i];
        copyChosen(choice, e, expected);
        EXPECT_EQ(o.TransitionID, expected.TransitionID) << i;
        EXPECT_EQ(o.PushPullLen, expected.PushPullLen) << i;
        EXPECT_EQ(o.LenDirection, expected.LenDirection) << i;
        EXPECT_EQ(o.AddTexts, expected.AddTexts) << i;
        EXPECT_EQ(o.AddImages, expected.AddImages) << i;
        EXPECT_EQ(o.FlipHorizontal, expected.FlipHorizontal) << i;
        EXPECT_EQ(o.FlipVertical, expected.FlipVertical) << i;
        EXPECT_EQ(o.Rotate, expected.Rotate) << i;
        EXPECT_EQ(o.AddEdgeImage, expected.AddEdgeImage) << i;
        // A copy that changes the look makes the edited copy again; the others leave it.
        if (choice.changesPicture()) {
            EXPECT_TRUE(o.beEdited) << i;
            EXPECT_EQ(o.ImageFileName, temp + o.Id + QStringLiteral(".jpg")) << i;
            EXPECT_TRUE(QFileInfo::exists(o.ImageFileName)) << i;
        } else {
            EXPECT_EQ(o.ImageFileName, before[i].ImageFileName) << i;
        }
    }
}

// Runs the case once per apply item. The name function gives each run a readable suffix such as
// /Texts.
INSTANTIATE_TEST_SUITE_P(EveryItem, ApplyToAllItems,
                         ::testing::Values(ApplyCase{ApplyAll, "All"}, ApplyCase{ApplyTransition, "Transition"},
                                           ApplyCase{ApplyTexts, "Texts"}, ApplyCase{ApplyImages, "Images"},
                                           ApplyCase{ApplyFlipHorizontal, "FlipHorizontal"},
                                           ApplyCase{ApplyFlipVertical, "FlipVertical"},
                                           ApplyCase{ApplyRotation, "Rotation"}, ApplyCase{ApplyRim, "Rim"},
                                           ApplyCase{ApplyDisplay, "Display"}),
                         [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

TEST_F(EditorDialog, ApplyReturnsToTheEditorWithAllUnchecked)
{
    add(QStringLiteral("a.png"), numbered(60, 40));
    add(QStringLiteral("b.png"), numbered(60, 40));
    auto d = open(0, 0);
    d->spSkinComboBox1->setCurrentIndex(20);
    d->applyItems[ApplyAll]->setChecked(true);
    d->applyItems[ApplyTransition]->setChecked(true);
    // Application applies without closing. OK is disabled while the run goes, so the loop waits
    // for OK to be enabled again.
    d->btnApplication->click();
    QElapsedTimer clock;
    clock.start();
    while (!d->btnOk->isEnabled() && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Gauge->value(), 1);
    EXPECT_EQ(d->Gauge->maximum(), 1);
    // After the run All is unchecked while the single item keeps its check, and the one other
    // picture gets the transition from index 20, stored as 21.
    EXPECT_FALSE(d->applyItems[ApplyAll]->isChecked());
    EXPECT_TRUE(d->applyItems[ApplyTransition]->isChecked());
    EXPECT_EQ(model.at(1).TransitionID, 21);
}

}  // namespace

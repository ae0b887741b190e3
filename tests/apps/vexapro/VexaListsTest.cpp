#include "apps/vexapro/VextoFrm.h"
#include "album/dialogs/editor/EditFrm.h"
#include "platform/ui/PicShow.h"
#include "album/render/texts/AlbumTexts.h"
#include "common/FileNameBytes.h"
#include "common/IniFile.h"
#include "common/FileNameBytes.h"
#include "tests/apps/vexapro/VexaWindowFixture.h"
#include "tests/support/ByteFileFolder.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/ModalDoubles.h"
#include "tests/support/QuarterPicture.h"
#include "tests/support/VbrSong.h"

#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QListWidget>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QLabel>
#include <QProcess>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

#include <string>
#include <cstdio>
#include <unistd.h>

using vexapro::TfrmVexto;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "vexapro_lists_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

bool ffmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class VexaLists : public VexaWindowFixture {
protected:
    QStringList& messages = modal.messages;
    QStringList& hints = modal.hints;

    void SetUp() override
    {
        app();
        makeFolders();
        shipLanguage();
        shipProfiles();
    }
    std::unique_ptr<TfrmVexto> open() { return showWindow(environment(2)); }
    QString picture(const QString& name, int w, int h, QColor colour = Qt::darkCyan)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = media + name;
        const QByteArray format = QFileInfo(name).suffix().toLower() == "jpeg" ? "JPEG" : QByteArray();
        EXPECT_TRUE(image.save(path, format.isEmpty() ? nullptr : format.constData())) << name.toStdString();
        return path;
    }
};

}  // namespace

TEST_F(VexaLists, PicturesAndMusicJoinTheirListsWithIdsDurationsAndLyrics)
{
    const QString a = picture("a.JPEG", 64, 48), b = picture("b.Png", 40, 60);
    QFile tif(media + "c.tif");
    ASSERT_TRUE(tif.open(QIODevice::WriteOnly));
    tif.close();
    const QString song = media + "song.mp3", clip = media + "clip.wav";
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=2.5", song}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=0.5", clip}));
    QFile lrc(media + "song.lrc");
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:01.00]la\n");
    lrc.close();

    auto w = open();
    EXPECT_TRUE(w->PanelFG->isVisible());
    EXPECT_FALSE(w->btnStartConvert->isEnabled());
    hints.clear();
    EXPECT_EQ(w->AddImageFiles({media + "c.tif"}), 0);
    EXPECT_EQ(messages, QStringList{album::albumText("Dialog", "NotSupImage") + "\n" + media + "c.tif"});
    EXPECT_TRUE(w->PanelFG->isVisible());
    EXPECT_TRUE(hints.isEmpty());

    EXPECT_EQ(w->AddImageFiles({a, b}), 2);
    ASSERT_EQ(w->pictureModel->count(), 2);
    EXPECT_EQ(w->pictureModel->at(0).ImageIndex, 4);
    EXPECT_EQ(w->pictureModel->at(1).ImageIndex, 6);
    EXPECT_EQ(w->pictureModel->at(1).Id, "Pictrues2");
    EXPECT_EQ(w->pictureModel->data(w->pictureModel->index(0, 2), Qt::DisplayRole).toString(), "64 x 48");
    EXPECT_FALSE(w->PanelFG->isVisible());
    EXPECT_TRUE(w->btnStartConvert->isEnabled());
    EXPECT_EQ(hints.size(), 1);

    messages.clear();
    QFile junk(media + "junk.mp3");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2048, 'j'));
    junk.close();
    // The damaged file stops the adding: the file after it is not added.
    EXPECT_EQ(w->AddAudioFiles({song, media + "junk.mp3", clip}), 1);
    ASSERT_EQ(w->musicModel->count(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(album::albumText("Dialog", "Error") + " : ")) << messages[0].toStdString();
    const album::TMyRec& m = w->musicModel->at(0);
    EXPECT_EQ(m.Id, "Musics1");
    EXPECT_NEAR(double(m.MusicDuration), 2500000.0, 60000.0);
    EXPECT_EQ(m.LrcFileName, media + "song.lrc");
    EXPECT_TRUE(m.LrcTextProperty.startsWith("0-"));
    EXPECT_EQ(w->musicModel->data(w->musicModel->index(0, 3), Qt::DisplayRole).toString(), "song.lrc");
    EXPECT_EQ(w->musicModel->data(w->musicModel->index(0, 2), Qt::DisplayRole).toString(), "00:00:02");

    // Remove the selected music, then clear the pictures.
    w->vsttree1->selectRows({0});
    w->RemoveSelectedClick();
    EXPECT_EQ(w->musicModel->count(), 0);
    w->ClearAllImagesClick();
    EXPECT_EQ(w->pictureModel->count(), 0);
    EXPECT_TRUE(w->PicPram.pictures.isEmpty());
    EXPECT_TRUE(w->PanelFG->isVisible());
    EXPECT_FALSE(w->btnStartConvert->isEnabled());
    // Ids keep growing after a clear.
    w->AddImageFiles({a});
    EXPECT_EQ(w->pictureModel->at(0).Id, "Pictrues3");
}

// Dropped files: TIFF and WebP join the pictures, a picture kind no plugin reads is refused
// as a picture (never tried as music), a lyric file joins the song of its name (by the bytes of
// the name) or is refused, as is one that is no text.
TEST_F(VexaLists, DroppedPicturesOfEveryKindAndLyricFiles)
{
    const QString webp = picture("w.webp", 30, 20), tif = picture("t.tif", 20, 30);
    QFile psd(media + "layers.psd");
    ASSERT_TRUE(psd.open(QIODevice::WriteOnly));
    psd.write("8BPS");
    psd.close();
    const QString song = media + "tune.wav";
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=1.5", song}));
    // A song whose name is Latin-1 bytes finds the lyric file beside it by those bytes.
    const QByteArray latin1 = QFile::encodeName(media) + "chanson \xe9t\xe9";
    const QString latin1Song = common::fileNameFromBytes(latin1 + ".wav");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=1.5", media + "latin1.wav"}));
    ASSERT_EQ(::rename(QFile::encodeName(media + "latin1.wav").constData(), (latin1 + ".wav").constData()), 0);
    for (const QString& lrc : {media + "tune.lrc", media + "orphan.lrc", common::fileNameFromBytes(latin1 + ".lrc")})
        ASSERT_TRUE(writeFileBytes(lrc, "[00:00.10]la\n"));
    // Bytes that are no text are not lyrics, whatever the name says.
    ASSERT_TRUE(writeFileBytes(media + "noise.lrc", QByteArray("ID3\x04\0\0\0\0\x01\x0f", 10) + QByteArray(4096, '\0')));
    auto w = open();
    messages.clear();
    w->AddDroppedFiles({webp, tif, media + "layers.psd", song, latin1Song, media + "tune.lrc", media + "orphan.lrc",
                        media + "noise.lrc"});
    ASSERT_EQ(w->pictureModel->count(), 2);
    EXPECT_EQ(w->pictureModel->at(0).ImageFileName, webp);
    EXPECT_EQ(w->pictureModel->at(1).ImageFileName, tif);
    ASSERT_EQ(w->musicModel->count(), 2);
    EXPECT_EQ(w->musicModel->at(0).LrcFileName, media + "tune.lrc");
    EXPECT_FALSE(w->musicModel->at(0).LrcTextProperty.isEmpty());
    EXPECT_EQ(w->musicModel->at(1).LrcFileName, common::fileNameFromBytes(latin1 + ".lrc"));
    EXPECT_EQ(w->musicModel->data(w->musicModel->index(1, 3), Qt::DisplayRole).toString(), "chanson été.lrc");
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[2], album::albumText("Dialog", "ErrorLRC") + "\n" + media + "noise.lrc");
    EXPECT_TRUE(messages[0].startsWith(album::albumText("Dialog", "NotSupImage"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("layers.psd"));
    EXPECT_TRUE(messages[1].startsWith(album::albumText("Making", "LyricNoSong"))) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains("orphan.lrc"));
}

// Every readable file of a drop joins its list and every refused one is named, in one message
// per list: a broken song between two good ones, a garbage file before a truncated song (the
// first 3000 bytes of a minute of MP3, which its header still calls a minute), and a picture
// that cannot be read between two that can.
TEST_F(VexaLists, ADropAddsEveryReadableFileAndNamesEveryRefusedOne)
{
    const QString s440 = media + "s440.mp3", s660 = media + "s660.mp3", minute = media + "minute.mp3";
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=2", s440}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=660:d=2", s660}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=60", "-b:a", "128k", minute}));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(media + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return media + name;
    };
    QByteArray noise(200 * 1024, '\0');
    uint32_t seed = 12345;
    for (char& c : noise) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    const QString garbage = write("garbage.mp3", noise);
    QFile whole(minute);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString truncated = write("truncated.mp3", whole.read(3000));
    const QString a = picture("a.png", 40, 30), c = picture("c.png", 30, 40);
    const QString bad = write("bad.jpg", noise.left(4096));

    struct Case {
        const char* what;
        QStringList dropped;
        QStringList pictures, music, refused;
    };
    const Case cases[] = {
        {"good, garbage, good", {s440, garbage, s660}, {}, {"s440.mp3", "s660.mp3"}, {garbage}},
        {"garbage, truncated", {garbage, truncated}, {}, {}, {garbage, truncated}},
        {"good, bad picture, good", {a, bad, c}, {"a.png", "c.png"}, {}, {bad}},
    };
    auto w = open();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        w->ClearAllClick();
        messages.clear();
        w->AddDroppedFiles(k.dropped);
        QStringList pictures, music;
        for (const album::TMyRec& r : w->pictureModel->items())
            pictures << r.Text;
        for (const album::TMyRec& r : w->musicModel->items())
            music << r.Text;
        EXPECT_EQ(pictures, k.pictures);
        EXPECT_EQ(music, k.music);
        // One message names them all, in the interface's words.
        ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
        for (const QString& f : k.refused)
            EXPECT_TRUE(messages[0].contains("\n" + f)) << f.toStdString() << ": " << messages[0].toStdString();
        for (const QString& f : k.pictures + k.music)
            EXPECT_FALSE(messages[0].contains(f)) << messages[0].toStdString();
        const QString head = k.pictures.isEmpty() ? album::albumText("Making", "SongsNotAdded")
                                                  : album::albumText("Dialog", "NotSupImage");
        EXPECT_TRUE(messages[0].startsWith(head)) << messages[0].toStdString();
        EXPECT_FALSE(messages[0].contains("End of the audio")) << messages[0].toStdString();
        if (k.refused.contains(truncated))
            EXPECT_TRUE(messages[0].contains(truncated + "\n" + album::albumText("Making", "SongDamaged")))
                << messages[0].toStdString();
    }
}

// A VBR song without a Xing header whose first frames are silence at 32 kbit/s: a length
// estimated from that bit rate (over 20 s) is no claim, so the song joins the music list at the
// 5.5 s it plays, without a word.
TEST_F(VexaLists, AVbrSongWithoutAFrameCountJoinsAtWhatItPlays)
{
    const QString song = media + "vbr.mp3";
    ASSERT_TRUE(makeVbrSongWithoutXing(song));

    auto w = open();
    messages.clear();
    w->AddDroppedFiles({song});
    ASSERT_EQ(w->musicModel->items().size(), 1) << messages.join("|").toStdString();
    EXPECT_NEAR(double(w->musicModel->items()[0].MusicDuration) / 1e6, kVbrSongSeconds, 0.06);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

TEST_F(VexaLists, HundredsOfPicturesShowProgressStayResponsiveAndCancel)
{
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files << picture(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')), 16, 12);
    auto w = open();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    bool panelShown = false;
    QObject::connect(w->GaugeAdd, &QProgressBar::valueChanged, [&](int v) {
        panelShown = panelShown || w->PanelAdd->isVisible();
        if (v == 120)
            w->btnCancelAdd->click();
    });
    EXPECT_EQ(w->AddImageFiles(files), 120);
    EXPECT_EQ(w->pictureModel->count(), 120);
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(w->GaugeAdd->maximum(), 300);
    EXPECT_FALSE(w->PanelAdd->isVisible());
    EXPECT_GT(ticks, 50);  // events ran while the files were added
}

TEST_F(VexaLists, RotatingFourTimesLeavesNoEditedCopy)
{
    const QString a = picture("wide.png", 80, 40);
    auto w = open();
    w->AddImageFiles({a});
    w->vsttree->selectRows({0});
    QApplication::processEvents();
    ASSERT_TRUE(w->CanEditImage);
    ASSERT_TRUE(w->btnTurnRigth90->isEnabled());
    const QString copy = w->TempFolder + w->pictureModel->at(0).Id + ".jpg";
    w->btnTurnRigth90->click();
    EXPECT_EQ(w->pictureModel->at(0).Rotate, 90);
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(w->pictureModel->at(0).ImageFileName, copy);
    EXPECT_EQ(w->pictureModel->at(0).ImageSizeW, 40);
    for (int i = 0; i < 3; ++i)
        w->btnTurnRigth90->click();
    EXPECT_EQ(w->pictureModel->at(0).Rotate, 0);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(w->pictureModel->at(0).ImageFileName, a);
    EXPECT_EQ(w->pictureModel->at(0).ImageSizeW, 80);
    EXPECT_TRUE(w->ImagePreview->isVisible());
}

// A picture the run could not read whole is refused by name when it is listed: a cut JPEG and a
// damaged PNG. A 48-megapixel photo (over Qt's own limit) lists, shows and turns right, and a
// picture that can no longer be read when it is chosen is named, never dropped without a word.
TEST_F(VexaLists, PicturesThatReadOnlyInPartAreRefusedAndABigPhotoTurns)
{
    const QString good = picture("good.jpg", 640, 480, Qt::red);
    const QString png = picture("good.png", 640, 480, Qt::red);
    QFile jf(good), pf(png);
    ASSERT_TRUE(jf.open(QIODevice::ReadOnly) && pf.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = jf.readAll(), pngBytes = pf.readAll();
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(media + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return media + name;
    };
    const QString cut = write("cut.jpg", jpegBytes.left(jpegBytes.size() / 2));
    QByteArray spoilt = pngBytes;
    spoilt[spoilt.indexOf("IDAT") + 20] = char(spoilt[spoilt.indexOf("IDAT") + 20] ^ 0x55);
    const QString damaged = write("damaged.png", spoilt);
    const QString big = media + "big.jpg";
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=4000x6000[a];color=c=blue:s=4000x6000[b];[a][b]hstack",
                        "-frames:v", "1", "-q:v", "5", big}));

    auto w = open();
    messages.clear();
    EXPECT_EQ(w->AddImageFiles({good, cut, damaged, big}), 2);
    ASSERT_EQ(w->pictureModel->count(), 2);
    EXPECT_EQ(w->pictureModel->at(1).Text, "big.jpg");
    EXPECT_EQ(messages, QStringList({album::albumText("Dialog", "NotSupImage") + "\n" + cut,
                                     album::albumText("Dialog", "NotSupImage") + "\n" + damaged}));

    messages.clear();
    w->vsttree->selectRows({1});
    QApplication::processEvents();
    EXPECT_TRUE(w->ImagePreview->isVisible());
    w->btnTurnRigth90->click();
    const album::TMyRec& turned = w->pictureModel->at(1);
    EXPECT_EQ(turned.Rotate, 90);
    EXPECT_EQ(QSize(turned.ImageSizeW, turned.ImageSizeH), QSize(6000, 8000));
    ASSERT_EQ(turned.ImageFileName, w->TempFolder + turned.Id + ".jpg");
    QImageReader copy(turned.ImageFileName);
    copy.setScaledSize(QSize(60, 80));
    const QImage seen = copy.read();
    EXPECT_EQ(seen.pixelColor(30, 10).red() > 200 && seen.pixelColor(30, 70).blue() > 200, true);
    EXPECT_TRUE(w->ImagePreview->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // The first picture's file is spoilt after it was listed: choosing it names it.
    write("good.jpg", jpegBytes.left(100));
    w->vsttree->selectRows({0});
    QApplication::processEvents();
    EXPECT_EQ(messages, QStringList{album::albumText("Dialog", "NotSupImage") + "\n" + good});
    EXPECT_FALSE(w->ImagePreview->isVisible());
}

// The window's turn and flip buttons act on the picture as seen: turned right, then mirrored
// left to right, in the preview and in the copy the video is drawn from. The source's quarters
// are r(ed) top left, g(reen) top right, b(lue) bottom left, y(ellow) bottom right.
TEST_F(VexaLists, FlipButtonsMirrorTheTurnedPictureAsSeen)
{
    const QImage quarters = quarterPicture();
    const QString a = media + "quarters.png";
    ASSERT_TRUE(quarters.save(a));
    // Top left, top right, bottom left, bottom right.
    auto w = open();
    w->AddImageFiles({a});
    w->vsttree->selectRows({0});
    QApplication::processEvents();
    ASSERT_TRUE(w->btnTurnRigth90->isEnabled());
    w->btnTurnRigth90->click();
    EXPECT_EQ(quarterCorners(w->ImagePreview->pixmap().toImage()), "bryg");  // turned right
    w->btnHoriFlip->click();
    const album::TMyRec& r = w->pictureModel->at(0);
    EXPECT_EQ(r.Rotate, 90);
    EXPECT_TRUE(r.FlipHorizontal);
    EXPECT_FALSE(r.FlipVertical);
    EXPECT_EQ(quarterCorners(w->ImagePreview->pixmap().toImage()), "rbgy");
    const QImage video(r.ImageFileName);
    ASSERT_EQ(video.size(), QSize(80, 120));
    EXPECT_EQ(quarterCorners(video), "rbgy");
}

// A phone photo (1280 x 720 stored, with an EXIF orientation) is listed at its size as seen and
// previewed as seen; the turn button turns the picture as seen, in the preview and in the copy
// the video is drawn from.
TEST_F(VexaLists, APhotoMarkedWithAnOrientationIsListedPreviewedAndTurnedAsSeen)
{
    const QImage stored = quarterPicture().scaled(1280, 720);
    const int orientations[] = {1, 2, 3, 6, 8};
    QStringList files;
    for (int orientation : orientations) {
        files << media + QStringLiteral("phone%1.jpg").arg(orientation);
        ASSERT_TRUE(saveMarkedJpeg(stored, files.back(), orientation));
    }
    auto w = open();
    ASSERT_EQ(w->AddImageFiles(files), 5);
    const auto shown = [&] { return quarterCorners(w->ImagePreview->pixmap().toImage()); };
    for (int row = 0; row < 5; ++row) {
        const int orientation = orientations[row];
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        const bool turned = exifQuarterTurned(orientation);
        EXPECT_EQ(w->pictureModel->data(w->pictureModel->index(row, 2), Qt::DisplayRole).toString(),
                  turned ? "720 x 1280" : "1280 x 720");
        w->vsttree->selectRows({row});
        QApplication::processEvents();
        ASSERT_TRUE(w->ImagePreview->isVisible());
        EXPECT_EQ(shown(), kExifSeenCorners[orientation]);
        w->btnTurnRigth90->click();
        EXPECT_EQ(shown(), turnedCorners(kExifSeenCorners[orientation], 90));
        const album::TMyRec& r = w->pictureModel->at(row);
        EXPECT_EQ(r.Rotate, 90);
        const QImage video(r.ImageFileName);
        EXPECT_EQ(video.size(), turned ? QSize(1280, 720) : QSize(720, 1280));
        EXPECT_EQ(quarterCorners(video), shown());
    }
}

// A turn button turns the picture as the user sees it the way it says, whatever mirrors are on:
// after the mirrors, each turn leaves the preview, and the copy the video is drawn from, showing
// the picture shown before it turned that way.
TEST_F(VexaLists, TurnButtonsTurnThePictureAsSeenWhateverItsMirrors)
{
    const QString a = media + "quarters.png";
    ASSERT_TRUE(quarterPicture().save(a));
    auto w = open();
    w->AddImageFiles({a});
    w->vsttree->selectRows({0});
    QApplication::processEvents();
    ASSERT_TRUE(w->btnTurnRigth90->isEnabled());
    const auto shown = [&] { return quarterCorners(w->ImagePreview->pixmap().toImage()); };
    struct Turn {
        QToolButton* TfrmVexto::*button;
        int degrees;  // clockwise, as the button says
    } const turns[] = {{&TfrmVexto::btnTurnRigth90, 90}, {&TfrmVexto::btnTurnRigth270, 270},
                       {&TfrmVexto::btnTurnRigth180, 180}};
    for (const bool horizontal : {false, true})
        for (const bool vertical : {false, true})
            for (const Turn& turn : turns) {
                SCOPED_TRACE(testing::Message() << "horizontal " << horizontal << ", vertical " << vertical
                                                << ", turn " << turn.degrees);
                if (w->btnHoriFlip->isChecked() != horizontal)
                    w->btnHoriFlip->click();
                if (w->btnVertFlip->isChecked() != vertical)
                    w->btnVertFlip->click();
                const std::string before = shown();
                ASSERT_EQ(before.find('?'), std::string::npos) << before;
                (w.get()->*turn.button)->click();
                EXPECT_EQ(shown(), turnedCorners(before, turn.degrees)) << before;
                const album::TMyRec& r = w->pictureModel->at(0);
                EXPECT_EQ(r.FlipHorizontal, horizontal);
                EXPECT_EQ(r.FlipVertical, vertical);
                EXPECT_EQ(quarterCorners(QImage(r.ImageFileName)), shown());
            }
}

TEST_F(VexaLists, EditAddTextAndAddRimOpenTheEditorOnTheirPage)
{
    const QString a = picture("a.png", 80, 40), b = picture("b.png", 60, 40);
    shipRims();
    auto w = open();
    w->AddImageFiles({a, b});
    // Nothing selected: the commands that need one picture are off everywhere.
    w->vsttree->clearSelection();
    QApplication::processEvents();
    EXPECT_FALSE(w->btnEdit->isEnabled());
    EXPECT_FALSE(w->btnAddEdge->isEnabled());
    EXPECT_FALSE(w->findChild<QAction*>("menuEditImage")->isEnabled());
    EXPECT_FALSE(w->btnRemoveSelected->isEnabled());
    EXPECT_FALSE(w->findChild<QAction*>("menuRemoveSelected")->isEnabled());
    w->vsttree->selectRows({1});
    w->vsttree->setCurrentIndex(w->pictureModel->index(1, 0));
    QApplication::processEvents();
    EXPECT_TRUE(w->btnRemoveSelected->isEnabled());
    EXPECT_TRUE(w->findChild<QAction*>("menuRemoveSelected")->isEnabled());
    ASSERT_TRUE(w->btnEdit->isEnabled());
    EXPECT_TRUE(w->btnAddText->isEnabled());
    EXPECT_TRUE(w->findChild<QAction*>("popupMenuEdit")->isEnabled());

    // Each command opens the editor on its page; the rim page lists the shipped frames.
    QList<int> pages;
    int rims = -1;
    QImage transitionBackground;
    modal.onDialog = [&](QDialog& d) {
        auto* tabs = d.findChild<QTabWidget*>("PageControl1");
        ASSERT_NE(tabs, nullptr);
        pages << tabs->currentIndex();
        rims = d.findChild<QListWidget*>("spSkinHorzListBox1")->count();
        auto& editor = dynamic_cast<album::editor::TfrmEdit&>(d);
        transitionBackground = editor.PicShow->BgPicture();
        // A flip made in the editor, and applied to all, reaches every picture's edited copy.
        if (pages.size() == 3) {
            d.findChild<QCheckBox*>("chbVertReverse")->click();
            editor.applyItems[album::editor::ApplyFlipVertical]->setChecked(true);
            d.findChild<QPushButton*>("btnOk")->click();
            QElapsedTimer clock;
            clock.start();
            while (d.result() != QDialog::Accepted && clock.elapsed() < 20000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    };
    w->btnEdit->click();
    w->btnAddText->click();
    w->btnAddEdge->click();
    EXPECT_EQ(pages, (QList<int>{0, 2, 4}));
    EXPECT_GE(rims, 6);
    // The transition preview starts from the program's own background picture.
    EXPECT_FALSE(transitionBackground.isNull());
    for (int row : {1, 0}) {
        const album::TMyRec& r = w->pictureModel->at(row);
        EXPECT_TRUE(r.FlipVertical) << row;
        EXPECT_EQ(r.ImageFileName, w->TempFolder + r.Id + ".jpg") << row;
        EXPECT_TRUE(QFile::exists(r.ImageFileName)) << row;
    }
    EXPECT_EQ(w->vsttree->currentIndex().row(), 1);
}

TEST_F(VexaLists, BothListsAndTheExtrasComeBackAfterARestart)
{
    writeOption("AutoSaveLoadList", "1");
    const QString a = picture("a.png", 64, 48, Qt::red), b = picture("b.png", 48, 64, Qt::yellow),
                  c = picture("c.png", 50, 50, Qt::blue), song = media + "song.wav";
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=1.5", song}));
    {
        auto w = open();
        w->AddImageFiles({a, b, c});
        w->AddAudioFiles({song});
        w->pictureModel->setData(w->pictureModel->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        w->vsttree->selectRows({2});
        QApplication::processEvents();
        w->btnTurnRigth90->click();
        w->HeaderDuration = 5000000;
        w->Extras.PlaySongFromHeader = true;
        w->AudioStartOffset = -5000000;
        w->Extras.BackgroundFile = media + "bg.jpg";
        w->Extras.BackgroundEnabled = true;
        EXPECT_TRUE(w->close());
    }
    ASSERT_TRUE(QFile::exists(dataFolder + "lastimage.lif"));
    ASSERT_TRUE(QFile::exists(dataFolder + "lastMusic.lif"));
    // The close emptied the edited-picture cache; the reload makes the copy again.
    auto w = open();
    ASSERT_EQ(w->pictureModel->count(), 3);
    ASSERT_EQ(w->musicModel->count(), 1);
    EXPECT_EQ(w->pictureModel->at(0).Id, "Pictrues1");
    EXPECT_EQ(w->pictureModel->at(2).Id, "Pictrues3");
    EXPECT_EQ(w->pictureModel->at(1).CheckState, Qt::Unchecked);
    EXPECT_EQ(w->pictureModel->at(2).Rotate, 90);
    EXPECT_TRUE(QFile::exists(w->TempFolder + "Pictrues3.jpg"));
    EXPECT_EQ(w->pictureModel->at(2).ImageFileName, w->TempFolder + "Pictrues3.jpg");
    EXPECT_EQ(w->HeaderDuration, 5000000);
    EXPECT_EQ(w->AudioStartOffset, -5000000);
    EXPECT_TRUE(w->Extras.BackgroundEnabled);
    EXPECT_TRUE(w->ListFileProblems.isEmpty());
    EXPECT_FALSE(w->PanelFG->isVisible());

    // Start fills the job table from the checked items and the options from the profile.
    ASSERT_FALSE(w->Profile.isEmpty());
    w->btnStartConvert->click();
    EXPECT_EQ(w->JobTotals.PicCount, 2);
    EXPECT_EQ(w->JobTotals.MusicCount, 1);
    ASSERT_EQ(w->PicPram.pictures.size(), 2);
    EXPECT_EQ(w->PicPram.pictures[0].file, a);
    EXPECT_EQ(w->PicPram.pictures[1].file, w->TempFolder + "Pictrues3.jpg");
    EXPECT_EQ(w->Profiles.current.value(w->ProfileIndex), w->Profile);
    EXPECT_EQ(w->JobTotals.ImageWidth, 64);
    EXPECT_FALSE(w->OutputFields.LFileExt.isEmpty());

    // The focused picture shows in the preview with its edits.
    w->vsttree->selectRows({0});
    QApplication::processEvents();
    EXPECT_TRUE(w->ImagePreview->isVisible());
    EXPECT_EQ(w->PreviewPicId, "Pictrues1");
    w->resize(1000, 700);
    QApplication::processEvents();
    const QImage shot = w->grab().toImage();
    const QString png = (testpaths::homeRoot() + QStringLiteral("/../vexapro-lists.png"));
    EXPECT_TRUE(shot.save(png));
}

// Names are bytes: pictures and songs whose names are not UTF-8 or hold a line break are all back
// after a restart, and a stored song length the file cannot have is measured again.
TEST_F(VexaLists, NamesAsTheirBytesAndTrueLengthsComeBackAfterARestart)
{
    writeOption("AutoSaveLoadList", "1");
    const QByteArray base = QFile::encodeName(media);
    auto named = [&](const QString& made, const QByteArray& bytes) {
        EXPECT_EQ(::rename(QFile::encodeName(made).constData(), (base + bytes).constData()), 0);
        return common::fileNameFromBytes(base + bytes);
    };
    const QStringList pictures = {named(picture("a.png", 30, 20), "caf\xe9.png"),
                                  named(picture("b.png", 30, 20), "line1\nline2.png"), picture("plain.png", 30, 20)};
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=1.5", media + "s1.mp3"}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=1.5", media + "s2.mp3"}));
    const QStringList songs = {named(media + "s1.mp3", "chanson \xe9t\xe9.mp3"), named(media + "s2.mp3", "two\nlines.mp3")};
    {
        auto w = open();
        EXPECT_EQ(w->AddImageFiles(pictures), 3);
        EXPECT_EQ(w->AddAudioFiles(songs), 2);
        EXPECT_TRUE(w->close());
    }
    // The stored length of the first song is made absurd; its size and time still match.
    {
        common::IniFile list(dataFolder + "lastMusic.lif");
        ASSERT_TRUE(list.writeString("0", "12", "999999999999999999"));
    }
    auto w = open();
    QStringList back;
    for (const album::TMyRec& r : w->pictureModel->items())
        back << r.OriginalImageFileName;
    EXPECT_EQ(back, pictures);
    back.clear();
    for (const album::TMyRec& r : w->musicModel->items())
        back << r.ImageFileName;
    EXPECT_EQ(back, songs);
    EXPECT_TRUE(w->ListFileProblems.isEmpty()) << w->ListFileProblems.join('\n').toStdString();
    ASSERT_EQ(w->musicModel->count(), 2);
    EXPECT_NEAR(double(w->musicModel->at(0).MusicDuration), 1500000.0, 60000.0);
    EXPECT_EQ(w->musicModel->data(w->musicModel->index(0, 2), Qt::DisplayRole).toString(), "00:00:01");
    w.reset();
    for (const QString& name : pictures + songs)
        ::unlink(common::fileNameBytes(name).constData());
}

TEST_F(VexaLists, DroppedFilesAndFoldersJoinTheListsByKind)
{
    QDir().mkpath(media + "folder");
    const QString loose = picture("loose.jpg", 30, 20);
    picture("folder/in1.png", 20, 30);
    picture("folder/in2.bmp", 20, 30);
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=1.5", media + "folder/sound.wav"}));
    QFile note(media + "folder/notes.txt");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("not music");
    note.close();

    auto w = open();
    ASSERT_TRUE(w->PanelFG->isVisible());
    const auto drop = [](QWidget* target, const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    };
    // On the empty-list picture: a folder brings its pictures and what the decoder can read.
    drop(w->PanelFG, {media + "folder"});
    EXPECT_EQ(w->pictureModel->count(), 2);
    EXPECT_EQ(w->musicModel->count(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_FALSE(w->PanelFG->isVisible());
    // On a list: a loose picture.
    drop(w->vsttree->viewport(), {loose});
    EXPECT_EQ(w->pictureModel->count(), 3);
    EXPECT_EQ(w->pictureModel->at(2).Text, "loose.jpg");
    // Nothing joins while a video is made.
    w->Converting = true;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(loose)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->vsttree->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    w->Converting = false;
}

// The open commands open their folder; without a file manager that opens it, the user is told
// which folder could not be shown.
TEST_F(VexaLists, OpenCommandsOpenTheirFolderAndOneNoFileManagerOpensIsNamed)
{
    vexapro::VexaEnvironment env = environment(2);
    QStringList asked;
    env.openFolder = [&](const QString& folder) {
        asked << folder;
        return false;
    };
    auto w = showWindow(env);
    const QString a = picture("a.png", 64, 48);
    ASSERT_EQ(w->AddImageFiles({a}), 1);
    modal.messages.clear();
    w->vsttree->selectRows({0});
    w->OpenFileLocationClick();
    ASSERT_EQ(asked, QStringList{QFileInfo(a).absolutePath()});
    ASSERT_EQ(modal.messages.size(), 1);
    EXPECT_TRUE(modal.messages[0].startsWith(album::albumText("Dialog", "OpenFolderFailed")));
    EXPECT_TRUE(modal.messages[0].contains(QDir::toNativeSeparators(QFileInfo(a).absolutePath())));

    // The Open button and the Open Output Folder items open the output folder the edit shows.
    asked.clear();
    w->btnOpen->click();
    w->findChild<QAction*>("menuOpenOutputFolder")->trigger();
    w->findChild<QAction*>("popupOpenFilePath")->trigger();
    EXPECT_EQ(asked, QStringList(3, w->edtOutput->text()));
    EXPECT_FALSE(w->edtOutput->text().isEmpty());
}

// A file manager drops names as percent-encoded bytes: a picture, a song and a folder whose
// names are not UTF-8 join their lists under their Latin-1 reading; in the folder, hidden
// files and a link to / stay out.
TEST_F(VexaLists, DroppedNamesThatAreNotUtf8JoinTheirLists)
{
    const QByteArray base = QFile::encodeName(media);
    auto rename = [&](const QString& made, const QByteArray& bytes) {
        return ::rename(QFile::encodeName(made).constData(), (base + bytes).constData()) == 0;
    };
    ASSERT_TRUE(rename(picture("a.png", 30, 20), "caf\xe9.png"));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=d=1.5", media + "s.mp3"}));
    ASSERT_TRUE(rename(media + "s.mp3", "caf\xe9.mp3"));
    QDir().mkpath(media + "folder");
    picture("folder/inner.png", 20, 30);
    picture("folder/.hidden.png", 20, 30);
    ASSERT_TRUE(QFile::link("/", media + "folder/root"));
    ASSERT_TRUE(rename(media + "folder", "r\xe9pertoire"));

    auto w = open();
    QMimeData data;
    QList<QUrl> urls;
    for (const QByteArray name : {QByteArray("caf\xe9.png"), QByteArray("caf\xe9.mp3"), QByteArray("r\xe9pertoire")})
        urls << QUrl::fromEncoded("file://" + (base + name).toPercentEncoding("/"));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->PanelFG, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->PanelFG, &dropped);
    QStringList pictures, music;
    for (const album::TMyRec& r : w->pictureModel->items())
        pictures << r.Text;
    for (const album::TMyRec& r : w->musicModel->items())
        music << r.Text;
    EXPECT_EQ(pictures, QStringList({QString::fromUtf8("café.png"), "inner.png"}));
    EXPECT_EQ(music, QStringList{QString::fromUtf8("café.mp3")});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Qt cannot remove what it cannot name.
    for (const char* name : {"caf\xe9.png", "caf\xe9.mp3", "r\xe9pertoire/inner.png", "r\xe9pertoire/.hidden.png",
                             "r\xe9pertoire/root"})
        ::unlink((base + name).constData());
    ::rmdir((base + "r\xe9pertoire").constData());
}

/*
 * Tests the lyrics dialog and the rules behind it: which chosen files enable OK and Remove, how
 * lyric files in several encodings are read, and the delay, repaint and clock helpers. runLineAt
 * is the reference for every preview check. It builds the same timeline a making run builds and
 * walks a frame cursor to a music time, so the dialog's preview line must equal what the video
 * would draw. Dialog tests run offscreen with modal doubles that record messages, a file chooser
 * replaced by a lambda, and settings in a temporary folder.
 */
#include "album/dialogs/lyrics/LRCFrm.h"
#include "album/render/lyrics/LyricCommand.h"
#include "album/render/overlays/TextPaths.h"
#include "album/render/texts/AlbumTexts.h"
#include "common/IniFile.h"
#include "platform/media/player/Player.h"
#include "platform/os/CodePages.h"
#include "tests/support/ByteFileFolder.h"
#include "tests/support/EventWait.h"
#include "tests/support/FontListChecks.h"
#include "tests/support/ModalDoubles.h"
#include "tests/support/WavWriter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringConverter>

using namespace album;
using namespace album::lyrics;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "lyrics_dialog_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Code page 936 is the GBK page that the GBK file test below encodes with.
const platform::os::TextSystem kChinese{platform::os::ChineseVariant::Simplified, 936};
// Times are in microseconds, as formatClock shows, so the song lasts 180 s.
constexpr int64_t kSong = 180000000;

QByteArray utf8(const char* text)
{
    return QByteArray(text);
}

// A song's lines as the making run draws them, frame by frame, with the item's shift.
QString runLineAt(const QString& lrc, int64_t duration, int64_t dialogDelay, int64_t position)
{
    LyricMusicItem item;
    item.musicDuration = duration;
    item.lrcFileName = lrc;
    // The dialog's delay is converted first, the same way the dialog hands it to the making run.
    item.lrcDelayTime = dialogDelayFor(dialogDelay);
    const LyricTimelineBuild build = buildLyricTimeline({item}, kChinese);
    LyricFrameCursor cursor;
    int entry = -1;
    // The cursor is fed frame times every 40 ms in order, as a run would, and is then moved to the
    // exact position, which may fall between frames.
    for (int64_t p = 0; p <= position; p += 40000)
        entry = cursor.advance(build.timeline, p);
    entry = cursor.advance(build.timeline, position);
    return entry < 0 ? QString() : build.timeline.texts[entry];
}

class LyricsRules : public ByteFileFolder {};

TEST_F(LyricsRules, FileBoxAllowsOkOnlyForAnExistingLrcFile)
{
    // The upper-case ".LRC" extension is accepted.
    const QString lrc = write(QStringLiteral("song.LRC"), utf8("[00:01.00]a\n"));
    const QString txt = write(QStringLiteral("song.txt"), utf8("[00:01.00]a\n"));
    EXPECT_TRUE(fileBoxState(lrc).okEnabled);
    EXPECT_EQ(fileBoxState(lrc).lyricsMode, kLyricsModeLrc);
    // A name is bytes: a Latin-1 one is found and read.
    const QString latin1 = write(common::fileNameFromBytes("chanson \xe9t\xe9.lrc"), utf8("[00:01.00]a\n"));
    EXPECT_TRUE(fileBoxState(latin1).okEnabled);
    EXPECT_TRUE(parsePreviewLyrics(latin1, kSong, kChinese).ok);
    // A .txt file keeps OK disabled but can still be removed.
    EXPECT_FALSE(fileBoxState(txt).okEnabled);
    EXPECT_EQ(fileBoxState(txt).lyricsMode, kLyricsModeOther);
    EXPECT_TRUE(fileBoxState(txt).removeEnabled);
    EXPECT_FALSE(fileBoxState(dir.filePath(QStringLiteral("missing.lrc"))).okEnabled);
    // With no file there is nothing to remove.
    EXPECT_FALSE(fileBoxState(QString()).removeEnabled);
}

TEST_F(LyricsRules, PreviewLineIsTheLineTheMakingRunDrawsAtTheSameMusicTime)
{
    // Hundredths, a positive offset (earlier), blanks before a tag, a line past the song's end.
    const QString lrc = write(QStringLiteral("s.lrc"), utf8("[offset:500]\n"
                                                            "  [00:02.50]two\n"
                                                            "[00:01.05][00:04.00]one-four\n"
                                                            "[00:07.00]seven\n"
                                                            "[09:00.00]gone\n"));
    const PreviewLyrics p = parsePreviewLyrics(lrc, kSong, kChinese);
    ASSERT_TRUE(p.ok);
    // The earliest tag is 1.05 s, and the offset makes it 1.05 − 0.5 = 0.55 s.
    EXPECT_EQ(p.firstTime, 1050000 - 500000);
    // Delays of none, 1.3 s one way and 0.4 s the other, crossed with positions before, between
    // and after the lines.
    for (int64_t delay : {int64_t(0), int64_t(-1300000), int64_t(400000)})
        for (int64_t position : {300000, 700000, 1900000, 2100000, 3600000, 5000000, 6600000, 8000000, 30000000}) {
            SCOPED_TRACE(QStringLiteral("delay %1 position %2").arg(delay).arg(position).toStdString());
            EXPECT_EQ(previewLine(p.timeline, position, delay).value_or(QString()),
                      runLineAt(lrc, kSong, delay, position));
        }
}

TEST_F(LyricsRules, Utf16AndGbkFilesReadAsTheMakingRunReadsThem)
{
    const QString text = QStringLiteral("[00:01.00]第一行\n[00:03.00]第二行\n");
    // UTF-16 little-endian: the byte order mark, then each character's low byte before its high
    // byte.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : text)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const QString files[] = {write(QStringLiteral("u16.lrc"), utf16),
                             write(QStringLiteral("gbk.lrc"), platform::os::WideToCodePage(text, 936))};
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        const PreviewLyrics p = parsePreviewLyrics(f, kSong, kChinese);
        ASSERT_TRUE(p.ok);
        // At 2 s the line from 1 s shows, and at 4 s the one from 3 s.
        EXPECT_EQ(previewLine(p.timeline, 2000000, 0), QStringLiteral("第一行"));
        EXPECT_EQ(previewLine(p.timeline, 4000000, 0), QStringLiteral("第二行"));
    }
}

TEST(LyricsClock, ShiftCapRepaintAndClockText)
{
    // The third argument caps the result: 1 s plus a large shift stops at 2 s, as does a start
    // already at 2 s.
    EXPECT_EQ(shiftedDelay(1000000, kShiftLarge, 2000000), 2000000);
    EXPECT_EQ(shiftedDelay(2000000, kShiftLarge, 2000000), 2000000);
    // A small shift backwards from zero gives −0.1 s.
    EXPECT_EQ(shiftedDelay(0, -kShiftSmall, 2000000), -100000);
    // 160000 µs after the last paint a repaint is due and 159999 is too soon; a first value below
    // the second is due at once.
    EXPECT_TRUE(lyricRepaintDue(160000, 0));
    EXPECT_FALSE(lyricRepaintDue(159999, 0));
    EXPECT_TRUE(lyricRepaintDue(100000, 500000));
    EXPECT_EQ(formatClock(65000000), QStringLiteral("01:05"));
    // The hours appear only past an hour: 3725 s is 1 h 2 min 5 s.
    EXPECT_EQ(formatClock(3725000000), QStringLiteral("01:02:05"));
    // Preset 10 does not exist and gives no value.
    EXPECT_FALSE(colourPreset(10));
    EXPECT_EQ(colourPreset(5)->end, 0xFF00FFu);
}

class LyricsDialog : public ByteFileFolder {
protected:
    ModalDoubles modal;
    std::unique_ptr<AlbumSettings> settings;
    LyricStyleStore styles{defaultLrcStyle(), defaultKscStyle()};
    QString chosen;
    QString askedIn;  // the folder the file dialog was opened in

    void SetUp() override
    {
        app();
        // SDL's dummy audio driver lets playback open without a sound device.
        qputenv("SDL_AUDIODRIVER", "dummy");
        settings = std::make_unique<AlbumSettings>(dir.filePath(QStringLiteral("Settings.kts")));
        settings->createIfMissing();
    }

    // The modal doubles are installed into the dialog's services. The file chooser records the
    // folder it was asked to open in and returns whatever chosen holds.
    std::unique_ptr<TLRCFrm> open(int64_t duration = kSong, const QString& lyricFolder = {})
    {
        LyricsDialogSetup s;
        s.applicationTitle = QStringLiteral("VexaPro");
        s.settings = settings.get();
        s.styles = &styles;
        s.lyricFolder = lyricFolder.isEmpty() ? dir.path() : lyricFolder;
        s.textSystem = kChinese;
        modal.install(s.services);
        s.chooseFile = [this](QWidget*, const QString& folder, const QString&) {
            askedIn = folder;
            return chosen;
        };
        auto d = std::make_unique<TLRCFrm>(std::move(s));
        d->AudioFileDuration = duration;
        return d;
    }

    QString storedLrc(const char* key) const
    {
        // Reads a key straight from the [LRC] section of the settings file, empty when it is
        // absent.
        return common::IniFile(settings->path()).readString(QStringLiteral("LRC"), QLatin1String(key), QString());
    }
};

TEST_F(LyricsDialog, TxtDisablesOkLrcEnablesAndRemoveThenOkClearsTheFile)
{
    auto d = open();
    chosen = write(QStringLiteral("words.txt"), utf8("[00:01.00]a\n"));
    d->btnAddLRC->click();
    // The file dialog opens in the lyric folder given at setup.
    EXPECT_EQ(askedIn, QDir::cleanPath(dir.path()));
    EXPECT_FALSE(d->btnOK->isEnabled());
    chosen = write(QStringLiteral("words.lrc"), utf8("[00:01.00]a\n"));
    d->btnAddLRC->click();
    EXPECT_TRUE(d->btnOK->isEnabled());
    // Choosing a file moves the lyric folder to that file's folder, with a trailing slash.
    EXPECT_EQ(d->lyricFolder(), dir.path() + QLatin1Char('/'));

    d->btnDelete->click();
    EXPECT_TRUE(d->edtLRCFile->text().isEmpty());
    // OK stays enabled after Remove, so that a song can be left without lyrics.
    ASSERT_TRUE(d->btnOK->isEnabled());
    d->btnOK->click();
    EXPECT_TRUE(d->accepted());
    EXPECT_TRUE(d->fileName().isEmpty());
    EXPECT_NE(d->LyricsMode, kLyricsModeLrc);
    EXPECT_TRUE(storedLrc("tColor").isEmpty()) << "no style is stored without a lyric file";
}

// A lyric folder never used (the default under the program folder) or gone: the file dialog
// opens beside the song, with no name typed in.
TEST_F(LyricsDialog, TheFileDialogOpensBesideTheSongWhenTheLyricFolderIsGone)
{
    // The lyric folder under the temporary folder is never created, so the dialog falls back to
    // the song's own folder.
    auto d = open(kSong, dir.filePath(QStringLiteral("Music/")));
    QDir(dir.path()).mkpath(QStringLiteral("songs"));
    d->AudioFileName = dir.filePath(QStringLiteral("songs/tune.mp3"));
    d->btnAddLRC->click();
    EXPECT_EQ(askedIn, dir.filePath(QStringLiteral("songs")));
}

TEST_F(LyricsDialog, ForwardShiftStopsWhenTheFirstLineReachesTimeZero)
{
    auto d = open();
    d->setFileName(write(QStringLiteral("s.lrc"), utf8("[00:02.00]first\n[00:05.00]second\n")));
    // The first line is at 2 s, so three forward clicks stop at a 2 s delay; one step of 0.1 s
    // back gives 1.9 s.
    for (int i = 0; i < 3; ++i)
        d->btnForward1->click();
    EXPECT_EQ(d->AudioDelayTime, 2000000);
    d->btnBack01->click();
    EXPECT_EQ(d->AudioDelayTime, 1900000);
}

// A positive offset that would move the first line before 0 s: that line shows at 0 s, and the
// dialog's shift cap no longer takes the offset back from every other line.
TEST_F(LyricsDialog, AnOffsetThatMovesTheFirstLineBeforeTheStartKeepsItsOtherLines)
{
    auto d = open();
    // The offset moves "a" from 0.2 s to −0.3 s, so "a" shows at 0 s and forward shifts have
    // nothing left to take.
    const QString lrc = write(QStringLiteral("early.lrc"), utf8("[offset:500]\n[00:00.20]a\n[00:05.00]b\n"));
    d->setFileName(lrc);
    EXPECT_EQ(d->AudioDelayTime, 0);
    d->btnForward01->click();
    EXPECT_EQ(d->AudioDelayTime, 0) << "the first line is at 0 s already";
    d->btnOK->click();
    ASSERT_TRUE(d->accepted());
    EXPECT_EQ(d->AudioDelayTime, 0);
    // "b" moves from 5 s to 4.5 s, so 4.6 s shows "b" while 4.4 s still shows "a".
    EXPECT_EQ(runLineAt(lrc, kSong, d->AudioDelayTime, 4600000), QStringLiteral("b"));
    EXPECT_EQ(runLineAt(lrc, kSong, d->AudioDelayTime, 4400000), QStringLiteral("a"));
}

// Families are listed once each without the foundry Qt adds ("C059 [urw]"), and the default
// style's "黑体", which Linux lacks, shows as a family that draws Chinese.
TEST_F(LyricsDialog, FontsAreListedByTheirPlainNamesAndTheDefaultOneDrawsChinese)
{
    using overlays::plainFamilyName;
    // The bracketed foundry is removed whatever its case, and a name without brackets is left as
    // it is.
    EXPECT_EQ(plainFamilyName(QStringLiteral("C059 [urw]")), QStringLiteral("C059"));
    EXPECT_EQ(plainFamilyName(QStringLiteral("C059 [UKWN]")), QStringLiteral("C059"));
    EXPECT_EQ(plainFamilyName(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    // Case and foundry are ignored, and the family comes back in its own spelling.
    EXPECT_EQ(overlays::resolveFontFamily(QStringLiteral("dejavu sans [PfEd]")), QStringLiteral("DejaVu Sans"));

    ASSERT_EQ(styles.lrc()->Name, QStringLiteral("黑体"));
    auto d = open();
    expectPlainFamilyList(*d->comboFontName);
    const QString shown = d->comboFontName->currentText();
    EXPECT_TRUE(drawsChinese(shown)) << shown.toStdString();
    EXPECT_EQ(d->controlsStyle().Name, shown);
}

TEST_F(LyricsDialog, OkStoresThePresetAndResetStyleCancelStoresNothing)
{
    auto cancelled = open();
    cancelled->setFileName(write(QStringLiteral("s.lrc"), utf8("[00:02.00]first\n")));
    // A preset chosen and then cancelled must reach neither the settings file nor the shared style
    // store.
    cancelled->presetClick(5);
    cancelled->btnCancel->click();
    EXPECT_TRUE(storedLrc("tColor").isEmpty());
    EXPECT_EQ(styles.lrc()->tColor, defaultLrcStyle().tColor);

    auto d = open();
    d->setFileName(write(QStringLiteral("s.lrc"), utf8("[00:02.00]first\n")));
    d->sEAlphaBlendValue0->setValue(60);
    d->presetClick(5);
    EXPECT_EQ(d->controlsStyle().tColor, 0xFF00FFu);
    d->btnReset->click();
    // Reset brings back the default style's colour, style row 1 and direction row 0.
    EXPECT_EQ(d->controlsStyle().tColor, 0xC3781Eu);
    EXPECT_EQ(d->cboStyle->currentIndex(), 1);
    EXPECT_EQ(d->cboDirection->currentIndex(), 0);
    d->presetClick(1);
    d->btnOK->click();
    ASSERT_TRUE(d->accepted());
    EXPECT_EQ(storedLrc("fColor"), QString::number(0x00FF00));
    EXPECT_EQ(storedLrc("tColor"), QString::number(0x00FFFF));
    // The alpha of 60 set before the preset and Reset is still what OK stores, so neither of them
    // touches alpha.
    EXPECT_EQ(storedLrc("AlphaValue"), QStringLiteral("60"));
    EXPECT_EQ(styles.lrc()->fColor, 0x00FF00u);
}

TEST_F(LyricsDialog, UnreadableOrEmptyLyricsWarnAndKeepTheDialogOpen)
{
    // Both an empty file and a file with a header but no timed lines are refused.
    for (const QByteArray& bytes : {QByteArray(), utf8("[ti:title]\nno tags here\n")}) {
        auto d = open();
        d->setFileName(write(QStringLiteral("bad.lrc"), bytes));
        ASSERT_TRUE(d->btnOK->isEnabled());
        // Messages are cleared so that only the ones from this OK and Play are counted.
        modal.messages.clear();
        d->btnOK->click();
        EXPECT_FALSE(d->accepted());
        ASSERT_EQ(modal.messages.size(), 1);
        EXPECT_EQ(modal.messages[0], albumText(QStringLiteral("Dialog"), QStringLiteral("ErrorLRC")));
        // Play refuses the same file with a second message and does not start.
        d->btnPlay->click();
        EXPECT_EQ(modal.messages.size(), 2);
        EXPECT_FALSE(d->playing());
    }
}

TEST_F(LyricsDialog, SongThatCannotBePlayedLeavesAMessageAndAUsableDialog)
{
    auto d = open();
    // The song file holds plain text, so it cannot be opened as audio.
    d->AudioFileName = write(QStringLiteral("broken.mp3"), utf8("not a song"));
    d->setFileName(write(QStringLiteral("s.lrc"), utf8("[00:01.00]one\n")));
    d->btnPlay->click();
    EXPECT_FALSE(d->playing());
    ASSERT_EQ(modal.messages.size(), 1);
    // The message starts with the no-audio text; more may follow it.
    EXPECT_TRUE(modal.messages[0].startsWith(albumText(QStringLiteral("Dialog"), QStringLiteral("NoAudioFile"))));
    EXPECT_EQ(d->btnPlay->text(), albumText(QStringLiteral("LRC"), QStringLiteral("Preview")));
    // A song that cannot be played does not stop OK, since the lyric file is valid.
    d->btnOK->click();
    EXPECT_TRUE(d->accepted());
}

TEST_F(LyricsDialog, PlayingDrawsTheLineTheVideoShowsAtThatMusicTime)
{
    const QString song = dir.filePath(QStringLiteral("song.wav"));
    // A 4 s, 440 Hz tone at 44100 Hz.
    writeWav(song, 44100, 4.0, 440);
    const QString lrc = write(QStringLiteral("song.lrc"), utf8("[00:00.60]one\n[00:01.40]two\n[00:02.20]three\n"));
    auto d = open(4000000);
    d->AudioFileName = song;
    d->setFileName(lrc);
    d->btnBack01->click();  // shown 0.1 s later than the file says
    d->show();
    d->btnPlay->click();
    ASSERT_TRUE(d->playing());
    const QString example = albumText(QStringLiteral("LRC"), QStringLiteral("Example"));
    QStringList seen;
    int64_t checked = 0;
    // Each newly painted position showing a lyric line is compared with the making run at that
    // time, until painting passes 2.6 s or the wait runs out.
    ASSERT_TRUE(waitUntil([&] {
        const int64_t p = d->paintedPosition();
        if (p != checked && d->shownText() != example) {
            checked = p;
            seen << d->shownText();
            EXPECT_EQ(d->shownText(), runLineAt(lrc, 4000000, d->AudioDelayTime, p)) << p;
        }
        return p > 2600000;
    }, 20000));
    // Playback must at least have reached the second line, which starts at 1.4 s plus the 0.1 s
    // shift.
    EXPECT_TRUE(seen.contains(QStringLiteral("two"))) << seen.join(u',').toStdString();
    d->btnPlay->click();
    EXPECT_FALSE(d->playing());
    // Stopping also closes the player, not just the drawing.
    EXPECT_FALSE(d->player()->IsOpen());
}

}  // namespace

#pragma once
// The lyrics dialog: attaches an LRC file to one song, chooses the lyric style, plays the song
// with the current line drawn as the video draws it, and shifts the whole lyric in time.
//
// - The caller sets the file box (setFileName), AudioDelayTime, AudioFileName and
//   AudioFileDuration before showing it, and after it closed reads accepted(), fileName(),
//   LyricsMode and AudioDelayTime; the style set of the store is replaced on OK only, and
//   written to [LRC] of the settings file then.
// - The dialog parses with the making run's reader into a timeline of its own; the run's is
//   never touched.
// - The song plays through the player (sound only); its events arrive on the main thread and
//   any message they lead to is queued. Closing the dialog stops the player.
// The decisions live in LyricsRules; this form applies them.

#include "album/dialogs/lyrics/LyricsRules.h"
#include "album/render/settings/AlbumSettings.h"
#include "platform/ui/ProgramEnvironment.h"

#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QToolButton;

namespace media {
class TFFPlayer;
enum class TPlayState;
}

namespace album::lyrics {

// A button showing a colour (a Windows colour value, low byte red); a click opens the colour
// chooser.
class TColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit TColorButton(QWidget* parent = nullptr);
    uint32_t color() const { return color_; }
    void setColor(uint32_t color);

signals:
    void colorChanged(uint32_t color);

private:
    uint32_t color_ = 0;
};

struct LyricsDialogSetup {
    QString applicationTitle;
    const AlbumSettings* settings = nullptr;  // [LRC], LOD and the hint marks
    LyricStyleStore* styles = nullptr;        // LrcStyle and KscStyle
    QString lyricFolder;                      // LOD: where the file dialog starts
    platform::os::TextSystem textSystem = platform::os::systemTextSystem();
    platform::ui::UiServices services;        // showMessage and showHint
    // The file dialog (caption, start folder, filter); empty when cancelled.
    std::function<QString(QWidget* parent, const QString& folder, const QString& filter)> chooseFile;
};

class TLRCFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLRCFrm(LyricsDialogSetup setup, QWidget* parent = nullptr);
    ~TLRCFrm() override;

    // Inputs.
    void setFileName(const QString& fileName);
    QString AudioFileName;
    int64_t AudioFileDuration = 0;  // microseconds
    int64_t AudioDelayTime = 0;     // the preview's shift; the item keeps its negative

    // Results.
    bool accepted() const { return okTag_ == 1; }
    QString fileName() const;
    int LyricsMode = kLyricsModeOther;
    QString lyricFolder() const { return setup_.lyricFolder; }

    // Commands.
    void btnAddLRCClick();
    void btnDeleteClick();
    void btnOKClick();
    void btnResetClick();
    void btnPlayClick();
    void shiftClick(int64_t step);
    void presetClick(int index);
    // Parses a lyric file into the dialog's timeline; true when it has an entry.
    bool SetLRC(const QString& fileName);
    // Draws the line current at the last playback position into the preview box.
    void PaintLyricPreview();

    bool playing() const { return playTag_ == 1; }
    media::TFFPlayer* player() const { return Player; }
    const QImage& previewPicture() const { return work_; }
    // The text the preview box shows now (the example text, a lyric line or nothing).
    QString shownText() const { return shownText_; }
    int64_t firstTime() const { return FirstTime; }
    // The playback position the preview line was last drawn for.
    int64_t paintedPosition() const { return CurPTS; }
    // The style the LRC controls describe.
    LyricStyle controlsStyle() const;

    QLineEdit* edtLRCFile = nullptr;
    QPushButton* btnAddLRC = nullptr;
    QPushButton* btnDelete = nullptr;
    QGroupBox* gbText = nullptr;
    QComboBox* comboFontName = nullptr;
    QComboBox* cboStyle = nullptr;
    QSpinBox* edtSize = nullptr;
    QComboBox* cboLocation = nullptr;
    QSpinBox* sEAlphaBlendValue0 = nullptr;
    QGroupBox* gbTextEffect = nullptr;
    TColorButton* spSkinColorButton1 = nullptr;
    TColorButton* spSkinColorButton2 = nullptr;
    QSpinBox* edtPixels = nullptr;
    QComboBox* cboDirection = nullptr;
    std::array<QToolButton*, 10> presets{};
    QGroupBox* gbExample = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lblMusic = nullptr;
    QPushButton* btnPlay = nullptr;
    QSlider* trcPreview = nullptr;
    QLabel* lblAudioTimeStr = nullptr;
    QPushButton* btnBack1 = nullptr;
    QPushButton* btnBack01 = nullptr;
    QPushButton* btnForward01 = nullptr;
    QPushButton* btnForward1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnReset = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void buildWidgets();
    void GetLanguage();
    void loadStyle(const LyricStyle& s);
    void edtLRCFileChange();
    void styleChanged();
    void paintExample();
    void drawLine(const QString& text);
    void stopPreview();
    void seekToSlider();
    void playerPosition(int64_t p);
    void playerState(media::TPlayState s);
    void playerError(const QString& message);
    void SetTextFontName(const QString& name);
    void showMessage(const QString& text);

    LyricsDialogSetup setup_;
    media::TFFPlayer* Player = nullptr;
    LyricTimeline timeline_;
    QImage work_;
    QString LrcText;
    QString TextExample;
    QString shownText_;
    int64_t CurPTS = 0;
    int64_t FirstTime = 0;
    bool FTrackChanging = false;
    bool presetChanged = false;
    bool LRCPreviewed = false;
    bool Started = false;
    bool activated_ = false;
    bool creating_ = true;
    bool paintBusy_ = false;
    int okTag_ = 0;
    int playTag_ = 0;
};

}  // namespace album::lyrics

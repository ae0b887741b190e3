/*
 * Dialog that chooses a lyrics file and sets the look of its lines: font, size, style, opacity, a
 * two-colour gradient and a stroke, shown in a fixed preview image. Playing the song through an
 * audio-only player moves the slider; its position events pick the timed line to paint, and the
 * shift buttons move AudioDelayTime, which is never let past the file's first line. Flags keep the
 * handlers apart: creating_ silences them while the dialog is built, presetChanged holds back
 * redraws while several controls change together, FTrackChanging tells slider moves made by code
 * from the user's, and paintBusy_ stops a nested paint. OK stores the style only in LRC mode.
 */
#include "album/dialogs/lyrics/LRCFrm.h"

#include "common/FolderScan.h"

#include "album/render/lyrics/LyricDrawing.h"
#include "album/render/overlays/TextPaths.h"
#include "album/dialogs/DialogControls.h"
#include "album/render/texts/AlbumTexts.h"
#include "platform/media/player/Player.h"
#include "platform/ui/YieldingArea.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace album::lyrics {

namespace {

using dialogs::named;
using dialogs::text;

// The preview's size; work_ and Image1 are both made this size, so the two must agree.
constexpr int kPreviewWidth = 549;
constexpr int kPreviewHeight = 154;
constexpr int kLeastSettingsHeight = 200;  // the settings' lines left in view on a short screen
// drawLine puts every line at this position instead of the location combo's row, so that combo
// does not move the preview's text.
constexpr int kExamplePosition = 9;

// Colours are held with red in the low byte, green in the next and blue in the third: 255 gives
// QColor(255, 0, 0), and 0xFF0000 gives blue.
QColor qtColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The reverse of qtColor: a QColor of (0, 0, 255) packs to 0xFF0000.
uint32_t windowsColor(const QColor& c)
{
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// A swatch that runs from the start colour at the top to the end colour at the bottom, with a grey
// border one pixel inside its edge.
QIcon presetIcon(const ColourPair& colours)
{
    QImage swatch(28, 20, QImage::Format_RGB32);
    QPainter p(&swatch);
    QLinearGradient g(0, 0, 0, swatch.height());
    g.setColorAt(0, qtColor(colours.start));
    g.setColorAt(1, qtColor(colours.end));
    p.fillRect(swatch.rect(), g);
    p.setPen(Qt::darkGray);
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    return QIcon(QPixmap::fromImage(swatch));
}

}  // namespace

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent)
{
    setFixedSize(48, 22);
    // The dialog opens on the current colour; a cancelled dialog returns an invalid colour, which
    // leaves the button as it was.
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(qtColor(color_), this);
        if (c.isValid())
            setColor(windowsColor(c));
    });
}

void TColorButton::setColor(uint32_t color)
{
    // Only the low 24 bits are kept and compared. The background is always repainted, but
    // colorChanged fires only for a new value, so setting the same colour redraws nothing.
    color = color & 0xFFFFFF;
    const bool changed = color != color_;
    color_ = color;
    setStyleSheet(QStringLiteral("background: %1;").arg(qtColor(color).name()));
    if (changed)
        emit colorChanged(color);
}

TLRCFrm::TLRCFrm(LyricsDialogSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("LRCFrm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A caller without its own chooser gets the standard open-file dialog.
    if (!setup_.chooseFile)
        setup_.chooseFile = [](QWidget* parent, const QString& folder, const QString& filter) {
            return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
        };
    buildWidgets();

    const QStringList fonts = overlays::fontFamilyChoices();
    comboFontName->addItems(fonts);
    // With no font families the combo shows no row rather than an arbitrary one.
    comboFontName->setCurrentIndex(fonts.isEmpty() ? -1 : 0);

    work_ = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    work_.fill(qtColor(kPreviewBackground));
    GetLanguage();
    LrcText = text("LRC", "Example");
    TextExample = LrcText;
    // The stored lyric style when there is one, else the default; loadStyle runs before the
    // signals below are connected.
    loadStyle(setup_.styles ? *setup_.styles->lrc() : defaultLrcStyle());
    platform::ui::openAtDesignedSize(*this);

    Player = new media::TFFPlayer(this);
    Player->SetVideoDisabled(true);
    // A new file puts the slider back to zero with FTrackChanging set, so the reset does not seek.
    connect(Player, &media::TFFPlayer::OnFileOpen, this, [this] {
        FTrackChanging = true;
        trcPreview->setValue(0);
        FTrackChanging = false;
    });
    connect(Player, &media::TFFPlayer::OnPosition, this, [this](qint64 p) { playerPosition(p); });
    connect(Player, &media::TFFPlayer::OnState, this, [this](media::TPlayState s) { playerState(s); });
    connect(Player, &media::TFFPlayer::OnError, this, [this](const QString& m) { playerError(m); });

    connect(edtLRCFile, &QLineEdit::textChanged, this, &TLRCFrm::edtLRCFileChange);
    connect(btnAddLRC, &QPushButton::clicked, this, &TLRCFrm::btnAddLRCClick);
    connect(btnDelete, &QPushButton::clicked, this, &TLRCFrm::btnDeleteClick);
    connect(btnOK, &QPushButton::clicked, this, &TLRCFrm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnReset, &QPushButton::clicked, this, &TLRCFrm::btnResetClick);
    connect(btnPlay, &QPushButton::clicked, this, &TLRCFrm::btnPlayClick);
    connect(btnBack1, &QPushButton::clicked, this, [this] { shiftClick(-kShiftLarge); });
    connect(btnBack01, &QPushButton::clicked, this, [this] { shiftClick(-kShiftSmall); });
    connect(btnForward01, &QPushButton::clicked, this, [this] { shiftClick(kShiftSmall); });
    connect(btnForward1, &QPushButton::clicked, this, [this] { shiftClick(kShiftLarge); });
    // Each preset button passes its own index, which presetClick looks up with colourPreset.
    for (int i = 0; i < int(presets.size()); ++i)
        connect(presets[size_t(i)], &QToolButton::clicked, this, [this, i] { presetClick(i); });
    connect(comboFontName, &QComboBox::currentIndexChanged, this, &TLRCFrm::styleChanged);
    connect(cboStyle, &QComboBox::currentIndexChanged, this, &TLRCFrm::styleChanged);
    connect(cboDirection, &QComboBox::currentIndexChanged, this, &TLRCFrm::styleChanged);
    connect(cboLocation, &QComboBox::currentIndexChanged, this, &TLRCFrm::styleChanged);
    connect(edtSize, &QSpinBox::valueChanged, this, &TLRCFrm::styleChanged);
    connect(sEAlphaBlendValue0, &QSpinBox::valueChanged, this, &TLRCFrm::styleChanged);
    connect(edtPixels, &QSpinBox::valueChanged, this, &TLRCFrm::styleChanged);
    for (TColorButton* b : {spSkinColorButton1, spSkinColorButton2})
        connect(b, &TColorButton::colorChanged, this, &TLRCFrm::styleChanged);
    // Only the user's drag seeks; the position events move the slider with FTrackChanging set.
    connect(trcPreview, &QSlider::sliderReleased, this, &TLRCFrm::seekToSlider);
    // Clicks on the groove and key steps seek, and drag moves wait for the release.
    // actionTriggered fires before the slider takes its new value, so the seek is queued to read
    // the value after it.
    connect(trcPreview, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QSlider::SliderMove && !FTrackChanging)
            QMetaObject::invokeMethod(this, &TLRCFrm::seekToSlider, Qt::QueuedConnection);
    });
    // Handlers run from here on; the calls below set the OK and Remove buttons and draw the first
    // example, which the guarded handlers skipped during construction.
    creating_ = false;
    edtLRCFileChange();
    paintExample();
}

TLRCFrm::~TLRCFrm()
{
    // The player's threads end before anything they report to goes.
    Player->Close();
}

void TLRCFrm::buildWidgets()
{
    auto* root = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    auto* lblFile = named(new QLabel(this), "lblLRCFile");
    edtLRCFile = named(new QLineEdit(this), "edtLRCFile");
    edtLRCFile->setReadOnly(true);
    btnAddLRC = named(new QPushButton(this), "btnAddLRC");
    btnDelete = named(new QPushButton(this), "btnDelete");
    fileRow->addWidget(lblFile);
    fileRow->addWidget(edtLRCFile, 1);
    fileRow->addWidget(btnAddLRC);
    fileRow->addWidget(btnDelete);
    root->addLayout(fileRow);

    auto* styleRow = new QHBoxLayout;
    gbText = named(new QGroupBox(this), "gbText");
    auto* t = new QGridLayout(gbText);
    comboFontName = named(new QComboBox(gbText), "comboFontName");
    cboStyle = named(new QComboBox(gbText), "cboStyle");
    edtSize = named(new QSpinBox(gbText), "edtSize");
    edtSize->setRange(5, 999);
    cboLocation = named(new QComboBox(gbText), "cboLocation");
    sEAlphaBlendValue0 = named(new QSpinBox(gbText), "sEAlphaBlendValue0");
    sEAlphaBlendValue0->setRange(0, 100);
    // Labels and fields are paired by index; the two arrays must keep the same length and order as
    // the loop count.
    const char* textLabels[] = {"lblFontName", "lblFontStyle", "lblFontSize", "lblLocation", "lblTransparency"};
    QWidget* textFields[] = {comboFontName, cboStyle, edtSize, cboLocation, sEAlphaBlendValue0};
    for (int r = 0; r < 5; ++r) {
        t->addWidget(named(new QLabel(gbText), textLabels[r]), r, 0, Qt::AlignRight);
        t->addWidget(textFields[r], r, 1);
    }
    t->addWidget(named(new QLabel(gbText), "lblDescription"), 5, 1);
    styleRow->addWidget(gbText, 1);

    gbTextEffect = named(new QGroupBox(this), "gbTextEffect");
    auto* e = new QGridLayout(gbTextEffect);
    spSkinColorButton1 = named(new TColorButton(gbTextEffect), "spSkinColorButton1");
    spSkinColorButton2 = named(new TColorButton(gbTextEffect), "spSkinColorButton2");
    cboDirection = named(new QComboBox(gbTextEffect), "cboDirection");
    edtPixels = named(new QSpinBox(gbTextEffect), "edtPixels");
    edtPixels->setRange(0, 20);
    const char* effectLabels[] = {"lblBeginColor", "lblEndColor", "lblDirection", "lblStroke"};
    QWidget* effectFields[] = {spSkinColorButton1, spSkinColorButton2, cboDirection, edtPixels};
    for (int r = 0; r < 4; ++r) {
        e->addWidget(named(new QLabel(gbTextEffect), effectLabels[r]), r, 0, Qt::AlignRight);
        e->addWidget(effectFields[r], r, 1, Qt::AlignLeft);
    }
    e->addWidget(named(new QLabel(gbTextEffect), "lblPixels"), 3, 2);
    e->addWidget(named(new QLabel(gbTextEffect), "lblPresets"), 4, 0, Qt::AlignRight);
    auto* presetRow = new QHBoxLayout;
    presetRow->setSpacing(2);
    for (int i = 0; i < int(presets.size()); ++i) {
        auto* b = new QToolButton(gbTextEffect);
        b->setObjectName(QStringLiteral("pngLrcPreset%1").arg(i));
        b->setIcon(presetIcon(*colourPreset(i)));
        b->setIconSize(QSize(28, 20));
        b->setAutoRaise(true);
        presets[size_t(i)] = b;
        presetRow->addWidget(b);
    }
    e->addLayout(presetRow, 4, 1, 1, 2);
    styleRow->addWidget(gbTextEffect, 1);
    // The settings and the example give way on a short screen: they scroll, the file row and
    // the buttons stay in view.
    auto* middle = named(new QWidget(this), "PanelSettings");
    auto* body = new QVBoxLayout(middle);
    body->setContentsMargins(0, 0, 0, 0);
    body->addLayout(styleRow);
    // Only the settings and example area shrinks and scrolls, down to kLeastSettingsHeight; the
    // file row and the buttons stay outside it.
    root->addWidget(new platform::ui::YieldingArea(middle, kLeastSettingsHeight), 1);

    gbExample = named(new QGroupBox(this), "gbExample");
    auto* x = new QVBoxLayout(gbExample);
    lblMusic = named(new QLabel(gbExample), "lblMusic");
    Image1 = named(new QLabel(gbExample), "Image1");
    Image1->setFixedSize(kPreviewWidth, kPreviewHeight);
    x->addWidget(lblMusic);
    x->addWidget(Image1, 0, Qt::AlignHCenter);
    auto* playRow = new QHBoxLayout;
    btnPlay = named(new QPushButton(gbExample), "btnPlay");
    trcPreview = named(new QSlider(Qt::Horizontal, gbExample), "trcPreview");
    lblAudioTimeStr = named(new QLabel(gbExample), "lblAudioTimeStr");
    playRow->addWidget(btnPlay);
    playRow->addWidget(trcPreview, 1);
    playRow->addWidget(lblAudioTimeStr);
    x->addLayout(playRow);
    auto* shiftRow = new QHBoxLayout;
    shiftRow->addWidget(named(new QLabel(gbExample), "lblLyricsSync"));
    btnBack1 = named(new QPushButton(QStringLiteral("<<"), gbExample), "btnBack1");
    btnBack01 = named(new QPushButton(QStringLiteral("<"), gbExample), "btnBack01");
    btnForward01 = named(new QPushButton(QStringLiteral(">"), gbExample), "btnForward01");
    btnForward1 = named(new QPushButton(QStringLiteral(">>"), gbExample), "btnForward1");
    for (QPushButton* b : {btnBack1, btnBack01, btnForward01, btnForward1}) {
        b->setFixedWidth(40);
        shiftRow->addWidget(b);
    }
    shiftRow->addStretch(1);
    x->addLayout(shiftRow);
    body->addWidget(gbExample);

    auto* buttons = new QHBoxLayout;
    btnReset = named(new QPushButton(this), "btnReset");
    btnOK = named(new QPushButton(this), "btnOK");
    btnCancel = named(new QPushButton(this), "btnCancel");
    // Off until edtLRCFileChange judges the file box.
    btnOK->setEnabled(false);
    btnOK->setDefault(true);
    buttons->addWidget(btnReset);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
}

void TLRCFrm::GetLanguage()
{
    setWindowTitle(text("ToolBar", "LRCSet"));
    // The labels were made without member pointers, so their captions are set by object name.
    findChild<QLabel*>(QStringLiteral("lblLRCFile"))->setText(text("List", "Columns13") + QStringLiteral(" : "));
    btnAddLRC->setText(text("LRC", "Browse"));
    btnDelete->setText(text("LRC", "Remove"));
    gbText->setTitle(text("LRC", "Text"));
    // Skips a label that cannot be found instead of failing.
    const auto label = [this](const char* name, const QString& caption) {
        if (auto* l = findChild<QLabel*>(QLatin1String(name)))
            l->setText(caption);
    };
    label("lblFontName", text("LRC", "FName"));
    label("lblFontStyle", text("LRC", "FStyle"));
    label("lblFontSize", text("LRC", "FSize"));
    label("lblLocation", text("LRC", "FPos"));
    label("lblTransparency", text("Editfrm", "Transparency"));
    label("lblDescription", text("Editfrm", "Description"));
    gbTextEffect->setTitle(text("LRC", "TextEffects"));
    label("lblBeginColor", text("LRC", "BeginCold"));
    label("lblEndColor", text("LRC", "EndColor"));
    label("lblDirection", text("LRC", "GradientDirection"));
    label("lblStroke", text("LRC", "TextStroke"));
    label("lblPixels", text("LRC", "Pixels"));
    label("lblPresets", text("LRC", "ColorPreSet"));
    label("lblLyricsSync", text("LRC", "LyricsSyc"));
    gbExample->setTitle(text("LRC", "TextExample"));
    btnPlay->setText(text("LRC", "Preview"));
    btnBack1->setToolTip(text("LRC", "Back1"));
    btnBack01->setToolTip(text("LRC", "Back01"));
    btnForward01->setToolTip(text("LRC", "Forward01"));
    btnForward1->setToolTip(text("LRC", "Forward1"));
    btnReset->setText(text("LRC", "Reset"));
    btnOK->setText(QApplication::translate("QPlatformTheme", "OK"));
    btnCancel->setText(QApplication::translate("QPlatformTheme", "Cancel"));
    // Clears before filling, so running this again replaces the rows instead of adding to them;
    // the counts 4, 9 and 4 match the clamps in loadStyle.
    const auto fill = [](QComboBox* box, const char* prefix, int count) {
        box->clear();
        for (int i = 1; i <= count; ++i)
            box->addItem(albumText(QStringLiteral("LRC"), QLatin1String(prefix) + QString::number(i)));
    };
    fill(cboStyle, "Style", 4);
    fill(cboLocation, "Pos", 9);
    fill(cboDirection, "GD", 4);
}

void TLRCFrm::SetTextFontName(const QString& name)
{
    // An exact, case-sensitive match comes first; without one, the family the text will really be
    // drawn with is looked up ignoring case, and with neither the combo keeps its row.
    int i = comboFontName->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A family the machine lacks ("黑体" of the default style) shows as the one the lyrics are
    // drawn with, which has Chinese glyphs.
    if (i < 0)
        i = comboFontName->findText(overlays::resolveFontFamily(name), Qt::MatchFixedString);
    if (i >= 0)
        comboFontName->setCurrentIndex(i);
}

void TLRCFrm::loadStyle(const LyricStyle& s)
{
    // One redraw for the whole style, after its last field.
    presetChanged = true;
    edtSize->setValue(s.Size);
    // The clamps keep a stored value inside the combo rows that GetLanguage made: styles 0..3,
    // locations 0..8.
    cboStyle->setCurrentIndex(std::clamp(s.Style, 0, 3));
    cboLocation->setCurrentIndex(std::clamp(s.Position, 0, 8));
    edtPixels->setValue(s.Shadow);
    spSkinColorButton1->setColor(s.fColor);
    cboDirection->setCurrentIndex(std::clamp(int(s.Direction), 0, 3));
    sEAlphaBlendValue0->setValue(s.AlphaValue);
    SetTextFontName(s.Name);
    presetChanged = false;
    // Set after presetChanged is cleared; when this colour is the same as before no signal fires,
    // so the explicit styleChanged below still makes the one redraw.
    spSkinColorButton2->setColor(s.tColor);
    styleChanged();
}

LyricStyle TLRCFrm::controlsStyle() const
{
    // Starts from the stored or default style, so fields without a control keep their stored
    // values.
    LyricStyle s = setup_.styles ? *setup_.styles->lrc() : defaultLrcStyle();
    s.Name = comboFontName->currentText();
    s.Size = edtSize->value();
    s.Style = cboStyle->currentIndex();
    s.Position = cboLocation->currentIndex();
    s.Shadow = edtPixels->value();
    s.fColor = spSkinColorButton1->color();
    s.tColor = spSkinColorButton2->color();
    // An empty combo gives -1, which is stored as 0.
    s.Direction = uint8_t(std::max(0, cboDirection->currentIndex()));
    s.AlphaValue = uint8_t(sEAlphaBlendValue0->value());
    return s;
}

void TLRCFrm::setFileName(const QString& fileName)
{
    edtLRCFile->setText(fileName);
    // textChanged does not fire when the text is unchanged, so the state is worked out here
    // directly.
    edtLRCFileChange();  // also when the text is the same
}

QString TLRCFrm::fileName() const
{
    return edtLRCFile->text();
}

// Runs only on the first show: by then the caller has set the audio file's name and duration.
void TLRCFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (activated_)
        return;
    activated_ = true;
    lblMusic->setText(text("List", "Columns10") + QStringLiteral(" : ") + AudioFileName);
    // The slider counts the duration in steps of 1000 of its units, the same step that
    // seekToSlider and playerPosition use, clamped into int's range.
    trcPreview->setMaximum(int(std::clamp<int64_t>(AudioFileDuration / 1000, 0, INT32_MAX)));
    lblAudioTimeStr->setText(formatClock(0) + QStringLiteral(" / ") + formatClock(AudioFileDuration));
}

void TLRCFrm::edtLRCFileChange()
{
    if (creating_)
        return;
    // fileBoxState decides the lyrics mode and which of OK and Remove are on; a preview from an
    // earlier file no longer counts.
    const FileBoxState s = fileBoxState(edtLRCFile->text());
    LyricsMode = s.lyricsMode;
    btnOK->setEnabled(s.okEnabled);
    btnDelete->setEnabled(s.removeEnabled);
    LRCPreviewed = false;
    if (LyricsMode == kLyricsModeLrc) {
        // The shift cap follows the file at once, so the buttons never pass its first line.
        if (SetLRC(edtLRCFile->text()))
            AudioDelayTime = std::min(AudioDelayTime, FirstTime);
        // The hint follows only a file the user has just picked (Started); it is queued so it
        // opens after this handler returns. It is marked dismissed only when showHint returns
        // true.
        if (Started)
            platform::ui::showQueued(this, [this] {
                if (!setup_.settings || setup_.settings->hintDismissed(QStringLiteral("PreviewLRC")))
                    return;
                QString hint = fixedAlbumTexts().PreviewLrcHint;
                // The hint's placeholder becomes blank lines.
                hint.replace(QStringLiteral("%0:s"), QStringLiteral("\n\n\n"));
                if (setup_.services.showHint &&
                    setup_.services.showHint(setup_.applicationTitle + QStringLiteral(" - ") +
                                                 fixedAlbumTexts().HintCaption,
                                             hint))
                    setup_.settings->setHintDismissed(QStringLiteral("PreviewLRC"));
            });
    }
    paintExample();
}

bool TLRCFrm::SetLRC(const QString& fileName)
{
    // The timeline and first time are replaced even when parsing fails; the example text is
    // restored as well, since playback may have cleared it.
    PreviewLyrics parsed = parsePreviewLyrics(fileName, AudioFileDuration, setup_.textSystem);
    timeline_ = std::move(parsed.timeline);
    FirstTime = parsed.firstTime;
    TextExample = LrcText;
    return parsed.ok;
}

void TLRCFrm::showMessage(const QString& message)
{
    if (setup_.services.showMessage)
        setup_.services.showMessage(message, setup_.applicationTitle, true);
}

void TLRCFrm::btnAddLRCClick()
{
    // Playback stops first, so the player does not keep running behind the file dialog.
    stopPreview();
    const QString filter =
        QStringLiteral("LRC %1(*.lrc);;%2 (*)").arg(text("LRC", "LyricsFormats"), text("Dialog", "AllSupportedFile"));
    // Never used, or gone: the file dialog opens beside the song instead.
    const QString folder =
        common::existingFolder(QStringList{setup_.lyricFolder, QFileInfo(AudioFileName).absolutePath()});
    const QString chosen = setup_.chooseFile(this, folder, filter);
    if (chosen.isEmpty())
        return;
    // The folder is kept with a trailing slash and saved, so the next browse opens there.
    setup_.lyricFolder = QFileInfo(chosen).absolutePath() + QLatin1Char('/');
    if (setup_.settings)
        setup_.settings->SaveFileNameToINI(QStringLiteral("LOD"), setup_.lyricFolder);
    Started = true;
    setFileName(chosen);
}

void TLRCFrm::btnDeleteClick()
{
    stopPreview();
    edtLRCFile->clear();
    timeline_ = {};
    FirstTime = 0;
    // Clearing the box has already run edtLRCFileChange; setting OK afterwards keeps it on, since
    // no lyrics file is an accepted choice.
    btnOK->setEnabled(true);
}

void TLRCFrm::btnOKClick()
{
    const QString file = edtLRCFile->text();
    // An empty box is accepted as it is; a file that does not parse keeps the dialog open.
    if (!file.isEmpty() && !SetLRC(file)) {
        showMessage(text("Dialog", "ErrorLRC"));
        return;
    }
    stopPreview();
    if (!file.isEmpty())
        AudioDelayTime = std::min(AudioDelayTime, FirstTime);
    okTag_ = 1;
    // The style is stored only when the file is in LRC mode; otherwise the controls are dropped.
    if (LyricsMode == kLyricsModeLrc) {
        const LyricStyle s = controlsStyle();
        if (setup_.styles)
            setup_.styles->setLrc(s);
        if (setup_.settings)
            setup_.settings->saveLyricStyle(s, false);
    }
    accept();
}

void TLRCFrm::btnResetClick()
{
    // Does nothing outside LRC mode.
    if (LyricsMode != kLyricsModeLrc)
        return;
    LrcText = text("LRC", "Example");
    // lrcResetStyle works from the controls' current style; loading it redraws once.
    loadStyle(lrcResetStyle(controlsStyle()));
}

void TLRCFrm::presetClick(int index)
{
    const std::optional<ColourPair> c = colourPreset(index);
    if (!c)
        return;
    // Same batching as loadStyle: the first colour is set silently, and the second colour or the
    // explicit call below redraws.
    presetChanged = true;
    spSkinColorButton1->setColor(c->start);
    presetChanged = false;
    spSkinColorButton2->setColor(c->end);
    styleChanged();
}

void TLRCFrm::shiftClick(int64_t step)
{
    // shiftedDelay works out the new delay from the step and the first line's time; only a playing
    // preview shows the delay, so only it repaints.
    AudioDelayTime = shiftedDelay(AudioDelayTime, step, FirstTime);
    if (playing())
        PaintLyricPreview();
}

void TLRCFrm::styleChanged()
{
    // Ignored while the dialog is being built and while several controls are set together.
    if (creating_ || presetChanged)
        return;
    if (playing())
        PaintLyricPreview();
    else
        paintExample();
}

void TLRCFrm::drawLine(const QString& line)
{
    // Each line starts on a freshly cleared background, so an empty line leaves the preview blank.
    work_.fill(qtColor(kPreviewBackground));
    shownText_ = line;
    if (!line.isEmpty()) {
        LyricTextParams p = lyricParams(controlsStyle(), line, work_.width(), work_.height());
        p.position = kExamplePosition;
        // The stroke drawn is twice the pixels the control shows.
        p.shadow = 2 * edtPixels->value();
        DrawLyricText(work_, p);
    }
    Image1->setPixmap(QPixmap::fromImage(work_));
}

void TLRCFrm::paintExample()
{
    // While playing, the timed lines own the preview; the example would overwrite them.
    if (creating_ || playing())
        return;
    drawLine(LrcText);
}

void TLRCFrm::PaintLyricPreview()
{
    // Guards against a nested paint started while a line is being drawn.
    if (paintBusy_)
        return;
    paintBusy_ = true;
    // Once a timed line has shown, TextExample is cleared, so gaps between lines stay blank;
    // playerPosition brings the example back near the start.
    const std::optional<QString> line = previewLine(timeline_, CurPTS, AudioDelayTime);
    if (line && !line->isEmpty()) {
        TextExample.clear();
        drawLine(*line);
    } else {
        drawLine(TextExample);
    }
    paintBusy_ = false;
}

void TLRCFrm::btnPlayClick()
{
    if (playing()) {
        stopPreview();
        return;
    }
    const QString file = edtLRCFile->text();
    // An empty box is allowed to play: the example text then shows for the whole song.
    if (!SetLRC(file) && !file.isEmpty()) {
        showMessage(text("Dialog", "ErrorLRC"));
        return;
    }
    LRCPreviewed = true;
    CurPTS = 0;
    if (!Player->Open(AudioFileName, nullptr)) {
        showMessage(text("Dialog", "NoAudioFile") + QLatin1Char('\n') + Player->LastErrMsg());
        return;
    }
    // Clears the guard in case an earlier paint left it set.
    paintBusy_ = false;
    playTag_ = 1;
    btnPlay->setText(text("LRC", "Stop"));
    PaintLyricPreview();
}

void TLRCFrm::stopPreview()
{
    // Nothing to stop when nothing is playing and no file is open.
    if (!playing() && !Player->IsOpen())
        return;
    // The slider goes back to zero without seeking.
    FTrackChanging = true;
    Player->Stop();
    playTag_ = 0;
    trcPreview->setValue(0);
    FTrackChanging = false;
    btnPlay->setText(text("LRC", "Preview"));
    paintExample();
}

void TLRCFrm::seekToSlider()
{
    // Moves made by code and moves with no file open do not seek.
    if (FTrackChanging || !Player->IsOpen())
        return;
    // The inverse of the division by 1000 in playerPosition.
    Player->Seek(int64_t(trcPreview->value()) * 1000);
}

void TLRCFrm::playerPosition(int64_t p)
{
    // The slider is left alone while the user holds it, so the position events do not fight the
    // drag.
    if (!trcPreview->isSliderDown()) {
        FTrackChanging = true;
        trcPreview->setValue(int(std::clamp<int64_t>(p / 1000, 0, INT32_MAX)));
        FTrackChanging = false;
    }
    lblAudioTimeStr->setText(formatClock(p) + QStringLiteral(" / ") + formatClock(AudioFileDuration));
    // lyricRepaintDue decides, from the new and last painted positions, whether a repaint is due.
    // Below 500000 the example is restored, so a play from the start shows it until the first
    // timed line.
    if (lyricRepaintDue(p, CurPTS)) {
        CurPTS = p;
        if (p < 500000)
            TextExample = LrcText;
        PaintLyricPreview();
    }
}

void TLRCFrm::playerState(media::TPlayState s)
{
    // Keeps the button caption in step with the engine, also when playback starts or stops without
    // a click here.
    if (s == media::TPlayState::psPlay || s == media::TPlayState::psResume) {
        playTag_ = 1;
        btnPlay->setText(text("LRC", "Stop"));
    } else if (s == media::TPlayState::psStop || s == media::TPlayState::psEnd) {
        playTag_ = 0;
        btnPlay->setText(text("LRC", "Preview"));
        FTrackChanging = true;
        trcPreview->setValue(0);
        FTrackChanging = false;
        paintExample();
    }
}

void TLRCFrm::playerError(const QString& message)
{
    // An engine's event: the box opens after it has returned.
    const QString shown = text("Dialog", "NoAudioFile") + QLatin1Char('\n') + message;
    // The text is built now; the box opens only after the engine's event has returned.
    platform::ui::showQueued(this, [this, shown] { showMessage(shown); });
}

void TLRCFrm::done(int r)
{
    // Accept, reject and closing the window all end here, so playback stops on every way out.
    stopPreview();
    QDialog::done(r);
}

}  // namespace album::lyrics

#pragma once
// VexaPro's UI text table: every caption, hint, list heading, status text and message the album
// maker shows, read once at start-up from "Languages/Vexa_CHS.lang" with an English default
// built in for each key. A few fixed Chinese texts (the template names and notes of some
// dialogs) are not read from the file.

#include "common/TextTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <span>

namespace album {

inline constexpr char kLanguageFileName[] = "Vexa_CHS.lang";

using AlbumTextEntry = common::TextEntry;

// Every section and key in the order the language file is read.
std::span<const AlbumTextEntry> albumTextEntries();

// Section and key names are matched ignoring case, as the language file's readers do.
class AlbumTextTable : public common::TextTable {
public:
    AlbumTextTable();  // holds the English defaults

    static QString englishDefault(const QString& section, const QString& key);
    static bool contains(const QString& section, const QString& key);
};

// The texts no language file changes.
struct FixedAlbumTexts {
    QString TemplateMenu;             // "模版(&T)"
    QStringList TemplateNames;        // the thirteen template menu items, item 0 random
    QString TemplateButton;           // "模  版"
    QString TemplateButtonHint;
    QString TemplateButtonHintTitle;
    QString TemplateCaption, TemplatePreview, TemplateLabel;
    QString BackgroundTab, BackgroundGroup, BackgroundFileLabel;
    QString HeaderEditCaption, TrailerEditCaption;  // the picture editor on a header or trailer
    QString SettingsNotes, SettingsNote1, SettingsNote2;
    QString Automatic;                // "自动"
    QString HintCaption;              // "提示", after the application title and " - "
    QString NoAudioHint;              // Start without music; %0:s takes the line breaks
    QString ExplainCaption;           // "说明", after the application title and " - "
    QString Share;                    // "分享": the share command, and after the title and " - "
    QString PreviewDialogHint;        // before the slide-show preview; %0:s as above
    QString ImportLrcHint;            // lyrics for a song without any; %0:s as above
    QString PreviewLrcHint;           // after a lyric file was chosen; %0:s as above
};
const FixedAlbumTexts& fixedAlbumTexts();

// The program-wide table, filled once by LoadLanguageFile while the main window is created.
AlbumTextTable& albumTexts();
void LoadLanguageFile(const QString& fileName);
inline QString albumText(const QString& section, const QString& key) { return albumTexts().text(section, key); }

}  // namespace album

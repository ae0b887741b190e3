#pragma once
// VexaPro's UI text table: every caption, hint, list heading, status text and message the album
// maker shows, read once at start-up from "Languages/Vexa_CHS.lang" with an English default
// built in for each key. A few fixed Chinese texts (the template names and notes of some
// dialogs) are not read from the file.

#include "common/TextFormat.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <span>

namespace album {

inline constexpr char kLanguageFileName[] = "Vexa_CHS.lang";

struct AlbumTextEntry {
    const char* section;
    const char* key;
    const char* english;  // UTF-8
};

// Every section and key in the order the language file is read.
std::span<const AlbumTextEntry> albumTextEntries();

class AlbumTextTable {
public:
    AlbumTextTable();  // holds the English defaults

    // Reads every key from the language file; a missing file or key gives the English default,
    // a key present with an empty value gives an empty text.
    void LoadLanguageFile(const QString& fileName);

    // The current text; an unknown section or key gives an empty text.
    QString text(const QString& section, const QString& key) const;
    static QString englishDefault(const QString& section, const QString& key);
    static bool contains(const QString& section, const QString& key);

    // The text with its placeholders filled; a translated text whose placeholders do not fit
    // falls back to the English default.
    QString format(const QString& section, const QString& key, const common::FormatArgs& args) const;

private:
    QHash<QString, QString> texts_;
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
    QString SettingsNotes, SettingsNote1, SettingsNote2;
    QString Automatic;                // "自动"
};
const FixedAlbumTexts& fixedAlbumTexts();

// The program-wide table, filled once by LoadLanguageFile while the main window is created.
AlbumTextTable& albumTexts();
void LoadLanguageFile(const QString& fileName);
inline QString albumText(const QString& section, const QString& key) { return albumTexts().text(section, key); }

}  // namespace album

#pragma once
// Quorvid's UI text table: every text the program shows that a form does not fix, read once
// at start-up from the language file, with an English default built in for each key.

#include "common/TextFormat.h"

#include <QHash>
#include <QString>
#include <span>

namespace converter {

struct UiTextEntry {
    const char* section;
    const char* key;
    const char* english;  // UTF-8
};

// Every section and key in the order the language file is read.
std::span<const UiTextEntry> uiTextEntries();

class UiTextTable {
public:
    UiTextTable();  // holds the English defaults

    // Reads every key of the table from the language file; a missing file or key gives the
    // English default, an empty value stays empty. False when there was no file to read.
    bool LoadLanguageFile(const QString& fileName);

    // The current text; an unknown section or key gives an empty text.
    QString text(const QString& section, const QString& key) const;
    static QString englishDefault(const QString& section, const QString& key);
    static bool contains(const QString& section, const QString& key);

    // The text with its placeholders filled; a translated text whose placeholders do not
    // fit falls back to the English default.
    QString format(const QString& section, const QString& key, const common::FormatArgs& args) const;

private:
    QHash<QString, QString> texts_;
};

// The program-wide table, filled once by LoadLanguageFile during the main window's creation.
UiTextTable& uiTexts();
bool LoadLanguageFile(const QString& fileName);
inline QString uiText(const QString& section, const QString& key) { return uiTexts().text(section, key); }

}  // namespace converter

#pragma once
// Quorvid's UI text table: every text the program shows that a form does not fix, read once
// at start-up from the language file, with an English default built in for each key.

#include "common/TextTable.h"

#include <QString>
#include <span>

namespace converter {

using UiTextEntry = common::TextEntry;

// Every section and key in the order the language file is read.
std::span<const UiTextEntry> uiTextEntries();

// Section and key names are matched exactly: they are code, not user input.
class UiTextTable : public common::TextTable {
public:
    UiTextTable();  // holds the English defaults

    static QString englishDefault(const QString& section, const QString& key);
    static bool contains(const QString& section, const QString& key);
};

// The program-wide table, filled once by LoadLanguageFile during the main window's creation.
UiTextTable& uiTexts();
bool LoadLanguageFile(const QString& fileName);
inline QString uiText(const QString& section, const QString& key) { return uiTexts().text(section, key); }

}  // namespace converter

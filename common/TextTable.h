#pragma once
// A program's UI text table: a fixed list of section/key entries with an English default each,
// filled once at start-up from the program's language file. A missing file or key gives the
// default; a key present with an empty value gives an empty text. Both programs keep their own
// entry list and their own global table over this one class.

#include "common/TextFormat.h"

#include <QHash>
#include <QString>
#include <span>

namespace common {

struct TextEntry {
    const char* section;
    const char* key;
    const char* english;  // UTF-8
};

// How section and key names are matched: exactly (they are code), or ignoring case as the
// language file's own readers do.
enum class KeyCase { Exact, Insensitive };

class TextTable {
public:
    TextTable(std::span<const TextEntry> entries, KeyCase keyCase);

    // Reads every key of the table from the language file. False when there was no file to read.
    bool LoadLanguageFile(const QString& fileName);

    // The current text; an unknown section or key gives an empty text.
    QString text(const QString& section, const QString& key) const;
    QString englishDefault(const QString& section, const QString& key) const;
    bool contains(const QString& section, const QString& key) const;

    // The text with its placeholders filled; a translated text whose placeholders do not fit
    // falls back to the English default.
    QString format(const QString& section, const QString& key, const FormatArgs& args) const;

    std::span<const TextEntry> entries() const { return entries_; }

private:
    QString lookupKey(const QString& section, const QString& key) const;

    std::span<const TextEntry> entries_;
    KeyCase keyCase_;
    QHash<QString, QString> english_;
    QHash<QString, QString> texts_;
};

}  // namespace common

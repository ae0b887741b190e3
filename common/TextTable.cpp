/*
 * Keeps a program's UI texts keyed by section and key. The constructor fills the English defaults
 * from the entry list and copies them as the current texts, and LoadLanguageFile overwrites each
 * entry's current text from the file. Every lookup builds its key through lookupKey, so the case
 * rule is the same everywhere. format fills placeholders and falls back on the English text.
 */
#include "common/TextTable.h"

#include "common/IniFile.h"

#include <QDebug>

namespace common {

TextTable::TextTable(std::span<const TextEntry> entries, KeyCase keyCase)
    : entries_(entries), keyCase_(keyCase)
{
    for (const auto& e : entries_)
        english_.insert(lookupKey(QString::fromLatin1(e.section), QString::fromLatin1(e.key)),
                        QString::fromUtf8(e.english));
    texts_ = english_;
}

QString TextTable::lookupKey(const QString& section, const QString& key) const
{
    // Joining with a control character keeps "a" + "bc" apart from "ab" + "c".
    const QString joined = section + QLatin1Char('\x1f') + key;
    return keyCase_ == KeyCase::Insensitive ? joined.toLower() : joined;
}

bool TextTable::LoadLanguageFile(const QString& fileName)
{
    const IniFile file(fileName);
    for (const auto& e : entries_) {
        const QString section = QString::fromLatin1(e.section);
        const QString key = QString::fromLatin1(e.key);
        // A key absent from the file reads as its English default, so a load also replaces texts
        // from any earlier load.
        texts_.insert(lookupKey(section, key), file.readString(section, key, QString::fromUtf8(e.english)));
    }
    // The texts are replaced even when the file could not be read. The result only reports whether
    // it was read.
    return file.readStatus() == FileReadStatus::Read;
}

QString TextTable::text(const QString& section, const QString& key) const
{
    const auto it = texts_.constFind(lookupKey(section, key));
    if (it == texts_.constEnd()) {
        qWarning("UI text [%s] %s is not in the table", qPrintable(section), qPrintable(key));
        return {};
    }
    return it.value();
}

QString TextTable::englishDefault(const QString& section, const QString& key) const
{
    return english_.value(lookupKey(section, key));
}

bool TextTable::contains(const QString& section, const QString& key) const
{
    return english_.contains(lookupKey(section, key));
}

QString TextTable::format(const QString& section, const QString& key, const FormatArgs& args) const
{
    return safeFormat(text(section, key), englishDefault(section, key), args);
}

}  // namespace common

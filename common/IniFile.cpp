#include "common/IniFile.h"

#include "common/StoredText.h"

#include <QFile>
#include <QLocale>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace common {

namespace {

// Values keep their text; one pair of matching surrounding quotes is dropped, as the
// profile reader does.
QString unquote(const QString& v)
{
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == u'"' || first == u'\'') && v.back() == first)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

// Section and key names compare without case.
QString folded(const QString& name)
{
    return name.toCaseFolded();
}

QString keyOf(const QString& section, const QString& key)
{
    return folded(section) + QChar(0) + folded(key);
}

// Integer parsing of profile files: optional blanks and sign, then digits; anything else
// makes the value "not a number".
bool parseInt64(const QString& text, int64_t& out)
{
    const QByteArray s = text.trimmed().toLatin1();
    if (s.isEmpty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.constData(), &end, 10);
    if (errno != 0 || end == s.constData() || *end != '\0')
        return false;
    out = v;
    return true;
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path)
{
    load();
}

bool IniFile::exists() const
{
    return exists_;
}

QString IniFile::decodeText(const QByteArray& bytes, Encoding* found, bool* broken)
{
    Encoding enc = Encoding::EightBit;
    QString text;
    bool error = false;
    if (bytes.startsWith("\xFF\xFE")) {
        enc = Encoding::Utf16LE;
        auto dec = QStringDecoder(QStringDecoder::Utf16LE);
        text = dec(bytes.mid(2));
        error = dec.hasError() || bytes.size() % 2 != 0;
    } else if (bytes.startsWith("\xFE\xFF")) {
        enc = Encoding::Utf16BE;
        auto dec = QStringDecoder(QStringDecoder::Utf16BE);
        text = dec(bytes.mid(2));
        error = dec.hasError() || bytes.size() % 2 != 0;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        enc = Encoding::Utf8Bom;
        auto dec = QStringDecoder(QStringDecoder::Utf8);
        text = dec(bytes.mid(3));
        error = dec.hasError();
    } else {
        // 8-bit files: UTF-8 when the bytes are valid UTF-8, otherwise Latin-1 so that
        // every byte still round-trips.
        auto dec = QStringDecoder(QStringDecoder::Utf8);
        text = dec(bytes);
        if (dec.hasError())
            text = QString::fromLatin1(bytes);
    }
    if (found)
        *found = enc;
    if (broken)
        *broken = error;
    return text;
}

QString IniFile::storedValueText(const QString& value)
{
    // Line breaks and control characters are escaped so that no value adds a line. Blanks at
    // either end belong to the value (a folder "Trip "): quoted, they survive the reading, which
    // trims; so does a value that is itself quoted.
    const QString stored = storedValue(value);
    const bool quote = stored.trimmed() != stored || unquote(stored) != stored;
    return quote ? QLatin1Char('"') + stored + QLatin1Char('"') : stored;
}

IniFile::Line IniFile::parseLine(const QString& text)
{
    Line line;
    line.text = text;
    const QString t = text.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        line.isSection = true;
        line.section = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
        return line;
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq > 0 && !t.startsWith(u';')) {
        line.isKey = true;
        line.key = t.left(eq).trimmed();
        line.value = valueFromStored(unquote(t.mid(eq + 1).trimmed()));
    }
    return line;
}

namespace {

// Tab, line ends, form feed and the old end-of-file mark are the only control characters an
// INI text holds.
bool hasStrayControl(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f' && u != 0x1A)
            return true;
    }
    return false;
}

}  // namespace

void IniFile::load() const
{
    lines_.clear();
    indexed_ = false;
    encoding_ = Encoding::Utf16LE;
    damaged_ = false;
    const FileReadResult read = readRegularFile(path_);
    status_ = read.status;
    exists_ = status_ != FileReadStatus::Missing;
    if (!read.ok()) {
        damaged_ = exists_;
        return;
    }
    bool broken = false;
    const QString text = decodeText(read.bytes, &encoding_, &broken);
    damaged_ = broken || hasStrayControl(text);
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    QStringList rows = normalized.split(u'\n');
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    QString current;
    int sound = 0;
    int junk = 0;
    for (const QString& row : rows) {
        Line l = parseLine(row);
        const QString t = row.trimmed();
        if ((l.isSection && t.contains(u']')) || l.isKey)
            ++sound;
        else if (!t.isEmpty() && !t.startsWith(u';') && !t.startsWith(u'#') && t != QStringLiteral("\x1a"))
            ++junk;
        if (l.isSection)
            current = l.section;
        else if (l.isKey)
            l.section = current;
        lines_.push_back(l);
    }
    // A stray line among sound ones is an edit the reader skips; mostly junk is no INI text.
    damaged_ = damaged_ || junk > sound;
}

bool IniFile::save() const
{
    // A file not read whole would lose what was not read; a FIFO, a device or a link to one
    // is never written through.
    if ((status_ != FileReadStatus::Read && status_ != FileReadStatus::Missing) || !mayReplaceFile(path_))
        return false;
    QString text;
    for (const Line& l : lines_) {
        text += l.text;
        text += QStringLiteral("\r\n");
    }
    QByteArray bytes;
    switch (encoding_) {
    case Encoding::Utf16LE: {
        auto enc = QStringEncoder(QStringEncoder::Utf16LE);
        bytes = QByteArray("\xFF\xFE", 2) + QByteArray(enc(text));
        break;
    }
    case Encoding::Utf16BE: {
        auto enc = QStringEncoder(QStringEncoder::Utf16BE);
        bytes = QByteArray("\xFE\xFF", 2) + QByteArray(enc(text));
        break;
    }
    case Encoding::Utf8Bom:
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        break;
    case Encoding::EightBit:
        bytes = text.toUtf8();
        break;
    }
    // Replace the file whole so a crash mid-write never leaves half a settings file.
    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(bytes);
    if (!out.commit())
        return false;
    exists_ = true;
    return true;
}

bool IniFile::saveOrReload() const
{
    // A write that did not reach the disk must not show up in later reads either.
    if (save())
        return true;
    load();
    return false;
}

void IniFile::buildIndex(bool withKeys) const
{
    if (indexed_ && (keysIndexed_ || !withKeys))
        return;
    sectionLines_.clear();
    keyLines_.clear();
    // Only the first block of a name counts, and in it the first line of each key.
    QString section;
    bool firstBlock = false;
    for (int i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.isSection) {
            section = l.section;
            firstBlock = !sectionLines_.contains(folded(section));
            if (firstBlock)
                sectionLines_.insert(folded(section), i);
        } else if (l.isKey && firstBlock && withKeys) {
            const QString key = keyOf(section, l.key);
            if (!keyLines_.contains(key))
                keyLines_.insert(key, i);
        }
    }
    indexed_ = true;
    keysIndexed_ = withKeys;
}

int IniFile::findSection(const QString& section) const
{
    buildIndex(false);
    return sectionLines_.value(folded(section), -1);
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    buildIndex(true);
    return keyLines_.value(keyOf(lines_[sectionLine].section, key), -1);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const int s = findSection(section);
    if (s < 0)
        return def;
    const int k = findKey(s, key);
    return k < 0 ? def : lines_[k].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    int64_t v = 0;
    if (!valueExists(section, key) || !parseInt64(readString(section, key), v))
        return def;
    return static_cast<int>(static_cast<uint32_t>(v));  // 32-bit wrap, as the Windows reader
}

int64_t IniFile::readInt64(const QString& section, const QString& key, int64_t def) const
{
    int64_t v = 0;
    if (!valueExists(section, key) || !parseInt64(readString(section, key), v))
        return def;
    return v;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const
{
    if (!valueExists(section, key))
        return def;
    bool ok = false;
    const double v = readString(section, key).trimmed().toDouble(&ok);  // C locale
    return ok && std::isfinite(v) ? v : def;
}

QString IniFile::readFileName(const QString& section, const QString& key, const QString& def) const
{
    return valueExists(section, key) ? fileNameFromStored(readString(section, key)) : def;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    QSet<QString> seen;
    for (const Line& l : lines_)
        if (l.isSection && !seen.contains(folded(l.section))) {
            seen.insert(folded(l.section));
            out << l.section;
        }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    for (const auto& kv : sectionValues(section))
        out << kv.first;
    return out;
}

QList<QPair<QString, QString>> IniFile::sectionValues(const QString& section) const
{
    QList<QPair<QString, QString>> out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    QSet<QString> seen;
    for (int i = s + 1; i < lines_.size() && !lines_[i].isSection; ++i) {
        const Line& l = lines_[i];
        if (l.isKey && !seen.contains(folded(l.key))) {
            seen.insert(folded(l.key));
            out.append({l.key, l.value});
        }
    }
    return out;
}

bool IniFile::readable() const
{
    return status_ == FileReadStatus::Read || status_ == FileReadStatus::Missing;
}

void IniFile::reloadUnlessHeld() const
{
    // Another object may have written the file since this one read it.
    if (!holding_)
        load();
}

bool IniFile::finishWrite() const
{
    return holding_ || saveOrReload();
}

void IniFile::beginChanges()
{
    load();
    holding_ = true;
}

bool IniFile::commitChanges()
{
    holding_ = false;
    return saveOrReload();
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    reloadUnlessHeld();
    int s = findSection(section);
    if (s < 0) {
        Line head = parseLine(QLatin1Char('[') + section + QLatin1Char(']'));
        lines_.push_back(head);
        s = lines_.size() - 1;
        indexed_ = false;
    }
    const QString stored = storedValueText(value);
    Line entry = parseLine(key + QLatin1Char('=') + stored);
    entry.section = lines_[s].section;
    const int k = findKey(s, key);
    if (k >= 0) {
        entry.key = lines_[k].key;  // keep the stored spelling of the name
        entry.text = entry.key + QLatin1Char('=') + stored;
        lines_[k] = entry;
    } else {
        // After the section's last key, before any blank lines that close it.
        int at = s + 1;
        for (int i = s + 1; i < lines_.size() && !lines_[i].isSection; ++i)
            if (!lines_[i].text.trimmed().isEmpty())
                at = i + 1;
        lines_.insert(at, entry);
        indexed_ = false;
    }
    return finishWrite();
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeInt64(const QString& section, const QString& key, int64_t value)
{
    return writeString(section, key, QString::number(static_cast<qlonglong>(value)));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    // Shortest text that reads back to the same value; QString::number is the C locale.
    return writeString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool IniFile::writeFileName(const QString& section, const QString& key, const QString& name)
{
    return writeString(section, key, storedFileName(name));
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    reloadUnlessHeld();
    const int s = findSection(section);
    const int k = s < 0 ? -1 : findKey(s, key);
    if (k < 0)
        return readable();
    lines_.removeAt(k);
    indexed_ = false;
    return finishWrite();
}

bool IniFile::eraseSection(const QString& section)
{
    reloadUnlessHeld();
    const int s = findSection(section);
    if (s < 0)
        return readable();
    int end = s + 1;
    while (end < lines_.size() && !lines_[end].isSection)
        ++end;
    lines_.remove(s, end - s);
    indexed_ = false;
    return finishWrite();
}

bool IniFile::createUtf16(const QString& path, const QString& text)
{
    if (!mayReplaceFile(path))
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    auto enc = QStringEncoder(QStringEncoder::Utf16LE);
    out.write(QByteArray("\xFF\xFE", 2) + QByteArray(enc(text)));
    return out.commit();
}

}  // namespace common

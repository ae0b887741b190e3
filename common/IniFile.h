#pragma once
// INI files with the behaviour of Windows profile files: case-insensitive section and key
// names, file order kept, values trimmed with one pair of surrounding quotes stripped, a
// missing key gives the caller's default while an empty value stays empty. Every write goes
// to disk at once, in the file's own encoding; a new file is created as UTF-16LE with a BOM.
// Numbers are written and read in the C locale. A value with a line break or another control
// character is stored escaped and reads back as written (common/StoredText.h). Only a regular file of a sane size is read
// (common/RegularFile.h); a file that could not be read whole is never written over.

#include "common/RegularFile.h"

#include <QString>
#include <QStringList>
#include <QHash>
#include <QList>
#include <QPair>
#include <cstdint>

namespace common {

class IniFile {
public:
    enum class Encoding { Utf16LE, Utf16BE, Utf8Bom, EightBit };

    explicit IniFile(const QString& path);

    const QString& path() const { return path_; }
    bool exists() const;
    Encoding encoding() const { return encoding_; }
    // How the last read of the file went.
    FileReadStatus readStatus() const { return status_; }
    // The file is there but is not INI text: it could not be read whole, or it holds
    // control characters or broken UTF-16, or more of its lines are neither sections, keys
    // nor comments than are.
    bool looksDamaged() const { return damaged_; }

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // A value that is not a whole number gives the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    int64_t readInt64(const QString& section, const QString& key, int64_t def) const;
    // Read as an integer; any value other than 0 is true.
    bool readBool(const QString& section, const QString& key, bool def) const;
    double readFloat(const QString& section, const QString& key, double def) const;
    // A file or folder name, stored as its bytes (common/StoredText.h).
    QString readFileName(const QString& section, const QString& key, const QString& def = {}) const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    QList<QPair<QString, QString>> sectionValues(const QString& section) const;

    // Each write returns false when the file cannot be written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeInt64(const QString& section, const QString& key, int64_t value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool writeFloat(const QString& section, const QString& key, double value);
    bool writeFileName(const QString& section, const QString& key, const QString& name);
    // A key or section that is not there is deleted already, unless the file could not be
    // read: then nothing is known to be gone.
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

    // Several changes in one replacement of the file: the writes after beginChanges() only
    // change what this object holds, and commitChanges() writes them all at once (false when
    // the file cannot be written; then nothing of them was kept).
    void beginChanges();
    bool commitChanges();

    // Creates (or replaces) a file as UTF-16LE with BOM holding the given text.
    static bool createUtf16(const QString& path, const QString& text);
    // A value as a line of this file holds it (see StoredText.h), quoted where the reading
    // would trim or unquote it.
    static QString storedValueText(const QString& value);
    // Decodes a whole text file the way the profile reader does (BOM, else UTF-8, else Latin-1).
    static QString decodeText(const QByteArray& bytes, Encoding* found = nullptr, bool* broken = nullptr);

private:
    struct Line {
        QString text;      // the line as stored
        QString section;   // set on section header lines
        QString key;       // set on key lines
        QString value;     // trimmed, unquoted value of key lines
        bool isSection = false;
        bool isKey = false;
    };
    void load() const;
    bool save() const;
    bool saveOrReload() const;
    // A write's end: to disk at once, or held for commitChanges().
    bool finishWrite() const;
    // Reads the file again unless changes are being held.
    void reloadUnlessHeld() const;
    bool readable() const;
    // Lookups through an index of the lines, made again after a change of the lines, so that
    // reading a file takes time in proportion to its size. Keys are indexed once one is looked up.
    void buildIndex(bool withKeys) const;
    int findSection(const QString& section) const;             // index of the header line, -1
    int findKey(int sectionLine, const QString& key) const;    // index of the key line, -1
    static Line parseLine(const QString& text);

    QString path_;
    mutable QList<Line> lines_;
    mutable Encoding encoding_ = Encoding::Utf16LE;
    mutable bool exists_ = false;
    mutable FileReadStatus status_ = FileReadStatus::Missing;
    mutable bool damaged_ = false;
    bool holding_ = false;
    mutable bool indexed_ = false;
    mutable bool keysIndexed_ = false;
    mutable QHash<QString, int> sectionLines_;  // folded name -> its first header line
    mutable QHash<QString, int> keyLines_;      // folded section and key -> line in that section
};

}  // namespace common

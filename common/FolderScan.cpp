#include "common/FolderScan.h"

#include <QDir>
#include <QFileInfo>

namespace common {

namespace {

constexpr QDir::Filters kAnyAttribute = QDir::Hidden | QDir::System;

void scan(const QString& folder, const QStringList& filters, bool recursive,
          QStringList& ancestors, QStringList& found)
{
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(filters, QDir::Files | kAnyAttribute, QDir::Unsorted)) {
        if (!info.isDir())
            found << folder + info.fileName();
    }
    if (!recursive)
        return;
    const QStringList subfolders =
        dir.entryList(filters, QDir::Dirs | QDir::NoDotAndDotDot | kAnyAttribute, QDir::Unsorted);
    for (const QString& name : subfolders) {
        const QString sub = folder + name + u'/';
        const QString canonical = QFileInfo(sub).canonicalFilePath();
        if (canonical.isEmpty() || ancestors.contains(canonical))
            continue;
        ancestors << canonical;
        scan(sub, filters, recursive, ancestors, found);
        ancestors.removeLast();
    }
}

// The end of the run of digits that starts at i.
qsizetype digitsEnd(const QString& s, qsizetype i)
{
    while (i < s.size() && s[i].isDigit())
        ++i;
    return i;
}

// The first significant digit of the run s[i, end) (its last digit when all are zeros).
qsizetype pastLeadingZeros(const QString& s, qsizetype i, qsizetype end)
{
    while (i + 1 < end && s[i].digitValue() == 0)
        ++i;
    return i;
}

// Compares the digit runs a[i, ei) and b[j, ej) by value; tells leading zeros apart in zeros.
int compareNumbers(const QString& a, qsizetype i, qsizetype ei, const QString& b, qsizetype j, qsizetype ej,
                   int& zeros)
{
    const qsizetype si = pastLeadingZeros(a, i, ei), sj = pastLeadingZeros(b, j, ej);
    if (ei - si != ej - sj)
        return ei - si < ej - sj ? -1 : 1;
    for (qsizetype k = 0; k < ei - si; ++k) {
        const int da = a[si + k].digitValue(), db = b[sj + k].digitValue();
        if (da != db)
            return da < db ? -1 : 1;
    }
    if (zeros == 0 && si - i != sj - j)
        zeros = si - i < sj - j ? -1 : 1;
    return 0;
}

}  // namespace

bool FileManagerOrderLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    int zeros = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype ei = digitsEnd(a, i), ej = digitsEnd(b, j);
            if (const int c = compareNumbers(a, i, ei, b, j, ej, zeros))
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const char16_t ca = a[i].toCaseFolded().unicode(), cb = b[j].toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    if (zeros != 0)
        return zeros < 0;
    return a < b;
}

QStringList ScanFolderFiles(const QString& folder, const QString& mask, bool recursive)
{
    QString root = folder.trimmed();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return {};
    if (!root.endsWith(u'/'))
        root += u'/';
    const QString pattern = mask.trimmed();
    const QStringList filters{pattern.isEmpty() || pattern == u"*.*" ? QStringLiteral("*") : pattern};
    QStringList ancestors{QFileInfo(root).canonicalFilePath()};
    QStringList found;
    scan(root, filters, recursive, ancestors, found);
    return found;
}

QString existingFolder(const QString& folder)
{
    QString f = QDir::cleanPath(folder.trimmed());
    while (!f.isEmpty() && !QFileInfo(f).isDir()) {
        const QString parent = QFileInfo(f).path();
        if (parent == f || parent == QLatin1String("."))
            break;
        f = parent;
    }
    return !f.isEmpty() && QFileInfo(f).isDir() ? f : QDir::homePath();
}

QString existingFolder(const QStringList& folders)
{
    for (const QString& folder : folders)
        if (!folder.trimmed().isEmpty() && QFileInfo(folder.trimmed()).isDir())
            return QDir::cleanPath(folder.trimmed());
    return existingFolder(folders.value(0));
}

}  // namespace common

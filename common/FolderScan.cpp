/*
 * Scan walks a folder tree depth first, using POSIX calls on the names' bytes, and appends files
 * and unreadable folders to its public result. A set of device and inode pairs stops it from
 * reading any folder twice, and stopped() polls the cancel flag. FileManagerOrderLess compares
 * names run by run and digit runs by their value; compareNumbers records differences in leading
 * zeros as a tie-breaker. existingFolder climbs parent folders until one exists.
 */
#include "common/FolderScan.h"

#include "common/FileNameBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <set>
#include <utility>

namespace common {

namespace {

class Scan {
public:
    Scan(const QString& mask, bool recursive, const std::atomic<bool>* cancel)
        : recursive_(recursive), cancel_(cancel)
    {
        matchAll_ = mask.isEmpty() || mask == u"*" || mask == u"*.*";
        // The wildcard becomes an anchored, case-insensitive expression. It is matched against the
        // readable name, so a mask can match a name that holds foreign bytes.
        if (!matchAll_)
            pattern_ = QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask),
                                          QRegularExpression::CaseInsensitiveOption);
    }

    // folder ends with "/".
    void folder(const QString& folder)
    {
        DIR* dir = ::opendir(fileNameBytes(folder).constData());
        if (!dir) {
            result.unreadable << folder.chopped(1);
            return;
        }
        struct stat self {};
        // The open descriptor identifies the folder itself. A folder reached again by another path
        // is closed unread, and so is one whose status cannot be read.
        if (::fstat(::dirfd(dir), &self) != 0 || !read_.insert({self.st_dev, self.st_ino}).second) {
            ::closedir(dir);
            return;
        }
        QStringList subfolders;
        while (const dirent* entry = ::readdir(dir)) {
            if (stopped())
                break;
            // Hidden entries, "." and ".." among them, stay out.
            if (entry->d_name[0] == '.')
                continue;
            const QString name = fileNameFromBytes(entry->d_name);
            if (!matchAll_ && !pattern_.match(readableFileName(name)).hasMatch())
                continue;
            struct stat st {};
            // The link itself is examined first; an entry that vanished since readdir is skipped.
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISLNK(st.st_mode)) {
                // A link to a file is taken; a link to a folder is not followed.
                if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
                    result.files << folder + name;
            } else if (S_ISREG(st.st_mode)) {
                result.files << folder + name;
            } else if (S_ISDIR(st.st_mode) && recursive_) {
                subfolders << name;
            }
        }
        ::closedir(dir);
        // Subfolders are entered only after closedir, so just one folder stream is open at a time,
        // however deep the tree.
        for (const QString& name : subfolders) {
            if (stopped())
                return;
            this->folder(folder + name + u'/');
        }
    }

    FolderScanResult result;

private:
    bool stopped()
    {
        // Once set, cancelled stays true, so every level of the recursion stops too.
        if (cancel_ && cancel_->load())
            result.cancelled = true;
        return result.cancelled;
    }

    bool matchAll_ = true;
    QRegularExpression pattern_;
    bool recursive_;
    const std::atomic<bool>* cancel_;
    std::set<std::pair<dev_t, ino_t>> read_;
};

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
    // For "007" this stops at the 7; for "000" it stops at the last 0, so zero is one digit long.
    while (i + 1 < end && s[i].digitValue() == 0)
        ++i;
    return i;
}

// Compares the digit runs a[i, ei) and b[j, ej) by value; tells leading zeros apart in zeros.
int compareNumbers(const QString& a, qsizetype i, qsizetype ei, const QString& b, qsizetype j, qsizetype ej,
                   int& zeros)
{
    const qsizetype si = pastLeadingZeros(a, i, ei), sj = pastLeadingZeros(b, j, ej);
    // A longer significant run is the larger number; runs of equal length compare digit by digit.
    if (ei - si != ej - sj)
        return ei - si < ej - sj ? -1 : 1;
    for (qsizetype k = 0; k < ei - si; ++k) {
        const int da = a[si + k].digitValue(), db = b[sj + k].digitValue();
        if (da != db)
            return da < db ? -1 : 1;
    }
    // Only the first run whose leading zeros differ is recorded: "a01" against "a1" sets +1, so
    // "a1" comes first.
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
    // When the names agree until one ends, the shorter remainder comes first, so "photo" sorts
    // before "photo 2".
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    if (zeros != 0)
        return zeros < 0;
    return a < b;
}

FolderScanResult ScanFolderFiles(const QString& folder, const QString& mask, bool recursive,
                                 const std::atomic<bool>* cancel)
{
    struct stat st {};
    // stat follows links, so the folder given may be a link; anything that is not a folder gives
    // an empty result.
    if (folder.isEmpty() || ::stat(fileNameBytes(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    Scan scan(mask, recursive, cancel);
    scan.folder(folder.endsWith(u'/') ? folder : folder + u'/');
    return scan.result;
}

QString existingFolder(const QString& folder)
{
    QString f = QDir::cleanPath(folder);
    while (!f.isEmpty() && !QFileInfo(f).isDir()) {
        const QString parent = QFileInfo(f).path();
        // The climb stops at the root, which is its own parent, and at a bare relative name, whose
        // parent is ".". "/home/u/gone/deeper" ends at "/home/u" when that folder exists.
        if (parent == f || parent == QLatin1String("."))
            break;
        f = parent;
    }
    return !f.isEmpty() && QFileInfo(f).isDir() ? f : QDir::homePath();
}

QString existingFolder(const QStringList& folders)
{
    for (const QString& folder : folders)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QDir::cleanPath(folder);
    // An empty list gives an empty value(0), which falls back to the home folder.
    return existingFolder(folders.value(0));
}

}  // namespace common

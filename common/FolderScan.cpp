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

}  // namespace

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

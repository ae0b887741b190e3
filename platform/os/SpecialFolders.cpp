/*
 * Maps SpecialFolder values to QStandardPaths locations and returns each one normalised by
 * withoutTrailingSlash. AppTemp is derived from the AppLocalData folder rather than asked of the
 * system. No folder is created here. ProgramFolder needs a running QCoreApplication.
 */
#include "platform/os/SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform::os {

namespace {

QString withoutTrailingSlash(QString path)
{
    // Native separators become "/" and cleanPath removes "." and "..". The size check keeps a root
    // "/" intact, while "/home/u/" becomes "/home/u".
    path = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString standard(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    // An unknown location stays empty instead of being normalised into a path.
    return path.isEmpty() ? QString() : withoutTrailingSlash(path);
}

}  // namespace

QString GetSpecialFolderPath(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::Documents:
        return standard(QStandardPaths::DocumentsLocation);
    case SpecialFolder::Desktop:
        return standard(QStandardPaths::DesktopLocation);
    case SpecialFolder::Pictures:
        return standard(QStandardPaths::PicturesLocation);
    case SpecialFolder::Music:
        return standard(QStandardPaths::MusicLocation);
    case SpecialFolder::Videos:
        return standard(QStandardPaths::MoviesLocation);
    case SpecialFolder::Home:
        return standard(QStandardPaths::HomeLocation);
    case SpecialFolder::AppData:
        return standard(QStandardPaths::AppLocalDataLocation);
    case SpecialFolder::AppTemp: {
        const QString data = standard(QStandardPaths::AppLocalDataLocation);
        // The suffix is appended only to a known data folder, so an empty AppData gives an empty
        // AppTemp rather than "/Temp".
        return data.isEmpty() ? QString() : data + QStringLiteral("/Temp");
    }
    case SpecialFolder::SystemTemp:
        return standard(QStandardPaths::TempLocation);
    }
    return {};
}

QString ProgramFolder()
{
    // applicationDirPath needs the application object, so the result is empty before one exists.
    return QCoreApplication::instance() ? withoutTrailingSlash(QCoreApplication::applicationDirPath())
                                        : QString();
}

}  // namespace platform::os

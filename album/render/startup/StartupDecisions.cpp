/*
 * Turns the stored list flags and options into the album maker's start and close decisions as
 * plain values, builds the welcome and small-screen texts and clears the temporary pictures. The
 * caller shows any window and applies the returned flags.
 */
#include "album/render/startup/StartupDecisions.h"

#include "common/TextFormat.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace album {

namespace {

// A line feed followed by a carriage return, as the album maker's messages break lines.
const QString kBreak = QStringLiteral("\n\r");

}  // namespace

// The welcome shows only when neither list file exists. Otherwise a stored auto-save choice
// reloads, and a bad exit or a never-stored choice asks. For example, nonNormalExit true with
// autoSaveLoadList false gives ask.
FirstActivation decideFirstActivation(const ListMemory& m)
{
    FirstActivation a;
    if (!m.pictureListExists && !m.musicListExists) {
        a.showWelcome = true;
        return a;
    }
    if (m.autoSaveLoadList)
        a.reload = true;
    else if (m.nonNormalExit || m.autoSaveLoadListNeverStored)
        a.ask = true;
    else
        a.deleteLists = true;
    return a;
}

// No neither reloads nor stores. Any value outside the four cases also falls through to it.
LoadListOutcome applyLoadListAnswer(LoadListAnswer answer)
{
    switch (answer) {
    case LoadListAnswer::Yes:
        return {true, std::nullopt};
    case LoadListAnswer::YesToAll:
        return {true, true};
    case LoadListAnswer::NoToAll:
        return {false, false};
    case LoadListAnswer::No:
        break;
    }
    return {false, std::nullopt};
}

bool screenTooSmall(int screenHeight)
{
    return screenHeight < kSmallScreenHeight;
}

QString welcomeHintTitle(const QString& applicationTitle)
{
    return applicationTitle + QStringLiteral(" - ") + QStringLiteral("欢迎使用");
}

QString welcomeHintText()
{
    const QString breaks = kBreak + kBreak + kBreak;
    return QStringLiteral("欢迎使用ZezoruDEV电子相册制作软件！只需图片、MP3歌曲及其歌%1词文件，就可以轻松制作出具有MTV效果的专业级视频电子相册。%1软件简单易用，菜鸟也可以轻松搞定！")
        .arg(breaks);
}

QString smallScreenText(const QString& text, const QString& englishDefault)
{
    return common::safeFormat(text, englishDefault, {kBreak + kBreak});
}

bool saveListsOnClose(bool listsHaveItems, bool autoSaveLoadList, bool autoSaveLoadListNeverStored)
{
    return listsHaveItems && (autoSaveLoadList || autoSaveLoadListNeverStored);
}

// Only Pictrues, one or more digits and .jpg in any case match. Failed removals are ignored, so
// even a missing folder gives true.
bool DeleteTempPictures(const QString& folder)
{
    static const QRegularExpression ours(QStringLiteral("^Pictrues[0-9]+\\.jpg$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden))
        if (ours.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    return true;
}

}  // namespace album

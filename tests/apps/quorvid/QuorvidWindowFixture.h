#pragma once
// Common ground of the tests that drive the real Quorvid main window: one temporary folder
// holding a program folder with the shipped profiles and language file, a data folder and a
// media folder; the options written before the window reads them, the environment it is made
// with, and the files queued through its adding controller.

#include "tests/support/EventWait.h"
#include "apps/quorvid/MainFrm.h"
#include "common/IniFile.h"
#include "converter/queue/sources/AddFilesController.h"
#include "platform/media/player/Player.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include "tests/support/TestPaths.h"

// Runs a tool to its end (a minute at most); its error output, and its output into out.
inline QString run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (out)
        *out = p.readAllStandardOutput();
    return QString::fromUtf8(p.readAllStandardError());
}

// Text typed into a box and the box left, as a user does.
inline void typeInto(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setModified(true);
    emit box->editingFinished();
}

// Seeks the player and waits until it has painted the picture there: paused, that picture is
// the one on screen, as nothing later follows it.
inline bool seekAndWaitForPicture(media::TFFPlayer& player, int64_t us)
{
    const int64_t painted = player.Stats().framesShown;
    player.Seek(us);
    return waitUntil([&] { return player.Stats().framesShown > painted; });
}

class QuorvidWindowFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString programFolder = root.filePath(QStringLiteral("bin/"));
    QString dataFolder = root.filePath(QStringLiteral("data/Quorvid/"));
    QString media = root.filePath(QStringLiteral("media/"));
    std::unique_ptr<quorvid::TfrmMain> w;

    // Makes the folders, and the test's own ones, and copies the program files in.
    void makeFolders(const QStringList& more)
    {
        for (const QString& f : QStringList{programFolder + QStringLiteral("Languages"), dataFolder, media} + more)
            QDir().mkpath(f);
        ASSERT_TRUE(QFile::copy((testpaths::programDir() + QStringLiteral("/KTVCD_CHS.ktd")), programFolder + "KTVCD_CHS.ktd"));
        ASSERT_TRUE(QFile::copy((testpaths::programDir() + QStringLiteral("/Languages/CHS.lang")),
                                programFolder + QStringLiteral("Languages/CHS.lang")));
    }
    void TearDown() override
    {
        if (w) {
            w->close();
            w.reset();
        }
    }
    void option(const char* key, const QString& value)
    {
        common::IniFile f(dataFolder + QStringLiteral("Options.kts"));
        ASSERT_TRUE(f.writeString(QStringLiteral("Options"), QLatin1String(key), value));
    }
    // The folders of the window and no web browser; the modal services are the test's.
    quorvid::QuorvidEnvironment environment(int processorCount) const
    {
        quorvid::QuorvidEnvironment env;
        env.programFolder = programFolder;
        env.dataFolder = dataFolder;
        env.documentsFolder = root.filePath(QStringLiteral("Documents"));
        env.systemTempFolder = root.filePath(QStringLiteral("tmp"));
        env.processorCount = processorCount;
        env.openWebPage = [](const QUrl&) { return true; };
        return env;
    }
    // One conversion at a time into the output folder, no live preview, no action after it,
    // and a folder that "opens" without a file manager.
    quorvid::QuorvidEnvironment oneAtATimeEnvironment(const QString& output)
    {
        option("ThreadCount", "1");
        option("ShowRTPreview", "0");
        option("AfterDone", "0");
        option("VideoOPP", output);
        quorvid::QuorvidEnvironment env = environment(2);
        env.openFolder = [](const QString&) { return true; };
        return env;
    }
    void queue(const QStringList& files)
    {
        ASSERT_TRUE(w->adder()->addFiles(files));
        ASSERT_TRUE(waitUntil([&] { return !w->adder()->isAdding(); }));
        ASSERT_EQ(w->taskTree().topLevelCount(), files.size());
    }
    converter::TMyRec& task(int row) { return w->taskTree().topLevel(row)->data(); }
};

#pragma once
// Common ground of the tests that drive the real Quorvid main window: one temporary folder
// holding a program folder with the shipped profiles and language file, a data folder and a
// media folder; the options written before the window reads them, the environment it is made
// with, and the files queued through its adding controller.

#include "tests/support/EventWait.h"
#include "apps/quorvid/MainFrm.h"
#include "common/IniFile.h"
#include "converter/queue/sources/AddFilesController.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"
#include "platform/media/player/Player.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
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

// The tone of a file's sound stream (the nth, from 0) in Hz, counted from its rising zero
// crossings over its whole length; 0 when it has no such stream.
inline double toneOf(const QString& file, int audioStream = 0)
{
    QByteArray pcm;
    run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-map", QStringLiteral("0:a:%1").arg(audioStream), "-ac",
                                   "1", "-ar", "48000", "-f", "s16le", "-"},
        &pcm);
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    int rising = 0;
    for (qsizetype i = 1; i < n; ++i)
        rising += s[i - 1] < 0 && s[i] >= 0;
    return n > 0 ? rising * 48000.0 / double(n) : 0;
}

// The language tags of a file's sound streams, in order ("" where a stream has none).
inline QStringList audioLanguages(const QString& file)
{
    QByteArray out;
    run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a", "-show_entries", "stream=index:stream_tags=language",
                                    "-of", "csv=p=0", file},
        &out);
    QStringList languages;
    for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts))
        languages << line.section(',', 1).trimmed();
    return languages;
}

// A row of the task list clicked with the mouse, as a user picks it alone.
inline void clickRow(converter::TaskListView& list, converter::TaskNode* node)
{
    const QModelIndex index = list.taskModel()->indexOf(node);
    list.scrollTo(index);
    const QPoint at = list.visualRect(index).center();
    const QPointF global = list.viewport()->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &press);
    QCoreApplication::sendEvent(list.viewport(), &release);
    QCoreApplication::processEvents();
}

// A line of the audio list chosen by the user.
inline void chooseAudioLine(QComboBox& list, int line)
{
    list.setCurrentIndex(line);
    emit list.activated(line);
    QCoreApplication::processEvents();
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

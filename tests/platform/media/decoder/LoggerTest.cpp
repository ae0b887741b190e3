/*
 * Tests for media::Logger, which collects messages the FFmpeg libraries emit through av_log and
 * passes them on to a log file and to the onLog signal. Each fixture test makes a Logger and
 * points it at a file in a fresh temporary folder. It then emits messages, either with av_log
 * directly or through a failing Decoder load, and calls flush before reading the file back.
 * Received stores signal deliveries under a mutex, because a direct connection runs on whichever
 * thread logged. The tests cover level and on/off filtering, joining pieces into lines, appending
 * to an existing file, several loggers fed from several threads, queued delivery to the main
 * thread, logging from inside a receiver, and the mapping between LogLevel and FFmpeg's level
 * numbers.
 */
#include "platform/media/Logger.h"
#include "platform/media/input/Decoder.h"

#include "QtPrinters.h"
#include "TestMedia.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

using media::LogLevel;
using media::Logger;

namespace {

// Records each (level, text) pair that onLog delivers; the mutex matters in the threaded test,
// where four workers emit at once.
struct Received {
    std::mutex m;
    std::vector<std::pair<int, QString>> lines;

    void attach(Logger& logger)
    {
        // A direct connection makes the slot run in the emitting thread instead of waiting for an
        // event loop, which most of these tests never run.
        QObject::connect(&logger, &Logger::onLog, &logger,
                         [this](qint64, int level, const QString& text) {
                             std::lock_guard lock(m);
                             lines.emplace_back(level, text);
                         },
                         Qt::DirectConnection);
    }
    // True when any recorded text contains the given text as a substring; it takes the lock, so it
    // can run while loggers may still emit.
    bool has(const QString& text)
    {
        std::lock_guard lock(m);
        for (const auto& l : lines)
            if (l.second.contains(text))
                return true;
        return false;
    }
};

// Gives an empty string when the file cannot be opened, so a missing log shows up as a failed
// comparison.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class LoggerTest : public ::testing::Test {
protected:
    // Each test gets its own folder, removed with the fixture, so log files never carry over
    // between tests.
    QTemporaryDir tmp;
    QString logPath() const { return tmp.path() + "/~kt.tmp"; }
};

TEST_F(LoggerTest, FFmpegMessagesReachFileAndSignal)
{
    Logger logger;
    Received got;
    got.attach(logger);
    ASSERT_TRUE(logger.setLogFile(logPath()));
    logger.setLevel(LogLevel::Info);

    // A real library complaint: an mp4 without its index.
    media::Decoder d;
    // The truncated clip is the first half of a whole mp4, so loading fails and the demuxer logs
    // the complaint that is checked below.
    EXPECT_FALSE(d.loadFile(testmedia::file("truncated.mp4")));
    av_log(nullptr, AV_LOG_WARNING, "plain warning %d\n", 42);
    // Writes may be queued, so flush comes before the file is read.
    logger.flush();

    const QString text = readText(logPath());
    EXPECT_TRUE(text.contains("moov atom not found")) << text.toStdString();
    EXPECT_TRUE(text.contains("plain warning 42\n"));
    EXPECT_TRUE(got.has("moov atom not found"));
    std::lock_guard lock(got.m);
    ASSERT_FALSE(got.lines.empty());
    // The last delivery is the plain warning: its FFmpeg level maps to LogLevel::Warning, and the
    // signal text loses the trailing newline that the file keeps.
    EXPECT_EQ(got.lines.back().first, int(LogLevel::Warning));
    EXPECT_EQ(got.lines.back().second, "plain warning 42");  // no line end
}

TEST_F(LoggerTest, LevelAndActivityFilter)
{
    Logger logger;
    Received got;
    got.attach(logger);
    ASSERT_TRUE(logger.setLogFile(logPath()));
    // With the threshold at Error, the warning below it is dropped and the error is kept.
    logger.setLevel(LogLevel::Error);
    av_log(nullptr, AV_LOG_WARNING, "too chatty\n");
    av_log(nullptr, AV_LOG_ERROR, "an error\n");
    // Messages logged while inactive are dropped, not held back: they never reach the file after
    // setActive(true).
    logger.setActive(false);
    av_log(nullptr, AV_LOG_ERROR, "while off\n");
    logger.setActive(true);
    logger.setLevel(LogLevel::Debug);
    av_log(nullptr, AV_LOG_DEBUG, "debug now\n");
    // Quiet suppresses even panic-level messages.
    logger.setLevel(LogLevel::Quiet);
    av_log(nullptr, AV_LOG_PANIC, "quiet means nothing\n");
    logger.flush();

    // Of the five messages logged, only two reach the file.
    EXPECT_EQ(readText(logPath()), "an error\ndebug now\n");
    EXPECT_FALSE(got.has("too chatty"));
    EXPECT_FALSE(got.has("while off"));
    EXPECT_TRUE(got.has("debug now"));
}

TEST_F(LoggerTest, PiecesOfOneLineArriveAsOneMessage)
{
    Logger logger;
    Received got;
    got.attach(logger);
    ASSERT_TRUE(logger.setLogFile(logPath()));
    // The first two calls end without a newline, so the logger holds the pieces until the third
    // call completes the line. The file gets one joined line and the signal sees two messages: the
    // joined line and "next".
    av_log(nullptr, AV_LOG_INFO, "Stream #0: ");
    av_log(nullptr, AV_LOG_INFO, "Audio, %d Hz", 44100);
    av_log(nullptr, AV_LOG_INFO, "\nnext\n");
    logger.flush();
    EXPECT_EQ(readText(logPath()), "Stream #0: Audio, 44100 Hz\nnext\n");
    std::lock_guard lock(got.m);
    ASSERT_EQ(got.lines.size(), 2u);
    EXPECT_EQ(got.lines[0].second, "Stream #0: Audio, 44100 Hz");
}

TEST_F(LoggerTest, OwnLinesAppendAndSurviveClosing)
{
    // A file that already has content checks that setLogFile appends instead of truncating.
    QFile old(logPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier\n");
    old.close();
    {
        Logger logger;
        ASSERT_TRUE(logger.setLogFile(logPath()));
        EXPECT_EQ(logger.logFile(), logPath());
        // Being inactive filters library messages only; writeLine still writes.
        logger.setActive(false);
        logger.writeLine("[Log]");
        logger.writeLine("ID=,Version: 20130506");
    }  // the destructor writes what is queued
    // Earlier content comes first, then the logger's own lines in the order they were written.
    EXPECT_EQ(readText(logPath()), "earlier\n[Log]\nID=,Version: 20130506\n");

    Logger logger;
    // The folder does not exist, so setLogFile fails and leaves logFile empty.
    EXPECT_FALSE(logger.setLogFile(tmp.path() + "/no/such/folder/log.txt"));
    EXPECT_TRUE(logger.logFile().isEmpty());
    logger.writeLine("goes nowhere");  // no file: dropped, no crash
    logger.flush();
}

TEST_F(LoggerTest, EveryLoggerGetsTheMessagesFromAnyThread)
{
    // Both loggers receive every message: each file and the signal must see all 4 × 200 = 800
    // lines.
    Logger first, second;
    ASSERT_TRUE(first.setLogFile(logPath()));
    ASSERT_TRUE(second.setLogFile(tmp.path() + "/second.log"));
    Received got;
    got.attach(second);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                av_log(nullptr, AV_LOG_INFO, "thread %d line %d\n", t, i);
        });
    for (auto& th : threads)
        th.join();
    first.flush();
    second.flush();

    for (const QString& path : {logPath(), tmp.path() + "/second.log"}) {
        const QString text = readText(path);
        // Counting newlines shows that no line was lost or split while threads logged at the same
        // time.
        EXPECT_EQ(text.count('\n'), 800) << path.toStdString();
        EXPECT_TRUE(text.contains("thread 3 line 199\n"));
    }
    std::lock_guard lock(got.m);
    EXPECT_EQ(got.lines.size(), 800u);
}

TEST_F(LoggerTest, WorkerMessagesReachTheMainThreadQueued)
{
    int argc = 1;
    char name[] = "media_decoder_tests";
    char* argv[] = {name, nullptr};
    // Queued delivery needs an application object, and its event loop, on this thread.
    QCoreApplication app(argc, argv);
    Logger logger;  // lives on this (the main) thread, like the program's
    QStringList seen;
    bool onMainThread = true;
    // The receiver uses app as context with the default connection type, so an emission on the
    // worker is queued to the main thread.
    QObject::connect(&logger, &Logger::onLog, &app, [&](qint64, int, const QString& text) {
        onMainThread = onMainThread && QThread::currentThread() == app.thread();
        seen << text;
    });
    std::thread worker([] { av_log(nullptr, AV_LOG_ERROR, "from a worker\n"); });
    worker.join();  // the worker never waited for this thread
    // Nothing has arrived before events are processed, which shows that the delivery was queued
    // and not direct.
    EXPECT_TRUE(seen.isEmpty());
    // Processes events in 50 ms slices for up to 5 s while waiting for the message.
    QDeadlineTimer deadline(5000);
    while (seen.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(seen, QStringList{"from a worker"});
    EXPECT_TRUE(onMainThread);
}

TEST_F(LoggerTest, ReceiverThatLogsAgainDoesNotLoop)
{
    Logger logger;
    ASSERT_TRUE(logger.setLogFile(logPath()));
    int calls = 0;
    // The receiver logs again from inside onLog; with calls at 1 and only "first" in the file, the
    // nested message reaches neither the signal nor the file.
    QObject::connect(&logger, &Logger::onLog, &logger,
                     [&](qint64, int, const QString&) {
                         ++calls;
                         av_log(nullptr, AV_LOG_ERROR, "from the receiver\n");
                     },
                     Qt::DirectConnection);
    av_log(nullptr, AV_LOG_ERROR, "first\n");
    logger.flush();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readText(logPath()), "first\n");
}

TEST(LoggerLevels, MatchTheComponentNumbering)
{
    // Checks the mapping both ways: every level from Panic to Trace survives the round trip
    // avLevelOf then levelOf.
    EXPECT_EQ(int(LogLevel::Info), 5);
    EXPECT_EQ(Logger::levelOf(AV_LOG_ERROR), LogLevel::Error);
    EXPECT_EQ(Logger::levelOf(AV_LOG_INFO), LogLevel::Info);
    EXPECT_EQ(Logger::levelOf(AV_LOG_TRACE), LogLevel::Trace);
    for (int l = int(LogLevel::Panic); l <= int(LogLevel::Trace); ++l)
        EXPECT_EQ(Logger::levelOf(Logger::avLevelOf(LogLevel(l))), LogLevel(l));
}

}  // namespace

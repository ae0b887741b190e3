/*
 * Implements the logger. One process-wide LogHub installs the av_log callback and keeps the sinks
 * of all loggers. The callback formats each message, joins and splits it into lines per thread,
 * and hands each line to every sink that wants its level. Each Sink queues lines under its mutex,
 * and a writer thread of its own appends them to the file in batches, counting queued and written
 * lines so flush can wait. The hub keeps av_log's level at the finest level of any active sink;
 * its shared mutex is held shared while lines are dispatched and exclusively while sinks are added
 * or removed.
 */
#include "platform/media/Logger.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace media {

namespace {

// A line that never ends (a stream of partial messages) is cut at this length.
constexpr size_t kMaxLineBytes = 16 * 1024;

// Set while this thread is in the callback: it stops an onLog receiver's own logging from coming
// back in, and tells updateLevel that the hub lock is already held.
thread_local bool tlInsideCallback = false;
thread_local std::string tlPartial;   // start of a message whose line end has not come yet
thread_local int tlPartialLevel = AV_LOG_INFO;
// Kept across calls for av_log_format_line2, which prints the context prefix only when the
// previous piece ended a line.
thread_local int tlPrintPrefix = 1;

}  // namespace

// Owned jointly by its Logger and the hub's list.
struct Logger::Sink {
    Logger* owner = nullptr;
    std::atomic<bool> active{true};
    std::atomic<int> level{int(LogLevel::Info)};

    std::mutex m;
    std::condition_variable wake;     // writer: work or stop
    std::condition_variable drained;  // flush: lines written
    std::deque<QByteArray> queue;
    // Lines posted; written counts lines the writer has finished, and flush waits for written to
    // reach the queued count it saw.
    uint64_t queued = 0;
    uint64_t written = 0;
    bool stop = false;
    // True while a writer thread exists; post drops lines while it is false, so a logger with no
    // file queues nothing.
    bool running = false;
    QString fileName;
    std::unique_ptr<QFile> file;
    std::thread writer;

    // At Info (5), Error (3) and Info pass and Verbose (6) does not; Quiet or inactive passes
    // nothing. The loads are relaxed, so a change may take effect a message late.
    bool wants(LogLevel l) const
    {
        const int mine = level.load(std::memory_order_relaxed);
        return active.load(std::memory_order_relaxed) && mine != int(LogLevel::Quiet)
               && int(l) <= mine;
    }

    void post(QByteArray line)
    {
        std::lock_guard lock(m);
        if (!running)
            return;
        queue.push_back(std::move(line));
        ++queued;
        wake.notify_one();
    }

    // Takes the whole queue under the lock and writes it unlocked, so posters never wait for the
    // disk; it leaves only when stop is set and the queue is empty, so lines queued before close
    // are still written.
    void writerLoop()
    {
        std::unique_lock lock(m);
        for (;;) {
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (queue.empty() && stop)
                break;
            std::deque<QByteArray> batch;
            batch.swap(queue);
            lock.unlock();
            for (const QByteArray& line : batch)
                file->write(line);
            file->flush();
            lock.lock();
            written += batch.size();
            drained.notify_all();
        }
    }

    // Called with no writer running.
    bool open(const QString& name)
    {
        // An empty name means no file and no writer, and counts as success.
        if (name.isEmpty())
            return true;
        auto f = std::make_unique<QFile>(name);
        if (!f->open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        std::lock_guard lock(m);
        file = std::move(f);
        fileName = name;
        stop = false;
        running = true;
        writer = std::thread([this] { writerLoop(); });
        return true;
    }

    // Joining waits for the writer to drain the queue; setting written to queued then releases any
    // flush still waiting.
    void close()
    {
        {
            std::lock_guard lock(m);
            if (!running)
                return;
            stop = true;
            wake.notify_one();
        }
        writer.join();
        std::lock_guard lock(m);
        running = false;
        file.reset();
        fileName.clear();
        written = queued;
        drained.notify_all();
    }
};

// The one FFmpeg log callback of the process and the loggers it feeds.
struct LogHub {
    std::shared_mutex m;
    std::vector<std::shared_ptr<Logger::Sink>> sinks;
    std::atomic<int> maxLevel{int(LogLevel::Quiet)};

    // The static initialiser runs once, thread-safely, and installs the callback on first use.
    static LogHub& instance()
    {
        // Never destroyed: FFmpeg may still log while static objects are torn down.
        static LogHub* hub = [] {
            auto* h = new LogHub;
            av_log_set_callback(&LogHub::callback);
            return h;
        }();
        return *hub;
    }

    void add(const std::shared_ptr<Logger::Sink>& sink)
    {
        {
            std::unique_lock lock(m);
            sinks.push_back(sink);
        }
        updateLevel();
    }

    // Waits for messages being handed to the sink on other threads.
    void remove(const Logger::Sink* sink)
    {
        {
            // The exclusive lock waits for every callback holding the shared lock, so once remove
            // returns no thread is dispatching to this sink.
            std::unique_lock lock(m);
            sinks.erase(std::remove_if(sinks.begin(), sinks.end(),
                                       [sink](const auto& s) { return s.get() == sink; }),
                        sinks.end());
        }
        updateLevel();
    }

    // Active sinks at Info and Debug give Debug, and av_log is set to AV_LOG_DEBUG; with none
    // active, Quiet silences FFmpeg.
    void updateLevel()
    {
        int top = int(LogLevel::Quiet);
        auto scan = [&] {
            for (const auto& s : sinks)
                if (s->active.load())
                    top = std::max(top, s->level.load());
        };
        // Reached from the callback when an onLog receiver changes a level or activity; the shared
        // mutex must not be taken twice on one thread.
        if (tlInsideCallback) {
            scan();  // the callback already holds the lock on this thread
        } else {
            std::shared_lock lock(m);
            scan();
        }
        maxLevel.store(top);
        av_log_set_level(Logger::avLevelOf(LogLevel(top)));
    }

    // Called with the hub lock held shared; the QString is built once, and only when some sink
    // wants the line.
    void dispatch(int avLevel, const std::string& text)
    {
        const LogLevel level = Logger::levelOf(avLevel);
        const qint64 tid = qint64(gettid());
        QString message;
        bool made = false;
        for (const auto& s : sinks) {
            if (!s->wants(level))
                continue;
            if (!made) {
                message = QString::fromUtf8(text.data(), qsizetype(text.size()));
                made = true;
            }
            // Each sink gets its own copy ending in a line end; onLog is emitted even when post
            // drops the line for want of a file.
            s->post(QByteArray(text.data(), qsizetype(text.size())) + '\n');
            if (s->owner)
                emit s->owner->onLog(tid, int(level), message);
        }
    }

    static void callback(void* avcl, int level, const char* fmt, va_list vl)
    {
        if (tlInsideCallback || !fmt)
            return;  // a receiver of onLog that logs again is not fed back into itself
        // The bits above the low byte are not part of the level.
        level &= 0xff;
        LogHub& hub = instance();
        // A message no sink wants is not formatted, but whether it ends a line is tracked so the
        // next prefix comes out right; with a partial line pending, the piece is kept so that line
        // completes.
        if (Logger::levelOf(level) > LogLevel(hub.maxLevel.load(std::memory_order_relaxed))
            && tlPartial.empty()) {
            const size_t n = std::strlen(fmt);
            tlPrintPrefix = n > 0 && fmt[n - 1] == '\n';
            return;
        }
        tlInsideCallback = true;
        char buf[2048];
        va_list copy;
        va_copy(copy, vl);
        // The copy leaves vl untouched; a piece longer than buf is cut.
        av_log_format_line2(avcl, level, fmt, copy, buf, sizeof buf, &tlPrintPrefix);
        va_end(copy);

        // A line takes the level of its first piece; after the first line end, the rest takes this
        // call's level.
        if (tlPartial.empty())
            tlPartialLevel = level;
        tlPartial += buf;
        std::shared_lock lock(hub.m);
        size_t start = 0;
        for (;;) {
            const size_t eol = tlPartial.find('\n', start);
            if (eol == std::string::npos)
                break;
            std::string line = tlPartial.substr(start, eol - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            hub.dispatch(tlPartialLevel, line);
            start = eol + 1;
            tlPartialLevel = level;
        }
        tlPartial.erase(0, start);
        // A stream of pieces with no line end is sent as one line once it passes 16 KiB, at its
        // first level.
        if (tlPartial.size() > kMaxLineBytes) {
            hub.dispatch(tlPartialLevel, tlPartial);
            tlPartial.clear();
        }
        tlInsideCallback = false;
    }
};

Logger::Logger(QObject* parent) : QObject(parent), sink_(std::make_shared<Sink>())
{
    sink_->owner = this;
    LogHub::instance().add(sink_);
}

// Removed first so no new lines reach the sink from FFmpeg; close then writes what is queued.
Logger::~Logger()
{
    LogHub::instance().remove(sink_.get());
    sink_->close();
}

bool Logger::setLogFile(const QString& fileName)
{
    // open needs no writer running; if opening fails, the logger is left with no file.
    sink_->close();
    return sink_->open(fileName);
}

QString Logger::logFile() const
{
    std::lock_guard lock(sink_->m);
    return sink_->fileName;
}

void Logger::setActive(bool active)
{
    sink_->active.store(active);
    LogHub::instance().updateLevel();
}

bool Logger::isActive() const
{
    return sink_->active.load();
}

void Logger::setLevel(LogLevel level)
{
    sink_->level.store(int(level));
    LogHub::instance().updateLevel();
}

LogLevel Logger::level() const
{
    return LogLevel(sink_->level.load());
}

void Logger::writeLine(const QString& text)
{
    sink_->post(text.toUtf8() + '\n');
}

void Logger::flush()
{
    std::unique_lock lock(sink_->m);
    const uint64_t target = sink_->queued;
    // Waits for the count at the time of the call; returns at once when no writer runs, and when
    // close releases it.
    sink_->drained.wait(lock, [&] { return !sink_->running || sink_->written >= target; });
}

// Higher AV_LOG values are finer; one between two constants, such as 36, maps to the finer level,
// Verbose.
LogLevel Logger::levelOf(int avLevel)
{
    if (avLevel <= AV_LOG_PANIC)
        return LogLevel::Panic;
    if (avLevel <= AV_LOG_FATAL)
        return LogLevel::Fatal;
    if (avLevel <= AV_LOG_ERROR)
        return LogLevel::Error;
    if (avLevel <= AV_LOG_WARNING)
        return LogLevel::Warning;
    if (avLevel <= AV_LOG_INFO)
        return LogLevel::Info;
    if (avLevel <= AV_LOG_VERBOSE)
        return LogLevel::Verbose;
    if (avLevel <= AV_LOG_DEBUG)
        return LogLevel::Debug;
    return LogLevel::Trace;
}

int Logger::avLevelOf(LogLevel level)
{
    switch (level) {
    case LogLevel::Quiet: return AV_LOG_QUIET;
    case LogLevel::Panic: return AV_LOG_PANIC;
    case LogLevel::Fatal: return AV_LOG_FATAL;
    case LogLevel::Error: return AV_LOG_ERROR;
    case LogLevel::Warning: return AV_LOG_WARNING;
    case LogLevel::Info: return AV_LOG_INFO;
    case LogLevel::Verbose: return AV_LOG_VERBOSE;
    case LogLevel::Debug: return AV_LOG_DEBUG;
    case LogLevel::Trace: return AV_LOG_TRACE;
    }
    // Reached only for values outside the enumeration.
    return AV_LOG_INFO;
}

}  // namespace media

#pragma once
// The log of the FFmpeg libraries. Creating a logger routes FFmpeg's av_log, process-wide,
// into every logger that exists: each one keeps the messages up to its level while it is
// active, appends them to its log file and emits onLog. A message costs its caller only a
// short queue hand-off: the file is written on the logger's own thread, and onLog is a
// signal, so receivers on another thread get it queued.

#include <QObject>
#include <QString>
#include <memory>

namespace media {

// The component pack's levels; Info is 5.
enum class LogLevel { Quiet, Panic, Fatal, Error, Warning, Info, Verbose, Debug, Trace };

class Logger : public QObject {
    Q_OBJECT
public:
    explicit Logger(QObject* parent = nullptr);
    ~Logger() override;  // writes what is queued and closes the file

    // Appends to the file (created when missing); an empty name closes it. False when the
    // file cannot be opened, and the logger then has no file.
    bool setLogFile(const QString& fileName);
    QString logFile() const;

    void setActive(bool active);
    bool isActive() const;
    void setLevel(LogLevel level);
    LogLevel level() const;

    // A line of the program's own, written to the file whatever the level and activity.
    void writeLine(const QString& text);
    // Returns when everything queued so far is in the file.
    void flush();

    // The level a message of FFmpeg's (AV_LOG_*) has here.
    static LogLevel levelOf(int avLevel);
    static int avLevelOf(LogLevel level);

signals:
    // One message without its line end; threadId is the system's id of the logging thread.
    // Emitted on the thread that logged.
    void onLog(qint64 threadId, int level, const QString& message);

private:
    friend struct LogHub;
    struct Sink;
    std::shared_ptr<Sink> sink_;
};

using TFFLogger = Logger;

}  // namespace media

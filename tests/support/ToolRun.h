#pragma once
// Runs a command-line tool (the ffmpeg tool that makes test media) and waits for it.
// QProcess is not used here: its clone-based start leaves ThreadSanitizer blind to the calling
// thread's later locking, so every lock of the main thread after making a clip would be
// reported as a race in the sanitized twins. posix_spawn goes through the sanitizer's fork.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

struct ToolResult {
    bool ran = false;     // started and ended by itself
    int exitCode = -1;
    QByteArray errors;    // what it wrote to stderr
    bool ok() const { return ran && exitCode == 0; }
};

inline ToolResult runTool(const QString& program, const QStringList& args)
{
    ToolResult result;
    QTemporaryFile errFile;
    if (!errFile.open())
        return result;
    std::vector<std::string> words;
    words.push_back(program.toStdString());
    for (const QString& a : args)
        words.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string errPath = errFile.fileName().toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return result;
    result.ran = WIFEXITED(status);
    result.exitCode = result.ran ? WEXITSTATUS(status) : -1;
    QFile err(errFile.fileName());
    if (err.open(QIODevice::ReadOnly))
        result.errors = err.readAll();
    return result;
}

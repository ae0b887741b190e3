#pragma once
// The input scripts' files in the program's temp folder: "~temp<N>.avs", N from a counter
// shared by every script writer, each file created exclusively so that two writers (slots,
// or a slot and the editing window) never share a name.

#include <QString>
#include <QStringList>

#include <atomic>

namespace converter {

class ScriptFiles {
public:
    explicit ScriptFiles(QString tempFolder);

    const QString& tempFolder() const { return tempFolder_; }

    // A run starts counting again from 0.
    void resetCounter() { counter_.store(-1); }
    int lastNumber() const { return counter_.load(); }

    // Saves the lines as a new script (UTF-8 text, CR LF line ends) under the next free
    // number and returns its path; empty with error set when no file could be made.
    QString save(const QStringList& lines, QString* error = nullptr);

private:
    QString tempFolder_;
    std::atomic<int> counter_{-1};
};

// Removes the scripts and subtitle copies (with their style files) from the temp folder;
// index caches stay. Always true.
bool DeleteTempFile(const QString& tempFolder);

}  // namespace converter

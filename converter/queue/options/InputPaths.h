#pragma once
// A set of files that are inputs of the queue's tasks. No task may write its output over one
// of them, whatever the user allowed: deleting an input would destroy another task's source.
// Paths are compared after links are resolved, so two spellings of one file are one file.

#include <QSet>
#include <QString>

namespace converter {

class InputPaths {
public:
    void add(const QString& path);
    void add(const InputPaths& other) { keys_.unite(other.keys_); }
    bool contains(const QString& path) const;
    bool isEmpty() const { return keys_.isEmpty(); }

private:
    static QString key(const QString& path);
    QSet<QString> keys_;
};

}  // namespace converter

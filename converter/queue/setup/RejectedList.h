#pragma once
// The lines of the rejected-list window: two per failed file, an entry "n. file" and an
// indented detail. Workers add lines while a run goes; the window reads them at its end.

#include <QString>
#include <QStringList>

#include <mutex>

namespace converter {

class RejectedList {
public:
    // Adds "n. fileName" (n = entries so far + 1) and the detail line as given.
    void add(const QString& fileName, const QString& detail);
    QStringList lines() const;
    int count() const;
    void clear();

private:
    mutable std::mutex mutex_;
    QStringList lines_;
};

}  // namespace converter

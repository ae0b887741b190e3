/*
 * Every member takes the same mutex, so workers can add lines while the window reads; lines()
 * returns a copy taken under the lock.
 */
#include "converter/queue/setup/RejectedList.h"

namespace converter {

void RejectedList::add(const QString& fileName, const QString& detail)
{
    std::lock_guard lock(mutex_);
    // Each entry adds two lines, so with 4 lines the next entry is numbered 3.
    lines_ << QStringLiteral("%1. %2").arg(lines_.size() / 2 + 1).arg(fileName) << detail;
}

QStringList RejectedList::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

int RejectedList::count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(lines_.size());
}

void RejectedList::clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace converter

/*
 * Keeps a process-wide map from tokens to shared atomic ints, guarded by one mutex. Lookups hand
 * out the shared cell itself, so a reader that found a token keeps its value after release erases
 * the entry. LiveValue creates one token for its own lifetime and caches the cell.
 */
#include "platform/media/filters/LiveValues.h"

#include <mutex>
#include <unordered_map>

namespace media {

namespace {

struct LiveCells {
    std::mutex mutex;
    std::unordered_map<LiveValues::Token, LiveValues::Cell> cells;
    LiveValues::Token next = 1;
};

LiveCells& liveCells()
{
    static LiveCells r;
    return r;
}

}  // namespace

LiveValues::Token LiveValues::create(int initial)
{
    LiveCells& r = liveCells();
    std::lock_guard lock(r.mutex);
    // The counter only grows and erase never lowers it, so a released token is not handed out
    // again.
    const Token token = r.next++;
    r.cells.emplace(token, std::make_shared<std::atomic<int>>(initial));
    return token;
}

LiveValues::Cell LiveValues::find(Token token)
{
    LiveCells& r = liveCells();
    std::lock_guard lock(r.mutex);
    const auto it = r.cells.find(token);
    return it == r.cells.end() ? nullptr : it->second;
}

bool LiveValues::set(Token token, int value)
{
    const Cell cell = find(token);
    if (!cell)
        return false;
    cell->store(value);
    return true;
}

std::optional<int> LiveValues::get(Token token)
{
    const Cell cell = find(token);
    if (!cell)
        return std::nullopt;
    return cell->load();
}

void LiveValues::release(Token token)
{
    LiveCells& r = liveCells();
    std::lock_guard lock(r.mutex);
    r.cells.erase(token);
}

// Caching the cell lets set and get skip both the lock and the map.
LiveValue::LiveValue(int initial) : token_(LiveValues::create(initial)), cell_(LiveValues::find(token_))
{
}

LiveValue::~LiveValue()
{
    LiveValues::release(token_);
}

}  // namespace media

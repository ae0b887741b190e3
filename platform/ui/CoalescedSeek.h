#pragma once
// Seeks asked for faster than a player can make them (a seek bar dragged) are merged: the first
// goes at once, later ones inside the interval wait, and only the last of those is made when
// the interval ends. UI thread; the seek function is called there.

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace platform::ui {

class CoalescedSeek : public QObject {
public:
    CoalescedSeek(std::function<void(int64_t)> seek, int intervalMs, QObject* parent);

    void request(int64_t position);
    // A waiting seek is dropped (an exact one follows).
    void cancel();

private:
    std::function<void(int64_t)> seek_;
    QTimer* timer_ = nullptr;
    std::optional<int64_t> waiting_;
};

}  // namespace platform::ui

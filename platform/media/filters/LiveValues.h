#pragma once
// Values that a running filter stage reads at every frame while another thread changes them
// (the editing dialog's sliders). A filter text names one by its token, never by an address,
// so a text can reach only values that were registered here.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace media {

class LiveValues {
public:
    // Tokens are positive and never reused; 0 means "none" in a filter text.
    using Token = std::int64_t;
    using Cell = std::shared_ptr<std::atomic<int>>;

    static Token create(int initial = 0);
    // False when the token is unknown or already released.
    static bool set(Token token, int value);
    static std::optional<int> get(Token token);
    // A stage that already holds the value keeps reading it; the token stops resolving.
    static void release(Token token);
    // The shared value behind a token, or nullptr.
    static Cell find(Token token);
};

// Owns one live value and releases its token when it goes.
class LiveValue {
public:
    explicit LiveValue(int initial = 0);
    ~LiveValue();
    LiveValue(const LiveValue&) = delete;
    LiveValue& operator=(const LiveValue&) = delete;

    LiveValues::Token token() const { return token_; }
    // The token as decimal text, as a filter text carries it.
    std::string tokenText() const { return std::to_string(token_); }
    void set(int value) { cell_->store(value); }
    int get() const { return cell_->load(); }

private:
    LiveValues::Token token_;
    LiveValues::Cell cell_;
};

}  // namespace media

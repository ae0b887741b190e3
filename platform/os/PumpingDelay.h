#pragma once
// A wait that keeps the program responsive: on the main thread the Qt event loop runs while
// waiting, so timers, queued signals and input are handled; callers must expect that. On any
// other thread it is a plain sleep.

namespace platform::os {

enum class DelayUnit { Milliseconds = 1, Seconds = 2 };

// Returns at once for an amount of 0 or less.
void PumpingDelay(int amount, DelayUnit unit);

}  // namespace platform::os

#pragma once
// Hands memory the program has freed back to the system. The C library gives every thread that
// allocates a heap of its own (dozens for a run's encoders) and, by its own rule, lets each keep
// free memory at its end up to twice the largest buffer it has seen: after a conversion run the
// idle program would hold some MiB for each of those heaps for good, and more after each run.

namespace platform::os {

// Before work on many threads: a heap keeps at most 1 MiB free at its end; buffers up to
// 32 MiB (frames) still come from the heaps, as the library's own rule ends up doing.
void KeepFreeHeapEndsSmall();

// On the main thread, once the workers that used the memory are gone: what the heaps hold free
// goes back to the system (the heap is walked, a few milliseconds).
void ReturnFreedMemory();

}  // namespace platform::os

// ThreadSanitizer settings of every TSan test. Only what happens inside the Debian libraries
// is left out; every access our code makes stays checked.
//
// - FFmpeg: its frame and slice threads and its reference-counted buffers are ordered by
//   FFmpeg's own atomics, which are not instrumented, so the memory calls those libraries make
//   on their own buffers (malloc, free, memcpy, memset, and their locks) are seen without their
//   order. All of its libraries are ignored alike, so a lock taken in one and released in
//   another is never seen half.
// - Qt: painting and image conversion hand parts of their work to Qt's own pooled threads,
//   ordered by Qt's futex-based locks; the allocations and copies Qt makes there are Qt's.
//   Hand-offs of ours through Qt's event queue are made visible by common/MainThreadHandOff.
// - fontconfig fills its caches lazily from whichever thread asks first.
// - Qt Network hands every HTTP request to a network thread of its own through Qt's event
//   queue; what it allocates on one side and frees on the other is Qt's.
// - glib: Qt's event loops run on glib's main contexts; waking another thread's context (that
//   network thread's) writes to its eventfd inside glib, ordered by glib's own locks.
extern "C" const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0";
}

extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libavutil.so\n"
           "called_from_lib:libavcodec.so\n"
           "called_from_lib:libavfilter.so\n"
           "called_from_lib:libavformat.so\n"
           "called_from_lib:libswscale.so\n"
           "called_from_lib:libswresample.so\n"
           "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Network.so.6\n"
           "race:libfontconfig.so\n"
           "called_from_lib:libglib-2.0.so.0\n";
}

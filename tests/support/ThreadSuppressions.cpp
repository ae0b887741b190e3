// ThreadSanitizer settings of every TSan test. Qt's mutexes and its event queue are not
// instrumented (they sit in Qt's own libraries), so a race reported inside them only is not ours.
// Qt's painting hands parts of a fill to its own worker threads, whose allocations are Qt's.
extern "C" const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0";
}

extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "race:libfontconfig.so\n";
}

// Leaks inside outside libraries that LeakSanitizer would report in every sanitized test:
// fontconfig keeps its cache for the process's life, and libx264 loses its parameter
// strings when it refuses to open.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libx264.so\n";
}

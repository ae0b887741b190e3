// fontconfig keeps a cache for the process's life (a library's own, not ours).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The board's font comes from fontconfig, which keeps its configuration for
// the life of the process and loads fonts on a thread of its own; neither
// is this program's to free or to lock.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __tsan_default_suppressions() { return "race:libfontconfig.so\n"; }

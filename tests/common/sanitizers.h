// Include in exactly one source file of a test program that paints text.
//
// Fontconfig keeps its configuration for the life of the process where the
// leak checker cannot see it, and Pango loads it on a thread of its own,
// synchronised by GLib in ways the race checker does not see. Neither is a
// fault of ours.
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __tsan_default_suppressions() { return "race:libfontconfig.so\n"; }

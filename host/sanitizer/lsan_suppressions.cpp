// Linked into every host program of a sanitizer build: the leak checker's
// built-in suppressions. libhyphen keeps memory it never frees when a
// pattern file is malformed, and the terminal library keeps its screen
// records when a terminal cannot be set up; neither is this program's
// leak, and without these a run that ends well would end with status 1.
// The names are the sanitizer run-time's.
// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming)
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libhyphen.so\n"
           "leak:libtinfo.so\n"
           "leak:libncursesw.so\n";
}

// The table of suppressed leaks is not printed: standard error carries the
// program's own messages.
extern "C" const char* __lsan_default_options();

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)

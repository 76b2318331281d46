# Every option of the build, in one place: set one with -DNAME=VALUE or in
# a preset's cacheVariables (CMakePresets.json: dev and sanitize build the
# tests, release builds what a user runs and installs). The fuzz targets are
# a project of their own (fuzz/, built and run by fuzz/run.sh).
# To add one: declare it here with its default and what it does, and name
# it in the presets that set it.

# what is built
option(SILBORA_TESTS "Build the tests (GoogleTest); the dev and sanitize presets turn them on" OFF)
option(SILBORA_BENCH "Build the benchmark (target bench); the dev preset builds it so that it keeps compiling" OFF)
option(SILBORA_DOS "Build the DOS package (dos/) with the host's g++ in 16-bit mode" ON)
# AUTO builds the page where node and npm can install its packages and
# skips it, saying so, where not; ON insists; OFF skips
set(SILBORA_WEB AUTO CACHE STRING "Build the web page: AUTO, ON or OFF")
set_property(CACHE SILBORA_WEB PROPERTY STRINGS AUTO ON OFF)

# how it is built
option(SILBORA_WERROR "Treat warnings as errors (the dev and sanitize presets)" OFF)
option(SILBORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SILBORA_CALL_LOG "Log the program's every interrupt and far call to the file SILBORA_CALL_LOG names (vpc/platform_core.cpp)" OFF)

# the benchmark's inputs
set(SILBORA_PATTERNS_FILE /usr/share/hyphen/hyph_en_US.dic CACHE FILEPATH "US English hyphenation patterns (benchmark)")
set(SILBORA_WORD_LIST /usr/share/dict/american-english CACHE FILEPATH "Word list for the benchmark's word loop")
set(SILBORA_GERMAN_PATTERNS_FILE /usr/share/hyphen/hyph_de_DE.dic CACHE FILEPATH "German hyphenation patterns (benchmark)")
set(SILBORA_GERMAN_WORD_LIST /usr/share/dict/ngerman CACHE FILEPATH "German word list (benchmark)")
set(SILBORA_HUNGARIAN_PATTERNS_FILE /usr/share/hyphen/hyph_hu_HU.dic CACHE FILEPATH "Hungarian hyphenation patterns, with non-standard points (benchmark)")

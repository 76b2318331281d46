# What the build takes from the system (the Debian packages are listed in
# scripts/install-deps.sh): libhyphen and its US English patterns,
# ncurses with wide characters, GoogleTest for the tests. node and npm are
# looked for by web/, which skips the page without them.
find_library(HYPHEN_LIBRARY hyphen REQUIRED)
find_path(HYPHEN_INCLUDE_DIR hyphen.h REQUIRED)
set(CURSES_NEED_WIDE TRUE)
find_package(Curses REQUIRED)
if(SILBORA_TESTS)
  find_package(GTest REQUIRED)
endif()

# the patterns the DOS package prepares and the tests compare with
find_file(SILBORA_HYPHEN_DICTIONARY hyph_en_US.dic PATHS /usr/share/hyphen NO_DEFAULT_PATH)
if(NOT SILBORA_HYPHEN_DICTIONARY)
  set(SILBORA_HYPHEN_DICTIONARY /usr/share/hyphen/hyph_en_US.dic)
endif()

# silbora links ncurses and libhyphen in where their archives are there, as
# the C++ run-time: every shared library is work for the dynamic linker at
# each start (the sanitizers want shared ones). Everything else (the
# benchmark's baseline among them) links them as usual.
set(SILBORA_HYPHEN_LINK ${HYPHEN_LIBRARY})
if(NOT SILBORA_SANITIZE)
  find_library(SILBORA_NCURSESW_ARCHIVE libncursesw.a)
  find_library(SILBORA_TINFO_ARCHIVE libtinfo.a)
  find_library(SILBORA_HYPHEN_ARCHIVE libhyphen.a)
  if(SILBORA_NCURSESW_ARCHIVE AND SILBORA_TINFO_ARCHIVE)
    set(CURSES_LIBRARIES ${SILBORA_NCURSESW_ARCHIVE} ${SILBORA_TINFO_ARCHIVE})
  endif()
  if(SILBORA_HYPHEN_ARCHIVE)
    set(SILBORA_HYPHEN_LINK ${SILBORA_HYPHEN_ARCHIVE})
  endif()
endif()

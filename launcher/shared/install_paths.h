// Where the launcher finds the parts it uses on disk: installed, in
// <prefix>/share/silbora/ beside <prefix>/bin/silbora; else the copy in the
// source or build tree it was built from. To add one: a name here and a row
// in install_paths.cpp.
#pragma once

#include <string>

namespace launcher {

enum class InstalledPart {
    drive,        // the bundled drive C:
    dos_package,  // silbora-dos/, what --dos runs
    web_page,     // the web page's folder, what --web serves
};

// The part's folder, installed or built, that holds it (for the drive, that
// is a folder at all; for the others, the file that marks them); empty when
// neither does.
std::string find_part(InstalledPart part);

// The part's folder in the tree the launcher was built from, found or not.
std::string built_part(InstalledPart part);

}  // namespace launcher

// The parts' folders: the installed one relative to the running executable
// (through /proc/self/exe, so that a link to it elsewhere still finds it),
// then the build's, each accepted only when it holds the part.
#include "launcher/shared/install_paths.h"

#include "host/paths.h"

namespace launcher {

namespace {

struct PartPlace {
    const char* installed;  // under <prefix>/share/silbora
    const char* built;      // in the source or build tree
    const char* marker;     // a file the folder holds; nullptr: any folder
};

const PartPlace& place_of(InstalledPart part) {
    static const PartPlace drive{"drive", SILBORA_BUILD_DATA "/drive", nullptr};
    static const PartPlace dos_package{"dos", SILBORA_BUILD_DOS, "DOSBOX.CONF"};
    static const PartPlace web_page{"web", SILBORA_BUILD_WEB, "index.html"};
    switch (part) {
    case InstalledPart::drive: return drive;
    case InstalledPart::dos_package: return dos_package;
    case InstalledPart::web_page: break;
    }
    return web_page;
}

bool holds(const std::string& folder, const PartPlace& place) {
    return place.marker == nullptr ? host::is_directory(folder)
                                   : host::is_regular_file(host::join_path(folder, place.marker));
}

}  // namespace

std::string find_part(InstalledPart part) {
    const PartPlace& place = place_of(part);
    const std::string beside = host::beside_executable(SILBORA_DATA_RELATIVE, place.installed);
    if (!beside.empty()) {
        std::string installed = host::normal_path(beside);
        if (holds(installed, place)) {
            return installed;
        }
    }
    return holds(place.built, place) ? place.built : "";
}

std::string built_part(InstalledPart part) { return place_of(part).built; }

}  // namespace launcher

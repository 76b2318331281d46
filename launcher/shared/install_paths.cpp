// The parts' folders: the installed one relative to the running executable
// (through /proc/self/exe, so that a link to it elsewhere still finds it),
// then the build's, each accepted only when it holds the part.
#include "launcher/shared/install_paths.h"

#include <filesystem>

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

bool holds(const std::filesystem::path& folder, const PartPlace& place) {
    std::error_code error;
    return place.marker == nullptr ? std::filesystem::is_directory(folder, error)
                                   : std::filesystem::is_regular_file(folder / place.marker, error);
}

}  // namespace

std::string find_part(InstalledPart part) {
    const PartPlace& place = place_of(part);
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed =
            (executable.parent_path() / SILBORA_DATA_RELATIVE / place.installed).lexically_normal();
        if (holds(installed, place)) {
            return installed.string();
        }
    }
    return holds(place.built, place) ? place.built : "";
}

std::string built_part(InstalledPart part) { return place_of(part).built; }

}  // namespace launcher

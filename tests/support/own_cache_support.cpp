// Every test program is linked with this: before any test runs, the process
// gets a cache folder of its own (a new temporary folder in XDG_CACHE_HOME),
// inherited by every program a test starts, so that no test reads or
// writes the compiled patterns in the runner's own ~/.cache/silbora. The
// folder goes when the process ends. ctest runs each test in a process of
// its own, so each test starts with an empty cache.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Where the cache goes when no temporary folder can be made: a path under
// /proc, where nothing can be created, so the cache is skipped.
constexpr const char* no_cache = "/proc/silbora-test-no-cache";

struct OwnCacheFolder {
    std::string folder;
    pid_t owner = getpid();  // a forked child that exits leaves the folder alone

    OwnCacheFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string name =
            std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/silbora-test-cache-XXXXXX";
        if (mkdtemp(name.data()) != nullptr) {
            folder = name;
        }
        setenv("XDG_CACHE_HOME", folder.empty() ? no_cache : folder.c_str(), 1);
    }
    ~OwnCacheFolder() {
        if (!folder.empty() && getpid() == owner) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    OwnCacheFolder(const OwnCacheFolder&) = delete;
    OwnCacheFolder& operator=(const OwnCacheFolder&) = delete;
};

const OwnCacheFolder own_cache_folder;

}  // namespace

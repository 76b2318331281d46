// --dos: finds the DOS package folder (installed beside the executable, or
// in the build tree) and DOSBox on PATH, and runs "dosbox -conf
// DOSBOX.CONF" in the folder, whose [autoexec] mounts it as C: and runs
// SILBORA.BAT. A missing DOSBox gets a line saying how to get it, or how
// to run the package elsewhere.
#include "launcher/sessions/dos_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/sessions/program_search.h"
#include "launcher/shared/complain.h"
#include "launcher/shared/exit_status.h"
#include "launcher/shared/install_paths.h"

namespace launcher {

namespace {

constexpr const char* config_file = "DOSBOX.CONF";
constexpr const char* dosbox = "dosbox";
constexpr int exec_failed = 127;

}  // namespace

int run_dos_session() {
    const std::string folder = find_part(InstalledPart::dos_package);
    if (folder.empty()) {
        complain(
            SILBORA_DOS_IN_BUILD
                ? "the DOS package was not built: cmake --build " SILBORA_BUILD_TREE
                  " builds it (cmake --install " SILBORA_BUILD_TREE " installs it)"
                : "the DOS package was not built: this build has none (it needs a g++ that compiles "
                  "16-bit code and SILBORA_DOS on); configure again with one: cmake " SILBORA_BUILD_TREE);
        return status::no_input;
    }
    const std::string program = find_in_path(dosbox);
    if (program.empty()) {
        complain("DOSBox is not installed (Debian: apt-get install dosbox); or run SILBORA.BAT from " +
                 folder + " on a DOS machine, see its README.TXT");
        return status::unavailable;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        complain("cannot start " + program);
        return status::unavailable;
    }
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) {
            _exit(exec_failed);
        }
        std::vector<char*> argv = {
            const_cast<char*>(program.c_str()),  // NOLINT(cppcoreguidelines-pro-type-const-cast)
            const_cast<char*>("-conf"),          // NOLINT(cppcoreguidelines-pro-type-const-cast)
            const_cast<char*>(config_file),      // NOLINT(cppcoreguidelines-pro-type-const-cast)
            nullptr};
        execv(program.c_str(), argv.data());
        _exit(exec_failed);
    }
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0) {
    }
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == exec_failed) {
        complain("cannot start " + program + " in " + folder);
        return status::unavailable;
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : status::unavailable;
}

}  // namespace launcher

// --web: finds the web page's folder (installed beside the executable, or
// in the build tree), picks a free port when none is given, starts
// python3's http.server on 127.0.0.1 as a child, prints the address once a
// connection is accepted, and waits for the server. The child gets SIGTERM
// when the launcher dies, so no server is left behind.
#include "launcher/sessions/web.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "launcher/files/run_files.h"
#include "launcher/sessions/program_search.h"
#include "launcher/shared/complain.h"
#include "launcher/shared/exit_status.h"
#include "launcher/shared/install_paths.h"

namespace launcher {

namespace {

constexpr const char* python = "python3";
constexpr auto answer_wait = std::chrono::seconds(10);
constexpr auto answer_poll = std::chrono::milliseconds(20);
constexpr int exec_failed = 127;

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The port itself when it can be bound now as the server binds it (with
// SO_REUSEADDR), the kernel's choice of a free one for 0; 0 when taken.
uint16_t bindable_port(uint16_t wanted) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        return 0;
    }
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback(wanted);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets interface
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (bind(s, generic, sizeof address) == 0 && getsockname(s, generic, &size) == 0) {
        port = ntohs(address.sin_port);
    }
    close(s);
    return port;
}

bool answers(uint16_t port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        return false;
    }
    sockaddr_in address = loopback(port);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets interface
    const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
}

int status_of(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    // stopped by Ctrl-C or a signal: the server did what it was asked
    return WIFSIGNALED(raw) && (WTERMSIG(raw) == SIGINT || WTERMSIG(raw) == SIGTERM) ? 0 : 1;
}

}  // namespace

std::string web_address(uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

std::vector<std::string> web_server_command(const std::string& python_file, const std::string& folder,
                                            uint16_t port) {
    return {python_file, "-m",          "http.server", "--bind",
            "127.0.0.1", "--directory", folder,        std::to_string(port)};
}

int serve_web(uint16_t port) {
    const std::string folder = find_part(InstalledPart::web_page);
    if (folder.empty()) {
        complain(SILBORA_WEB_IN_BUILD
                     ? "the web page was not built: cmake --build " SILBORA_BUILD_TREE
                       " builds it (cmake --install " SILBORA_BUILD_TREE " installs it)"
                     : "the web page was not built: this build has none (configuring needs node and npm, "
                       "and the DOS package); with them there, configure again: cmake " SILBORA_BUILD_TREE);
        return status::no_input;
    }
    const std::string python_file = find_in_path(python);
    if (python_file.empty()) {
        complain("python3 is not installed; serve the folder " + folder +
                 " with any static web server on 127.0.0.1 and open its index.html");
        return status::unavailable;
    }
    // a server already on the port would answer in place of ours
    const uint16_t usable = bindable_port(port);
    if (usable == 0) {
        complain(port == 0 ? std::string("no free port on 127.0.0.1")
                           : "port " + std::to_string(port) + " on 127.0.0.1 is in use; try another --port");
        return status::unavailable;
    }
    port = usable;
    const std::vector<std::string> command = web_server_command(python_file, folder, port);
    std::fflush(stdout);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        complain("cannot start " + python_file);
        return status::unavailable;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(exec_failed);
        }
        // the server's banner and request log are messages: standard
        // output holds only the address
        dup2(STDERR_FILENO, STDOUT_FILENO);
        std::vector<char*> argv;
        argv.reserve(command.size() + 1);
        for (const std::string& argument : command) {
            argv.push_back(
                const_cast<char*>(argument.c_str()));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
        }
        argv.push_back(nullptr);
        execv(python_file.c_str(), argv.data());
        _exit(exec_failed);
    }
    // Ctrl-C reaches the server too (one process group); the launcher
    // waits for it to stop
    signal(SIGINT, SIG_IGN);
    const auto give_up = std::chrono::steady_clock::now() + answer_wait;
    int raw = 0;
    bool ended = false;
    while (!answers(port)) {
        if (waitpid(child, &raw, WNOHANG) == child) {
            ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() > give_up) {
            kill(child, SIGTERM);
            waitpid(child, &raw, 0);
            complain("the server did not answer on " + web_address(port));
            return status::unavailable;
        }
        std::this_thread::sleep_for(answer_poll);
    }
    if (ended) {
        complain("the server stopped before it answered on " + web_address(port));
        return status::unavailable;
    }
    // the address is what the user asked for: lost, the server goes too
    OutputFile address;
    address.open("-");
    address.write(web_address(port) + "\n");
    if (!address.close()) {
        complain("cannot write the address to standard output: " + address.error());
        kill(child, SIGTERM);
        waitpid(child, &raw, 0);
        return status::output_lost;
    }
    complain("serving " + folder + " (Ctrl-C stops it)");
    while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    return status_of(raw);
}

}  // namespace launcher

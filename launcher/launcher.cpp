// The launcher: reads the command line, boots the virtual PC (hyphenation
// module, drive C:, current directory, resident dictionary, the program's
// environment), runs the system on it in the terminal or headless, and
// reports how the run ended.
#include "launcher/launcher.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/module/module_standin.h"
#include "components/resident/resident_standin.h"
#include "driver/driver.h"
#include "launcher/language_setup.h"
#include "launcher/languages.h"
#include "launcher/options.h"
#include "launcher/screen_image.h"
#include "launcher/terminal.h"
#include "vpc/dos_names.h"
#include "vpc/machine.h"

namespace launcher {

namespace {

constexpr const char* program_name = "silbora";
constexpr const char* standard_stream = "-";
constexpr const char* bundled_drive = "drive";

void complain(const std::string& text) { std::cerr << program_name << ": " << text << '\n'; }

// The drive that comes with the program: installed beside the executable,
// or in the source tree it was built from.
std::string default_drive() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed =
            executable.parent_path() / SILBORA_DATA_RELATIVE / bundled_drive;
        if (std::filesystem::is_directory(installed, error)) {
            return installed.lexically_normal().string();
        }
    }
    return (std::filesystem::path(SILBORA_BUILD_DATA) / bundled_drive).string();
}

bool read_keys(const std::string& name, std::vector<uint8_t>& keys) {
    if (name == standard_stream) {
        keys.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        return false;
    }
    keys.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// A file named on the command line, or standard output for "-".
class Output {
public:
    bool open(const std::string& name) {
        if (name.empty()) {
            return true;
        }
        if (name == standard_stream) {
            stream_ = &std::cout;
            return true;
        }
        file_ = std::make_unique<std::ofstream>(name, std::ios::binary | std::ios::trunc);
        stream_ = file_.get();
        return static_cast<bool>(*file_);
    }
    bool is_open() const { return stream_ != nullptr; }
    std::ostream& stream() { return *stream_; }
    bool close() {
        if (stream_ == nullptr) {
            return true;
        }
        stream_->flush();
        const bool ok = static_cast<bool>(*stream_);
        if (file_) {
            file_->close();
        }
        stream_ = nullptr;
        return ok;
    }

private:
    std::unique_ptr<std::ofstream> file_;
    std::ostream* stream_ = nullptr;
};

// Everything one run holds.
struct Run {
    Options options;
    bool interactive = false;
    std::vector<uint8_t> keys;
    Output screen;
    Output trace;
    LanguageSetup language;
    std::unique_ptr<vpc::Machine> machine;
    TerminalFrontEnd terminal;
    std::optional<int> status;  // the launcher's own status, when not the program's
};

void trace_line(Run& run, const std::string& line) {
    if (run.trace.is_open()) {
        run.trace.stream() << line << '\n';
    }
}

// Boots the machine; false with run.status set when it cannot be.
bool boot(Run& run) {
    const Options& o = run.options;
    vpc::MachineOptions machine_options;
    machine_options.video_mode = o.video_mode;
    machine_options.code_page = run.language.page->number;
    run.machine = std::make_unique<vpc::Machine>(machine_options);
    vpc::Machine& machine = *run.machine;
    if (run.trace.is_open()) {
        machine.trace = [&run](const std::string& line) { trace_line(run, line); };
    }

    std::string error;
    const std::string drive = o.drive.empty() ? default_drive() : o.drive;
    if (!vpc::mount_drive(machine, drive, error)) {
        complain("drive C: " + error);
        run.status = status::no_input;
        return false;
    }
    if (!vpc::set_current_directory(machine, o.current_directory, error)) {
        complain("--cd " + o.current_directory + ": " + error);
        run.status = status::no_input;
        return false;
    }
    if (const int failed = read_drive_exceptions(machine, run.language, error); failed != 0) {
        complain(error);
        run.status = failed;
        return false;
    }
    components::install_hyphen_module(machine, run.language.module);
    if (o.resident && !components::start_resident(machine, run.language.resident, error)) {
        complain("the resident dictionary cannot start: " + error);
        run.status = status::machine_fault;
        return false;
    }
    if (!vpc::load_program(machine, o.environment)) {
        complain("no memory for the program and its environment");
        run.status = status::machine_fault;
        return false;
    }
    return true;
}

// Runs the program; returns the exit status.
int execute(Run& run) {
    vpc::Machine& machine = *run.machine;
    int status = 0;
    std::string failure;
    std::optional<int> stop_signal;
    try {
        const vpc::RunResult result = vpc::run_program(machine, program_main);
        status = result.exit_code;
    } catch (const vpc::KeysExhausted&) {
        trace_line(run, "keys ran out");
        failure = "the keys ran out while the program waited for a key";
        status = status::keys_ran_out;
    } catch (const vpc::MachineFault& fault) {
        trace_line(run, std::string("fault ") + fault.what());
        failure = std::string("machine fault: ") + fault.what();
        status = status::machine_fault;
    } catch (const TerminalStopped& stopped) {
        trace_line(run, "signal " + std::to_string(stopped.signal_number));
        stop_signal = stopped.signal_number;
    } catch (const vpc::ProgramExit& exit) {
        // an exit outside run_program's own frame, e.g. from a stand-in
        status = exit.code;
    } catch (const std::exception& error) {
        trace_line(run, std::string("fault ") + error.what());
        failure = std::string("machine fault: ") + error.what();
        status = status::machine_fault;
    }

    if (run.interactive) {
        run.terminal.finish(status != 0 ? run.machine.get() : nullptr);
    }
    if (!failure.empty()) {
        complain(failure);
    }
    const std::string holdings = components::resident_holdings(machine);
    if (!holdings.empty()) {
        trace_line(run, holdings);
    }
    if (!run.trace.close()) {
        complain("cannot write the trace to " + run.options.trace_file);
    }
    if (run.screen.is_open()) {
        run.screen.stream() << screen_text(capture_screen(machine));
        if (!run.screen.close()) {
            complain("cannot write the screen to " + run.options.screen_file);
        }
    }
    if (stop_signal) {
        die_of_signal(*stop_signal);
    }
    return status;
}

int usage_error(const std::string& error) {
    complain(error);
    std::cerr << usage_text() << "Try 'silbora --help' for more.\n";
    return status::usage;
}

}  // namespace

int run(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParseResult parsed = parse_options(arguments);
    if (!parsed.ok) {
        return usage_error(parsed.error);
    }
    Run run;
    run.options = std::move(parsed.options);
    const Options& o = run.options;
    switch (o.action) {
    case Action::help: std::cout << help_text(); return 0;
    case Action::version: std::cout << program_name << ' ' << SILBORA_VERSION << '\n'; return 0;
    case Action::print_keys:
        if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
            return usage_error("--print-keys needs a terminal on standard input and output");
        }
        return print_keys();
    case Action::list_languages: {
        const std::string list = language_list(installed_patterns, o.code_page);
        if (list.empty()) {
            complain(std::string("no pattern files in ") + installed_patterns);
            return status::no_input;
        }
        std::cout << list;
        return 0;
    }
    case Action::run: break;
    }
    if (std::string error; const int failed = prepare_language(o, run.language, error)) {
        complain(error);
        return failed;
    }

    const bool terminals = isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
    run.interactive = o.keys_file.empty() && terminals;
    if (!run.interactive) {
        // headless: without --keys the keys come from standard input, and
        // without --screen the final screen goes to standard output
        const std::string keys_file = o.keys_file.empty() ? standard_stream : o.keys_file;
        if (!read_keys(keys_file, run.keys)) {
            complain("cannot read the keys from " + keys_file);
            return status::no_input;
        }
        if (!run.screen.open(o.screen_file.empty() && o.keys_file.empty() ? standard_stream
                                                                          : o.screen_file)) {
            complain("cannot write the screen to " + o.screen_file);
            return status::no_input;
        }
    } else if (!run.screen.open(o.screen_file)) {
        complain("cannot write the screen to " + o.screen_file);
        return status::no_input;
    }
    if (!run.trace.open(o.trace_file)) {
        complain("cannot write the trace to " + o.trace_file);
        return status::no_input;
    }
    if (!boot(run)) {
        return *run.status;
    }
    if (run.interactive) {
        std::string error;
        if (!run.terminal.start(error)) {
            complain(error);
            return status::terminal_error;
        }
        run.terminal.attach(*run.machine);
    } else {
        run.machine->keyboard.queue.assign(run.keys.begin(), run.keys.end());
    }
    return execute(run);
}

}  // namespace launcher

// The launcher: reads the command line, boots the virtual PC (hyphenation
// module, drive C:, current directory, resident dictionary, the program's
// environment), runs the system on it in the terminal or headless, and
// reports how the run ended.
#include "launcher/launcher.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/module/module_standin.h"
#include "components/module/pattern_cache.h"
#include "components/resident/resident_standin.h"
#include "driver/driver.h"
#include "host/language.h"
#include "host/paths.h"
#include "launcher/batch/batch.h"
#include "launcher/batch/headless_run.h"
#include "launcher/batch/jobs.h"
#include "launcher/batch/text_run.h"
#include "launcher/batch/transcript.h"
#include "launcher/files/drive_files.h"
#include "launcher/files/named_files.h"
#include "launcher/files/run_files.h"
#include "launcher/languages/language_setup.h"
#include "launcher/languages/languages.h"
#include "launcher/options.h"
#include "launcher/sessions/dos_session.h"
#include "launcher/sessions/web.h"
#include "launcher/shared/complain.h"
#include "launcher/shared/exit_status.h"
#include "launcher/shared/install_paths.h"
#include "launcher/shared/key_chain.h"
#include "launcher/terminal/print_keys.h"
#include "launcher/terminal/screen_image.h"
#include "launcher/terminal/terminal.h"
#include "launcher/workbench/commands.h"
#include "launcher/workbench/why_rows.h"
#include "vpc/dos_names.h"
#include "vpc/machine.h"

namespace launcher {

namespace {

constexpr const char* standard_stream = "-";
constexpr const char* soft_hyphen = "\u00AD";

}  // namespace

// The drive that comes with the program: installed beside the executable,
// or else the source tree's (whose absence the drive's check reports).
std::string default_drive() {
    const std::string found = find_part(InstalledPart::drive);
    return found.empty() ? built_part(InstalledPart::drive) : found;
}

namespace {

int usage_error(const std::string& error) {
    complain(error);
    std::fprintf(stderr, "%sTry 'silbora --help' for more.\n", usage_text().c_str());
    return status::usage;
}

// Everything one run holds.
struct Run {
    Options options;
    bool interactive = false;
    LanguageSetup language;
    std::unique_ptr<HeadlessRun> headless;
    std::string screen_file;  // where the final screen goes; empty: nowhere
    OutputFile screen;
    OutputFile trace;
    std::unique_ptr<vpc::Machine> machine;
    std::shared_ptr<const components::InstalledModule> module;
    std::shared_ptr<const components::RunningResident> resident;
    TerminalFrontEnd terminal;
    std::unique_ptr<BatchRun> batch;  // with words to hyphenate
    std::unique_ptr<TextRun> text;    // with --text
    Transcript transcript;            // interactive, unless --quiet
    // Set on each path where boot returns false; run() dereferences it without a test.
    std::optional<int> status;        // the launcher's own status, when not the program's
};

void trace_line(Run& run, const std::string& line) {
    // execute calls this whether or not a trace file was opened.
    run.trace.write(line);
    run.trace.write("\n");
}

// Makes the machine and mounts its drive at the current directory asked
// for; false with run.status set when it cannot be.
bool mount(Run& run) {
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
        complain((o.drive.empty() ? "the bundled drive " : "--drive ") + drive + ": " +
                 (host::path_exists(drive) ? "not a directory" : "no such directory"));
        run.status = status::no_input;
        return false;
    }
    if (!vpc::set_current_directory(machine, o.current_directory, error)) {
        const std::string& path = o.current_directory;
        const bool other_drive = path.size() >= 2 && path[1] == ':' && path[0] != 'C' && path[0] != 'c';
        complain("--cd " + path + ": " +
                 (other_drive ? "the PC has no drive " + path.substr(0, 2) + ", only C:"
                              : "no such directory on drive C:"));
        run.status = status::no_input;
        return false;
    }
    note_drive_files(machine, o.environment, run.language.module.pattern_bytes != nullptr,
                     run.language.read_files);
    return true;
}

// Boots the mounted machine; false with run.status set when it cannot be.
bool boot(Run& run) {
    const Options& o = run.options;
    vpc::Machine& machine = *run.machine;
    std::string error;
    if (const int failed = read_drive_exceptions(machine, run.language, error); failed != 0) {
        complain(error);
        run.status = failed;
        return false;
    }
    run.module = components::install_hyphen_module(machine, run.language.module);
    if (o.resident) {
        run.resident = components::start_resident(machine, run.language.resident, error);
    }
    if (o.resident && run.resident == nullptr) {
        if (o.resident_settings.segment_given) {
            // where the command line put it, not a fault of the machine
            run.status = usage_error("--resident segment: " + error);
            return false;
        }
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

// Pattern files from this size on take libhyphen more than about half a
// second to load (German's megabyte takes seconds; a tenth of that, a few
// hundredths), while the terminal would show nothing. Their compiled form
// from the cache loads in hundredths.
constexpr std::size_t slow_pattern_file = std::size_t{512} * 1024;

// Says on the terminal that the patterns are loading, when that takes long:
// a large file with no compiled form in the cache (looked up by the bytes
// already read, the file never opened again).
void notice_a_long_load(Run& run) {
    const std::string& patterns = run.language.module.patterns;
    const std::shared_ptr<const std::string>& bytes = run.language.module.pattern_bytes;
    if (bytes == nullptr || bytes->size() < slow_pattern_file ||
        components::has_cached_patterns(components::pattern_cache_folder(), *bytes)) {
        return;
    }
    const std::string code = host::language_code_of(host::file_name(patterns));
    run.terminal.show_notice("Loading " + (code.empty() ? patterns : host::language_name(code)) +
                             " patterns...");
}

// Runs the program; returns the exit status.
int execute(Run& run) {
    vpc::Machine& machine = *run.machine;
    int status = 0;
    std::string failure;
    std::optional<int> stop_signal;
    try {
        const vpc::RunResult result = vpc::run_program(machine, silbora::program_main);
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

    bool lost = false;
    if (run.interactive) {
        run.terminal.finish(status != 0 ? run.machine.get() : nullptr);
        if (!run.options.quiet && !run.transcript.write(stdout)) {
            complain("cannot write the results to standard output");
            lost = true;
        }
    }
    if (!stop_signal && HeadlessRun::stop_signal() != 0) {
        // the program stopped at the Esc a signal gave it
        stop_signal = HeadlessRun::stop_signal();
        trace_line(run, "signal " + std::to_string(*stop_signal));
    }
    if (!failure.empty()) {
        complain(failure);
    }
    if (run.module != nullptr && !components::patterns_problem(*run.module).empty()) {
        // the program's screen cannot say why every word had no result
        complain("the hyphenation module could not load its patterns: " +
                 components::patterns_problem(*run.module));
    }
    if (run.batch) {
        status = run.batch->finish(status, machine);
    }
    if (run.text) {
        status = run.text->finish(status, machine);
    }
    if (run.resident != nullptr) {
        trace_line(run, components::resident_holdings(*run.resident));
    }
    if (!run.trace.close()) {
        complain("cannot write the trace to " + run.options.trace_file + ": " + run.trace.error());
        lost = true;
    }
    if (run.screen.is_open()) {
        run.screen.write(screen_text(capture_screen(machine)));
        if (!run.screen.close()) {
            complain("cannot write the screen to " + run.screen_file + ": " + run.screen.error());
            lost = true;
        }
    }
    if (!stop_signal && HeadlessRun::stop_signal() != 0) {
        stop_signal = HeadlessRun::stop_signal();  // e.g. SIGPIPE from the last write
    }
    if (stop_signal) {
        die_of_signal(*stop_signal);
    }
    return lost ? status::output_lost : status;
}

// The module's non-standard points for a word it hyphenated, once it is
// installed.
ReplacementsOf module_replacements(const Run& run) {
    return [&run](const std::string& received) {
        return run.module != nullptr ? components::word_replacements(*run.module, received)
                                     : std::vector<host::Replacement>{};
    };
}

// A batch run: the word list opened, the final screen only with --screen.
bool start_batch(Run& run) {
    const Options& o = run.options;
    BatchOptions batch;
    batch.words = o.words;
    batch.words_file = o.words_file;
    batch.format = o.hyphen_given       ? OutputFormat::hyphen
                   : o.format == "json" ? OutputFormat::json
                                        : OutputFormat::text;
    batch.hyphen_text = o.hyphen_text;
    batch.min_word_length = static_cast<uint16_t>(o.resident_settings.min_word_length);
    batch.output_descriptor = STDOUT_FILENO;
    // the screen and the trace are one PC's
    batch.jobs = o.jobs != 0 ? o.jobs : o.screen_file.empty() && o.trace_file.empty() ? available_cores() : 1;
    batch.replacements = module_replacements(run);
    run.batch = std::make_unique<BatchRun>(std::move(batch));
    std::string error;
    if (!run.batch->open(error, run.language.read_files)) {
        complain(error);
        return false;
    }
    // no keys, only the signals that end the run early
    run.headless = std::make_unique<HeadlessRun>(std::vector<uint8_t>{});
    return true;
}

// Two outputs that are one file would overwrite each other, and an output
// that is one of the files the run reads (the drive's among them) would empty it (or grow it while
// it is read): refused, every file left as it was. Standard output counts
// where the run writes to it.
int refuse_shared_outputs(const Run& run) {
    const Options& o = run.options;
    OutputFile standard_output;
    const bool writes_standard_output = o.batch() || o.text() || (run.interactive && !o.quiet);
    if (writes_standard_output) {
        standard_output.open(standard_stream);
    }
    struct Output {
        const OutputFile& file;
        std::string named;
    };
    const Output outputs[] = {
        {run.screen, "--screen " + run.screen_file},
        {run.trace, "--trace " + o.trace_file},
        {standard_output, "standard output"},
    };
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
            if (outputs[i].file.is_open() && outputs[j].file.is_open() &&
                outputs[i].file.clashes_with(outputs[j].file)) {
                complain(outputs[i].named + " and " + outputs[j].named +
                         " are one file; each would overwrite the other");
                return status::usage;
            }
        }
        for (const ReadFile& input : run.language.read_files) {
            if (outputs[i].file.is_open() && outputs[i].file.overwrites(input)) {
                complain(input.named + " and " + outputs[i].named + " are one file; the output would " +
                         "overwrite what is read");
                return status::usage;
            }
        }
    }
    return 0;
}

// A text run: the text opened; as a batch run, no keys and no screen.
bool start_text(Run& run) {
    const Options& o = run.options;
    TextOptions text;
    text.file = o.text_file;
    text.markup = o.markup == "html" ? Markup::html : Markup::none;
    text.hyphen_text = o.hyphen_given ? o.hyphen_text : soft_hyphen;
    text.min_word_length = static_cast<uint16_t>(run.language.resident.min_word_length);
    text.keep_results = o.keep_results;
    text.output_descriptor = STDOUT_FILENO;
    text.replacements = module_replacements(run);
    run.text = std::make_unique<TextRun>(std::move(text));
    std::string error;
    if (!run.text->open(error, run.language.read_files)) {
        complain(error);
        return false;
    }
    run.headless = std::make_unique<HeadlessRun>(std::vector<uint8_t>{});
    return true;
}

// --help and --version: the text, or a message and output_lost.
int write_standard_output(const std::string& text) {
    // Goes through OutputFile so that a full disk or another write error shows at the close and
    // reaches the exit status.
    OutputFile out;
    out.open(standard_stream);
    out.write(text);
    if (!out.close()) {
        complain("cannot write to standard output: " + out.error());
        return status::output_lost;
    }
    return 0;
}

}  // namespace

int run(int argc, char** argv) {
    hold_standard_descriptors();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParseResult parsed = parse_options(arguments, isatty(STDIN_FILENO) != 0);
    if (!parsed.ok) {
        return usage_error(parsed.error);
    }
    Run run;
    run.options = std::move(parsed.options);
    const Options& o = run.options;
    switch (o.action) {
    case Action::help: return write_standard_output(help_text());
    case Action::version:
        return write_standard_output(std::string(program_name) + ' ' + SILBORA_VERSION + '\n');
    case Action::print_keys:
        if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
            return usage_error("--print-keys needs a terminal on standard input and output");
        }
        return print_keys();
    case Action::web: return serve_web(o.port);
    case Action::dos: return run_dos_session();
    case Action::list_languages: {
        const std::string list = language_list(installed_patterns, o.code_page);
        if (list.empty()) {
            complain(std::string("no pattern files in ") + installed_patterns);
            return status::no_input;
        }
        return write_standard_output(list);
    }
    case Action::run: break;
    }
    if (std::string error;
        const int failed = prepare_language(o, run.language, error, workbench::wants_command(o))) {
        complain(error);
        return failed;
    }
    if (workbench::wants_command(o)) {
        return workbench::run_command(o, run.language);
    }
    std::string why;
    if (vpc::environment_block_bytes(o.environment) > vpc::environment_limit) {
        return usage_error("--set: the environment takes " +
                           std::to_string(vpc::environment_block_bytes(o.environment)) +
                           " bytes, more than the " + std::to_string(vpc::environment_limit) +
                           " a DOS environment can hold");
    }

    run.interactive = o.keys_file.empty() && !o.batch() && !o.text() && keyboard_is_a_terminal();
    if (o.batch()) {
        if (!start_batch(run)) {
            return status::no_input;
        }
    } else if (o.text()) {
        if (!start_text(run)) {
            return status::no_input;
        }
    } else if (!run.interactive) {
        // headless: with --keys, or a terminal on standard input that cannot be drawn on
        const std::string keys_file = o.keys_file.empty() ? standard_stream : o.keys_file;
        // the signals are taken first: one that comes while the keys are
        // still awaited ends the run with the keys so far, in order
        run.headless = std::make_unique<HeadlessRun>(std::vector<uint8_t>{});
        NamedInput input;
        std::vector<uint8_t> keys;
        if (!open_named_input(keys_file, Kind::stream, input, why) ||
            read_whole(input.fd, keys_cap, keys, why) == WholeRead::failed) {
            complain("cannot read the keys from " + keys_file + ": " + why);
            return status::no_input;
        }
        note_read_file(input.fd, keys_file == standard_stream ? "standard input" : "--keys " + keys_file,
                       run.language.read_files);
        run.headless->set_keys(std::move(keys));
    }
    // without --keys and --screen, a headless run's screen goes to standard output
    run.screen_file =
        o.screen_file.empty() && !run.interactive && o.keys_file.empty() && !o.batch() && !o.text()
            ? standard_stream
            : o.screen_file;
    if (!run.screen_file.empty() && !run.screen.open(run.screen_file)) {
        complain("cannot write the screen to " + run.screen_file + ": " + run.screen.error());
        return status::no_input;
    }
    if (!o.trace_file.empty() && !run.trace.open(o.trace_file)) {
        complain("cannot write the trace to " + o.trace_file + ": " + run.trace.error());
        return status::no_input;
    }
    if (!mount(run)) {
        return *run.status;
    }
    if (const int clash = refuse_shared_outputs(run); clash != 0) {
        return clash;
    }
    run.screen.empty();
    run.trace.empty();
    if (!boot(run)) {
        return *run.status;
    }
    if (run.interactive) {
        std::string error;
        if (!run.terminal.start(error)) {
            complain(error);
            return status::terminal_error;
        }
        notice_a_long_load(run);
        run.terminal.attach(*run.machine);
        if (o.why) {
            // the last word's explanation in the rows below the PC's screen
            auto why = std::make_shared<workbench::WhyRows>();
            if (const int failed = workbench::open_workbench(o, run.language, "", why->bench, error);
                failed != 0) {
                run.terminal.finish(nullptr);
                complain(error);
                return failed;
            }
            why->code_page = run.language.page->number;
            run.terminal.show_below([why](const vpc::Machine& m) { return why->rows(m); });
        }
        connect_keys(*run.machine, run.terminal, o.quiet ? nullptr : &run.transcript);
    } else if (run.batch) {
        connect_keys(*run.machine, *run.batch);
    } else if (run.text) {
        WordCharacters characters;
        characters.page = run.language.page;
        if (run.resident != nullptr) {
            characters.taken = components::served_word_characters(*run.resident);
        }
        run.text->set_word_characters(characters);
        connect_keys(*run.machine, *run.text);
    } else {
        connect_keys(*run.machine, *run.headless);
    }
    return execute(run);
}

}  // namespace launcher

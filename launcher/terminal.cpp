// The interactive front end over ncursesw. ncurses sets the terminal's
// modes (raw, no echo, keypad, short escape delay), reads and decodes the
// keys and follows resizes (KEY_RESIZE); the screen itself is drawn with
// the output of render_update, so that each run of changed cells starts
// with its own position sequence. Cursor style: the terminfo Ss/Se strings
// where the terminal has them, else DECSCUSR (CSI n SP q); civis/cnorm hide
// and show it. SIGINT, SIGTERM and SIGHUP end the run with the terminal
// restored.
#define NCURSES_WIDECHAR 1
#include "launcher/terminal.h"

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "launcher/keymap.h"
#include "launcher/options.h"
#include "launcher/screen_image.h"
#include "vpc/machine.h"

namespace launcher {

namespace {

constexpr int escape_delay_ms = 25;
constexpr int poll_ms = 100;  // how often a wait for a key looks for a signal
constexpr int decscusr_blinking_block = 1;
constexpr int decscusr_blinking_underline = 3;
constexpr const char* decscusr_format = "\x1b[%d q";
constexpr const char* decscusr_default = "\x1b[0 q";
constexpr const char* sgr_reset = "\x1b[0m";
constexpr int end_of_input = 4;  // Ctrl-D ends --print-keys
constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t handled_signal_count = sizeof handled_signals / sizeof handled_signals[0];
constexpr std::size_t restore_capacity = 256;

// What a signal handler may reach: plain data only. The one global of the
// front end, because a handler gets nothing but the signal's number.
struct SignalState {
    volatile std::sig_atomic_t stop_signal = 0;
    volatile std::sig_atomic_t waiting = 0;  // the program waits for a key
    char restore[restore_capacity] = {};     // output that resets the terminal
    std::size_t restore_length = 0;
    termios saved{};
    bool have_saved = false;
    struct sigaction previous[handled_signal_count] = {};
};

SignalState signal_state;

void write_all(const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void write_all(const std::string& text) { write_all(text.data(), text.size()); }

void restore_terminal_now() {
    write_all(signal_state.restore, signal_state.restore_length);
    if (signal_state.have_saved) {
        tcsetattr(STDIN_FILENO, TCSANOW, &signal_state.saved);
    }
}

extern "C" void on_stop_signal(int number) {
    signal_state.stop_signal = number;
    if (signal_state.waiting == 0) {
        // not at a point where the run can end in order: end it here
        const int saved_errno = errno;
        restore_terminal_now();
        errno = saved_errno;
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
}

void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < handled_signal_count; ++i) {
        sigaction(handled_signals[i], &action, &signal_state.previous[i]);
    }
}

void remove_signal_handlers() {
    for (std::size_t i = 0; i < handled_signal_count; ++i) {
        sigaction(handled_signals[i], &signal_state.previous[i], nullptr);
    }
}

// A terminfo string capability; empty when the terminal has none.
std::string capability(const char* name) {
    // tigetstr answers (char*)-1 for a name that is not a string capability
    const char* value = tigetstr(name);
    if (value == nullptr ||
        reinterpret_cast<std::intptr_t>(value) == -1) {  // NOLINT(performance-no-int-to-ptr)
        return {};
    }
    return value;
}

std::string cursor_style(const std::string& ss, int style) {
    if (!ss.empty()) {
        const char* expanded = tiparm(ss.c_str(), style);
        if (expanded != nullptr) {
            return expanded;
        }
    }
    char text[16];
    std::snprintf(text, sizeof text, decscusr_format, style);
    return text;
}

std::vector<ExtendedKey> extended_keys() {
    std::vector<ExtendedKey> keys;
    for (std::size_t i = 0; i < extended_key_name_count; ++i) {
        const std::string sequence = capability(extended_key_names[i].terminfo_name);
        if (sequence.empty()) {
            continue;
        }
        const int code = key_defined(sequence.c_str());
        if (code > 0) {
            keys.push_back({code, extended_key_names[i].scan});
        }
    }
    return keys;
}

void set_input_modes() {
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(escape_delay_ms);
}

// Reads the next key with the current timeout; false when none came.
bool read_key(TerminalKey& key) {
    wint_t value = 0;
    const int result = wget_wch(stdscr, &value);
    if (result == ERR) {
        return false;
    }
    key.is_code = result == KEY_CODE_YES;
    key.value = static_cast<int>(value);
    return true;
}

// The rest of a burst: whatever the terminal sent along with the first key.
void read_burst(std::vector<TerminalKey>& burst) {
    wtimeout(stdscr, 0);
    TerminalKey key;
    while (read_key(key)) {
        burst.push_back(key);
    }
}

std::string small_terminal_message(int lines, int columns) {
    const std::string text[] = {
        "silbora shows an 80x25 screen;",
        "this terminal has " + std::to_string(columns) + "x" + std::to_string(lines) + ".",
        "Make it larger to go on.",
    };
    std::string out = std::string(sgr_reset) + "\x1b[H\x1b[2J";
    int row = 0;
    for (const std::string& line : text) {
        if (row >= lines) {
            break;
        }
        out += "\x1b[" + std::to_string(row + 1) + ";1H" + line.substr(0, columns > 0 ? columns : 0);
        ++row;
    }
    return out;
}

}  // namespace

struct TerminalFrontEnd::State {
    bool started = false;
    bool alternate_screen = false;
    bool too_small = false;
    TerminalStyle style;
    std::string cursor_reset;
    std::vector<ExtendedKey> extended;
    ScreenImage shown;  // what the terminal shows now
    bool shown_valid = false;
    uint32_t shown_generation = 0;
    uint32_t bells_rung = 0;

    void check_size() { too_small = LINES < vpc::screen_rows || COLS < vpc::screen_columns; }

    void draw(const vpc::Machine& machine) {
        if (too_small) {
            return;
        }
        if (shown_valid && machine.video.generation == shown_generation &&
            machine.video.bells == bells_rung) {
            return;
        }
        const ScreenImage now = capture_screen(machine);
        std::string out = render_update(shown_valid ? &shown : nullptr, now, style);
        if (machine.video.bells != bells_rung) {
            out += '\a';
            bells_rung = machine.video.bells;
        }
        write_all(out);
        shown = now;
        shown_valid = true;
        shown_generation = machine.video.generation;
    }

    // After KEY_RESIZE: ncurses knows the new size; everything is drawn again.
    void resized(const vpc::Machine& machine) {
        clearok(curscr, TRUE);
        refresh();
        shown_valid = false;
        check_size();
        if (too_small) {
            write_all(small_terminal_message(LINES, COLS));
        } else {
            draw(machine);
        }
    }

    bool wait_for_key(vpc::Machine& machine) {
        draw(machine);
        struct Waiting {
            Waiting() { signal_state.waiting = 1; }
            ~Waiting() { signal_state.waiting = 0; }
            Waiting(const Waiting&) = delete;
            Waiting& operator=(const Waiting&) = delete;
        } waiting;
        for (;;) {
            if (signal_state.stop_signal != 0) {
                throw TerminalStopped{signal_state.stop_signal};
            }
            wtimeout(stdscr, poll_ms);
            TerminalKey first;
            if (!read_key(first)) {
                continue;
            }
            std::vector<TerminalKey> burst{first};
            read_burst(burst);
            std::vector<TerminalKey> keys;
            for (const TerminalKey& key : burst) {
                if (key.is_code && key.value == KEY_RESIZE) {
                    resized(machine);
                } else {
                    keys.push_back(key);
                }
            }
            const host::CodePage* page = host::find_code_page(machine.options.code_page);
            const std::vector<uint8_t> bytes =
                translate_keys(keys, extended, page != nullptr ? *page : host::code_page_437());
            if (!bytes.empty()) {
                machine.keyboard.queue.insert(machine.keyboard.queue.end(), bytes.begin(), bytes.end());
                return true;
            }
        }
    }
};

TerminalFrontEnd::TerminalFrontEnd() : state_(std::make_unique<State>()) {}

TerminalFrontEnd::~TerminalFrontEnd() { finish(nullptr); }

bool TerminalFrontEnd::start(std::string& error) {
    State& s = *state_;
    std::setlocale(LC_ALL, "");
    signal_state.have_saved = tcgetattr(STDIN_FILENO, &signal_state.saved) == 0;
    signal_state.stop_signal = 0;
    // installed before ncurses starts, so that ncurses leaves them alone
    install_signal_handlers();
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        remove_signal_handlers();
        error = "cannot drive this terminal (TERM=" + std::string(getenv("TERM") ? getenv("TERM") : "") + ")";
        return false;
    }
    s.started = true;
    set_input_modes();
    const int colours = tigetnum("colors");
    s.style.colours = colours > 0 ? colours : 0;
    s.style.hide_cursor = capability("civis");
    s.style.show_cursor = capability("cnorm");
    const std::string ss = capability("Ss");
    s.style.underline_cursor = cursor_style(ss, decscusr_blinking_underline);
    s.style.block_cursor = cursor_style(ss, decscusr_blinking_block);
    s.cursor_reset = capability("Se");
    if (s.cursor_reset.empty()) {
        s.cursor_reset = decscusr_default;
    }
    s.alternate_screen = !capability("smcup").empty();
    s.extended = extended_keys();

    // what a signal outside a key wait writes before the process ends
    const std::string restore = std::string(sgr_reset) + s.cursor_reset + s.style.show_cursor +
                                capability("rmkx") + capability("rmcup");
    signal_state.restore_length = restore.size() < restore_capacity ? restore.size() : 0;
    std::memcpy(signal_state.restore, restore.data(), signal_state.restore_length);

    refresh();  // enters the terminal's full-screen mode and clears it
    s.check_size();
    if (s.too_small) {
        write_all(small_terminal_message(LINES, COLS));
    }
    return true;
}

void TerminalFrontEnd::attach(vpc::Machine& machine) {
    machine.keyboard.wait_for_input = [this](vpc::Machine& m) { return state_->wait_for_key(m); };
}

void TerminalFrontEnd::finish(const vpc::Machine* last_screen) {
    State& s = *state_;
    if (!s.started) {
        return;
    }
    s.started = false;
    write_all(std::string(sgr_reset) + s.cursor_reset + s.style.show_cursor);
    endwin();
    remove_signal_handlers();
    signal_state.restore_length = 0;
    if (last_screen == nullptr) {
        return;
    }
    if (!s.alternate_screen) {
        // the screen is still there: go below it
        write_all("\x1b[" + std::to_string(LINES) + ";1H\n");
        return;
    }
    // the terminal is back at its own screen: show what the program showed
    std::string text = screen_text(capture_screen(*last_screen));
    text.erase(text.rfind("cursor "));
    while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') {
        text.pop_back();
    }
    if (text == "\n") {
        return;
    }
    write_all(text);
}

int print_keys() {
    std::setlocale(LC_ALL, "");
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        std::fprintf(stderr, "silbora: cannot drive this terminal\n");
        return status::terminal_error;
    }
    set_input_modes();
    scrollok(stdscr, TRUE);
    const std::vector<ExtendedKey> extended = extended_keys();
    // kept to be shown again once the terminal is back at its own screen
    std::string log = "Each key: what the terminal reports, then what DOS reads. Ctrl-D ends.\n\n";
    printw("%s", log.c_str());
    for (;;) {
        wtimeout(stdscr, -1);
        TerminalKey first;
        if (!read_key(first)) {
            continue;
        }
        std::vector<TerminalKey> burst{first};
        read_burst(burst);
        if (burst.size() == 1 && !first.is_code && first.value == end_of_input) {
            break;
        }
        std::string reported;
        for (const TerminalKey& key : burst) {
            if (!reported.empty()) {
                reported += ' ';
            }
            if (key.is_code) {
                const char* name = keyname(key.value);
                reported += name != nullptr ? name : std::to_string(key.value);
            } else if (key.value == 0x1B) {
                reported += "ESC";
            } else if (key.value < 0x20) {
                reported += std::string("^") + static_cast<char>('@' + key.value);
            } else if (key.value == 0x7F) {
                reported += "DEL";
            } else if (key.value < 0x7F) {
                reported += static_cast<char>(key.value);
            } else {
                char text[16];
                std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(key.value));
                reported += text;
            }
        }
        std::string dos = describe_dos_keys(translate_keys(burst, extended));
        if (dos.empty()) {
            dos = "(nothing)\n";
        }
        for (std::size_t at = dos.find('\n'); at != std::string::npos && at + 1 < dos.size();
             at = dos.find('\n', at + 1)) {
            dos.replace(at, 1, ", ");
        }
        std::string line = reported;
        line += "  ->  ";
        line += dos;
        printw("%s", line.c_str());
        log += line;
    }
    endwin();
    write_all(log);
    return 0;
}

void die_of_signal(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    _exit(128 + signal_number);
}

}  // namespace launcher

// The interactive front end over ncurses. ncurses sets the terminal's
// modes (raw, no echo, keypad), enters and leaves its full-screen mode
// (smcup/rmcup) and decodes the keys; the screen itself is drawn with the
// output of render_frame, through a view as large as the terminal
// (TIOCGWINSZ, looked at every key wait and on KEY_RESIZE). Without a
// terminal on standard output the front end draws on /dev/tty. Cursor
// shape: the terminfo Ss string where the terminal has one (or DECSCUSR,
// CSI n SP q, where it is known to take it), given back with CSI 0 SP q
// when Ss is DECSCUSR, else with Se; civis/cnorm hide and show the cursor.
// Ctrl-L repaints, Ctrl-Z suspends; NO_COLOR renders in monochrome.
#include "launcher/terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "launcher/locale/keymap.h"
#include "launcher/locale/locale_text.h"
#include "launcher/terminal/screen_image.h"
#include "launcher/terminal/terminal_frame.h"
#include "launcher/terminal/terminal_input.h"
#include "launcher/terminal/terminal_signals.h"
#include "vpc/machine.h"

// last: its capability names are macros
#include <term.h>
#undef lines
#undef columns

namespace launcher {

namespace {

constexpr int poll_ms = 100;  // how often a key wait looks for a signal or a new size
constexpr int decscusr_blinking_block = 1;
constexpr int decscusr_blinking_underline = 3;
constexpr const char* decscusr_format = "\x1b[%d q";
constexpr const char* decscusr_default = "\x1b[0 q";
constexpr const char* decscusr_final = " q";
constexpr const char* sgr_reset = "\x1b[0m";
constexpr const char* terminal_device = "/dev/tty";
// terminals that take DECSCUSR although their description may lack Ss
constexpr const char* decscusr_terminals[] = {"xterm", "tmux", "foot", "alacritty", "kitty", "wezterm"};

std::string term_name() {
    const char* term = std::getenv("TERM");
    return term != nullptr ? term : "";
}

bool known_to_take_decscusr() {
    const std::string term = term_name();
    for (const char* name : decscusr_terminals) {
        if (term.rfind(name, 0) == 0) {
            return true;
        }
    }
    return false;
}

std::string decscusr(int style) {
    char text[16];
    std::snprintf(text, sizeof text, decscusr_format, style);
    return text;
}

std::string cursor_style(const std::string& ss, int style) {
    if (!ss.empty()) {
        const char* expanded = tiparm(ss.c_str(), style);
        if (expanded != nullptr) {
            return expanded;
        }
    }
    return decscusr(style);
}

bool no_colour() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

// The screen's rows in the terminal's charset, trailing blanks and blank
// rows at the end left out.
std::string screen_lines(const ScreenImage& screen, const TerminalStyle& style) {
    std::string text;
    std::size_t kept = 0;  // the length up to the last row that is not blank
    for (int row = 0; row < vpc::screen_rows; ++row) {
        int end = vpc::screen_columns;
        while (end > 0 && (screen.character(row, end - 1) == ' ' || screen.character(row, end - 1) == 0)) {
            --end;
        }
        for (int column = 0; column < end; ++column) {
            text += style.glyphs[screen.character(row, column)];
        }
        text += '\n';
        kept = end > 0 ? text.size() : kept;
    }
    return text.substr(0, kept);
}

}  // namespace

// The rows below the PC's screen: each line written at its row (first
// counted from 0), cut to columns characters, the rest of the row cleared,
// and the cursor put back where the frame left it.
std::string below_output(const std::vector<std::string>& lines, int first, int rows, int columns,
                         int cursor_row, int cursor_column, bool utf8) {
    std::string out = sgr_reset;
    for (int row = first; row < rows; ++row) {
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        const std::size_t index = static_cast<std::size_t>(row - first);
        if (row + 1 == rows && lines.size() > index + 1) {
            // the last row says what does not fit
            out += "... " + std::to_string(lines.size() - index) + " more lines";
        } else if (index < lines.size()) {
            int shown = 0;
            const std::string& line = lines[index];
            for (std::size_t i = 0; i < line.size(); ++i) {
                const auto byte = static_cast<unsigned char>(line[i]);
                const bool starts = (byte & 0xC0) != 0x80;
                if (starts && ++shown > columns) {
                    break;
                }
                if (utf8) {
                    out += line[i];
                } else if (starts) {
                    out += byte < 0x80 ? line[i] : '?';
                }
            }
        }
        out += "\x1b[K";
    }
    return out + "\x1b[" + std::to_string(cursor_row + 1) + ";" + std::to_string(cursor_column + 1) + "H";
}

struct TerminalFrontEnd::State {
    bool started = false;
    bool alternate_screen = false;
    bool utf8 = true;
    int output_fd = STDOUT_FILENO;
    std::FILE* device = nullptr;  // /dev/tty, when standard output is no terminal
    SCREEN* curses = nullptr;
    TerminalStyle style;
    std::string cursor_reset;
    std::vector<ExtendedKey> extended;
    TerminalState terminal;  // what the terminal shows
    View view;
    ScreenImage screen;   // the screen the terminal shows a view of
    ScreenImage earlier;  // the one before its last change: what differs was written last
    bool have_screen = false;
    bool have_earlier = false;
    uint32_t generation = 0;
    uint32_t bells_rung = 0;
    int rows = 0;
    int columns = 0;
    std::function<std::vector<std::string>(const vpc::Machine&)> below;
    std::vector<std::string> below_shown;  // the rows below the screen as written last

    // The terminal's size now; true when it changed.
    bool measure() {
        winsize size{};
        int r = LINES;
        int c = COLS;
        if (ioctl(output_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            r = size.ws_row;
            c = size.ws_col;
        }
        const bool changed = r != rows || c != columns;
        rows = r > 0 ? r : 1;
        columns = c > 0 ? c : 1;
        return changed;
    }

    // Brings the terminal to machine's screen; everything when repaint.
    void draw(const vpc::Machine& machine, bool repaint) {
        repaint = measure() || repaint;
        if (!repaint && have_screen && machine.video.generation == generation &&
            machine.video.bells == bells_rung) {
            return;
        }
        const ScreenImage now = capture_screen(machine);
        if (repaint) {
            terminal.drawn = false;
        }
        if (have_screen && machine.video.generation != generation) {
            earlier = screen;
            have_earlier = true;
        }
        view = follow_view(view, rows, columns, now, have_earlier ? &earlier : nullptr);
        std::string out = render_frame(terminal, compose_frame(now, view, rows, columns), style);
        if (machine.video.bells != bells_rung) {
            out += '\a';
            bells_rung = machine.video.bells;
        }
        write_all(output_fd, out);
        screen = now;
        have_screen = true;
        generation = machine.video.generation;
        draw_below(machine, repaint);
    }

    void draw_below(const vpc::Machine& machine, bool repaint) {
        if (!below || rows <= vpc::screen_rows || terminal.cursor_row < 0) {
            return;
        }
        std::vector<std::string> lines = below(machine);
        if (!repaint && lines == below_shown) {
            return;
        }
        write_all(output_fd, below_output(lines, vpc::screen_rows, rows, columns, terminal.cursor_row,
                                          terminal.cursor_column, utf8));
        terminal.attribute = -1;  // the colours were reset
        below_shown = std::move(lines);
    }

    bool wait_for_key(vpc::Machine& machine) {
        draw(machine, false);
        struct Waiting {
            Waiting() { set_waiting(true); }
            ~Waiting() { set_waiting(false); }
            Waiting(const Waiting&) = delete;
            Waiting& operator=(const Waiting&) = delete;
        } waiting;
        std::vector<TerminalKey> keys;
        for (;;) {
            if (stop_signal() != 0) {
                throw TerminalStopped{stop_signal()};
            }
            bool repaint = take_resumed();
            for (const TerminalKey& key : read_burst(poll_ms, utf8)) {
                if (key.is_code && key.value == KEY_RESIZE) {
                    refresh();  // what ncurses itself does after a resize goes first
                    repaint = true;
                } else if (!key.is_code && key.value == front_end_key::repaint) {
                    repaint = true;
                } else if (!key.is_code && key.value == front_end_key::suspend) {
                    suspend();
                    repaint = take_resumed() || repaint;
                } else {
                    keys.push_back(key);
                }
            }
            const host::CodePage* page = host::find_code_page(machine.options.code_page);
            const std::vector<uint8_t> bytes =
                translate_keys(keys, extended, page != nullptr ? *page : host::code_page_437());
            keys.clear();
            if (!bytes.empty()) {
                if (repaint) {
                    draw(machine, true);
                }
                machine.keyboard.queue.insert(machine.keyboard.queue.end(), bytes.begin(), bytes.end());
                return true;
            }
            draw(machine, repaint);
        }
    }

    // Picks the terminal to draw on; false with error set.
    bool open_output(std::string& error) {
        if (isatty(STDOUT_FILENO) != 0) {
            return true;
        }
        const int fd = ::open(terminal_device, O_RDWR | O_NOCTTY | O_CLOEXEC);
        device = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (device == nullptr) {
            if (fd >= 0) {
                ::close(fd);
            }
            error = std::string("cannot open ") + terminal_device + " to draw on: " + std::strerror(errno);
            return false;
        }
        output_fd = fd;
        return true;
    }

    // Refuses a terminal that is unknown or cannot place its cursor.
    bool check_terminal(std::string& error) const {
        int result = 0;
        if (setupterm(nullptr, output_fd, &result) != OK) {
            error = "cannot drive this terminal (TERM=" + term_name() + "): no description of it";
            return false;
        }
        const bool addressable = !capability("cup").empty();
        del_curterm(cur_term);
        if (!addressable) {
            error = "TERM=" + term_name() +
                    " cannot place the cursor, so nothing can be drawn on it; run headless with "
                    "--keys FILE (and --screen -) instead";
            return false;
        }
        return true;
    }

    void close_output() {
        if (device != nullptr) {
            std::fclose(device);
            device = nullptr;
            output_fd = STDOUT_FILENO;
        }
    }
};

TerminalFrontEnd::TerminalFrontEnd() : state_(std::make_unique<State>()) {}

TerminalFrontEnd::~TerminalFrontEnd() { finish(nullptr); }

bool TerminalFrontEnd::start(std::string& error) {
    State& s = *state_;
    std::setlocale(LC_ALL, "");
    s.utf8 = input_is_utf8();
    if (!s.open_output(error)) {
        return false;
    }
    if (!s.check_terminal(error)) {
        s.close_output();
        return false;
    }
    // the handlers go in before ncurses starts, so that it leaves them alone
    take_signals(s.output_fd, "", "");
    s.curses = newterm(nullptr, s.device != nullptr ? s.device : stdout, stdin);
    if (s.curses == nullptr) {
        release_signals();
        s.close_output();
        error = "cannot drive this terminal (TERM=" + term_name() + ")";
        return false;
    }
    s.started = true;
    set_input_modes();
    const int colours = tigetnum("colors");
    s.style.colours = colours > 0 && !no_colour() ? colours : 0;
    s.style.erase_with_colour = tigetflag("bce") > 0;
    s.style.hide_cursor = capability("civis");
    s.style.show_cursor = capability("cnorm");
    const std::string ss = capability("Ss");
    if (!ss.empty() || known_to_take_decscusr()) {
        s.style.underline_cursor = cursor_style(ss, decscusr_blinking_underline);
        s.style.block_cursor = cursor_style(ss, decscusr_blinking_block);
        const std::string se = capability("Se");
        s.cursor_reset =
            ss.empty() || ss.find(decscusr_final) != std::string::npos || se.empty() ? decscusr_default : se;
    } else {
        s.style.underline_cursor.clear();
        s.style.block_cursor.clear();
    }
    set_locale_glyphs(s.style, locale_is_utf8());
    s.alternate_screen = !capability("smcup").empty();
    s.extended = extended_keys();

    // what gives the terminal back on a signal or a suspension, and what
    // takes it again
    note_sequences(std::string(sgr_reset) + s.cursor_reset + s.style.show_cursor + capability("rmkx") +
                       capability("rmcup"),
                   capability("smcup") + capability("smkx"));
    refresh();  // enters the terminal's full-screen mode and clears it
    note_program_modes();
    return true;
}

void TerminalFrontEnd::show_notice(const std::string& text) {
    write_all(state_->output_fd, std::string(sgr_reset) + "\x1b[H" + text);
}

void TerminalFrontEnd::attach(vpc::Machine& machine) {
    // the glyphs of the machine's code page
    const host::CodePage* page = host::find_code_page(machine.options.code_page);
    set_locale_glyphs(state_->style, locale_is_utf8(), page != nullptr ? *page : host::code_page_437());
}

bool TerminalFrontEnd::wait_for_key(vpc::Machine& machine) { return state_->wait_for_key(machine); }

void TerminalFrontEnd::show_below(std::function<std::vector<std::string>(const vpc::Machine&)> rows) {
    state_->below = std::move(rows);
}

void TerminalFrontEnd::finish(const vpc::Machine* last_screen) {
    State& s = *state_;
    if (!s.started) {
        return;
    }
    s.started = false;
    write_all(s.output_fd, std::string(sgr_reset) + s.cursor_reset + s.style.show_cursor);
    endwin();
    delscreen(s.curses);  // before its output stream can be closed
    s.curses = nullptr;
    release_signals();
    if (last_screen != nullptr) {
        if (!s.alternate_screen) {
            // the screen is still there: go below it
            write_all(s.output_fd, "\x1b[" + std::to_string(s.rows) + ";1H\n");
        } else {
            // the terminal is back at its own screen: show what the program showed
            const std::string text = screen_lines(capture_screen(*last_screen), s.style);
            if (!text.empty()) {
                write_all(s.output_fd, text);
            }
        }
    }
    s.close_output();
}

bool keyboard_is_a_terminal() {
    if (isatty(STDIN_FILENO) == 0) {
        return false;
    }
    if (isatty(STDOUT_FILENO) != 0) {
        return true;
    }
    const int fd = ::open(terminal_device, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

void die_of_signal(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    _exit(128 + signal_number);
}

}  // namespace launcher

// The interactive front end: the PC's screen drawn in the user's terminal
// and the terminal's keys fed to the PC's keyboard.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/shared/key_chain.h"

namespace launcher {

// The front end stopped because of a signal (SIGINT, SIGTERM, SIGHUP)
// while the program waited for a key.
struct TerminalStopped {
    int signal_number;
};

class TerminalFrontEnd final : public KeySource {
public:
    TerminalFrontEnd();
    ~TerminalFrontEnd();
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    // Takes over the terminal: standard output's, else /dev/tty. False with
    // error set when it cannot (no terminal, an unknown one, or one that
    // cannot place its cursor).
    bool start(std::string& error);
    // Writes text at the terminal's top left until the first screen is
    // drawn over it (which starts by clearing the terminal): a notice
    // for a wait before the program's first screen.
    void show_notice(const std::string& text);
    // Shows machine's screen in the glyphs of its code page.
    void attach(vpc::Machine& machine);
    // Draws the screen, then waits for the keys typed.
    bool wait_for_key(vpc::Machine& machine) override;
    // The text of the terminal's rows below the PC's 25, when it has them:
    // rows(machine) is asked at each redraw (UTF-8 lines, cut to the width;
    // the PC's screen itself is drawn as before).
    void show_below(std::function<std::vector<std::string>(const vpc::Machine&)> rows);
    // Gives the terminal back as it was. With last_screen set, prints the
    // screen the program showed last, so that it stays readable.
    void finish(const vpc::Machine* last_screen);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// True when standard input is a terminal and there is a terminal to draw
// on: standard output, or the controlling terminal (/dev/tty) when
// standard output goes elsewhere.
bool keyboard_is_a_terminal();

// A signal that ended the run, once the terminal is restored: ends the
// process as that signal would.
[[noreturn]] void die_of_signal(int signal_number);

}  // namespace launcher

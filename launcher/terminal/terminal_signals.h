// What the interactive front end does on signals, and how it lends the
// terminal back for a while. SIGINT, SIGTERM, SIGHUP and SIGQUIT end the
// run with the terminal restored (in order at a key wait, at once
// elsewhere); every other signal that would end the process (SIGUSR1,
// SIGALRM, a fault, ...) gives the terminal back first, then ends it;
// SIGTSTP, and Ctrl-Z typed, suspend it: the terminal is given back as it
// was (modes, cursor shape, the user's own screen), the process stops, and
// when it is continued the terminal is taken again and a repaint is due.
#pragma once

#include <string>

namespace launcher {

// Holds the terminal output that undoes what the front end set (restore)
// and the output that sets it up again (enter), the descriptor they go to,
// and the terminal's modes before the front end and under it. Installs
// the handlers; call before curses starts, so that it leaves them alone.
void take_signals(int output_fd, const std::string& restore, const std::string& enter);
// Replaces the output that gives the terminal back and the one that takes
// it again, once the front end knows them (the modes and the handlers
// stay as take_signals found them).
void note_sequences(const std::string& restore, const std::string& enter);
// Records the modes the front end runs the terminal in.
void note_program_modes();
// Puts the previous handling back.
void release_signals();

// The signal that is to end the run, 0 while none.
int stop_signal();
// Marks whether the program waits for a key (a stop signal then ends the
// run in order instead of at once).
void set_waiting(bool waiting);

// Lends the terminal back and stops the process, as SIGTSTP does; returns
// once the process is continued and the terminal taken again.
void suspend();
// True once after the terminal came back from a suspension.
bool take_resumed();

// Writes all of data to fd, going on after interruptions.
void write_all(int fd, const std::string& data);

}  // namespace launcher

// The launcher's own exit statuses, one list for every room; the program's
// own are 0, 1 and 255. To add one: a name here, a line in --help
// (options_help.cpp) and in the manual page's EXIT STATUS.
#pragma once

namespace launcher::status {

constexpr int usage = 64;           // bad command line
constexpr int keys_ran_out = 65;    // headless: the program waited for a key after the last one
constexpr int bad_patterns = 65;    // the pattern file is none, truncated or damaged (a data error too)
constexpr int no_input = 66;        // a file or directory named on the command line is not usable
constexpr int machine_fault = 70;   // the virtual PC stopped, or could not be set up
constexpr int terminal_error = 71;  // the terminal could not be driven
constexpr int bad_exceptions = 67;  // an exception file holds a malformed line
constexpr int unavailable = 69;     // --web: cannot serve (no python3, the port in use); --dos: no DOSBox
constexpr int output_lost = 74;     // the screen, the trace or another output could not be written

}  // namespace launcher::status

// --print-keys: what each key typed in this terminal becomes.
#pragma once

namespace launcher {

// Shows each key as the terminal reports it and as the DOS bytes it
// becomes, until Ctrl-D; returns the exit status.
int print_keys();

}  // namespace launcher

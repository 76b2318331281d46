// Where the program's keys come from. When DOS console input finds the
// keyboard queue empty it asks the chain built here, the one place that
// sets vpc::Keyboard::wait_for_input: exactly one source fills the queue
// (the terminal, the keys of --keys, or a batch run's words), and at most
// one filter stands between it and the program (the interactive session's
// transcript), seeing every key before the program does. To add a source:
// derive from KeySource and connect it in launcher.cpp.
#pragma once

namespace vpc {
class Machine;
}

namespace launcher {

class KeySource {
public:
    // Adds keys to machine's keyboard queue (it may add none and still
    // return true); false when no more will come.
    virtual bool wait_for_key(vpc::Machine& machine) = 0;

protected:
    ~KeySource() = default;
};

class KeyFilter {
public:
    // As KeySource's, with source the keys come from; the filter may hold
    // keys back for a later call.
    virtual bool wait_for_key(vpc::Machine& machine, KeySource& source) = 0;

protected:
    ~KeyFilter() = default;
};

// Connects source, through filter when there is one, to machine's keyboard,
// which starts empty. Both must outlive the run.
void connect_keys(vpc::Machine& machine, KeySource& source, KeyFilter* filter = nullptr);

}  // namespace launcher

// The key chain: the keyboard's one hook, set to the source or to the
// filter in front of it.
#include "launcher/shared/key_chain.h"

#include "vpc/machine.h"

namespace launcher {

void connect_keys(vpc::Machine& machine, KeySource& source, KeyFilter* filter) {
    machine.keyboard.queue.clear();
    if (filter == nullptr) {
        machine.keyboard.wait_for_input = [&source](vpc::Machine& m) { return source.wait_for_key(m); };
        return;
    }
    machine.keyboard.wait_for_input = [&source, filter](vpc::Machine& m) {
        return filter->wait_for_key(m, source);
    };
}

}  // namespace launcher

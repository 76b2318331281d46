// Hyphenation module link: loads the module file as a DOS overlay into a
// block of its own and calls the module through the far entry at offset 0
// of that block.
//
// Interrupts: INT 21h AH=48h (allocate the module's 512 paragraphs) and
// INT 21h AX=4B03h (load an overlay: DS:DX the path, ES:BX the overlay
// parameter block). The module is entered by a far call with CX = function,
// ES:BX = the request and DS = the data segment; it may come back with any
// register changed, so nothing but AX is taken from its return.
#include "hyphen/hyphen.h"
#include "platform/pc.h"

namespace silbora {

namespace {

constexpr uint16_t module_entry_offset = contracts::module::entry_offset;

// The overlay parameter block in the layout DOS reads for AX=4B03h.
struct OverlayParameters {
    uint16_t load_segment;
    uint16_t relocation_factor;
};

static_assert(sizeof(OverlayParameters) == 4);

// The link's records; they lie in the data segment, where DOS reads the
// parameter block through ES:BX.
struct HyphenLink {
    OverlayParameters parameters;
    platform::FarAddress entry;
    bool loaded;
};

struct LinkState {
    HyphenLink* link;
    // where the last request lies in the data segment: the word loop hands
    // the same record for every word
    const HyphenRequest* request;
    platform::FarAddress request_address;
};

LinkState state{nullptr, nullptr, {0, 0}};

}  // namespace

uint16_t load_hyphen_module(const char* path) {
    // a fresh record for every load: a failed load leaves nothing callable
    state = LinkState{nullptr, nullptr, {0, 0}};
    state.link = static_cast<HyphenLink*>(platform::fixed_storage(sizeof(HyphenLink)));
    if (state.link == nullptr) {
        return platform::dos_error_insufficient_memory;
    }
    HyphenLink& link = *state.link;
    const uint16_t ds = platform::data_segment();

    platform::Registers regs{};
    regs.set_ah(platform::dos_function::allocate);
    regs.bx = hyphen_module_paragraphs;
    platform::interrupt(platform::dos_interrupt, regs);
    if (regs.carry()) {
        return regs.ax;
    }
    const uint16_t segment = regs.ax;
    link.parameters.load_segment = segment;
    link.parameters.relocation_factor = segment;
    link.entry = platform::FarAddress{module_entry_offset, segment};

    regs = platform::Registers{};
    regs.ax = platform::function_ax(platform::dos_function::exec, platform::dos_function::exec_load_overlay);
    regs.ds = ds;
    regs.dx = platform::data_offset(path);
    regs.es = ds;
    regs.bx = platform::data_offset(&link.parameters);
    platform::interrupt_segments(platform::dos_interrupt, regs);
    // DOS may come back with every register but AX and the carry changed
    if (regs.carry()) {
        return regs.ax;
    }
    link.loaded = true;
    return 0;
}

uint16_t hyphen_call(int16_t function, HyphenRequest& request) {
    if (state.link == nullptr || !state.link->loaded) {
        return 0;
    }
    if (state.request != &request) {
        state.request = &request;
        state.request_address =
            platform::FarAddress{platform::data_offset(&request), platform::data_segment()};
    }
    platform::Registers regs{};
    regs.cx = static_cast<uint16_t>(function);
    regs.bx = state.request_address.offset;
    regs.es = state.request_address.segment;
    regs.ds = state.request_address.segment;
    platform::far_call(state.link->entry, regs);
    // only AX is the module's answer; the rest of the image is whatever it left
    return regs.ax;
}

}  // namespace silbora

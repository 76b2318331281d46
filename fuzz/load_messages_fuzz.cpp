// Fuzz target for the message loader. Each input is one run on the one
// virtual PC, put back to its state after loading the program before each
// run, whose drive holds the input as SILBORA.MSG:
//   byte 0   the count, 1 + (byte % 40)
//   byte 1   top bit set: a small heap of 1200 + 8 * (low 7 bits) bytes,
//            so that the loader runs out of memory at every stage
//   the rest the file's content
// Beyond the sanitizers' checks it stops on: a result other than a group
// or -1 to -3, a file left open, a failed load that keeps heap memory, a
// loaded text that is not a terminated text of at most 127 bytes in the
// program's data segment, or a wrong fallback line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "messages/messages.h"
#include "platform/core.h"
#include "support.h"
#include "vpc/dos_names.h"
#include "vpc/machine.h"
#include "vpc/snapshot.h"

namespace {

using namespace silbora;

constexpr std::size_t header_bytes = 2;
constexpr int most_count = 40;
constexpr uint8_t small_heap_flag = 0x80;
constexpr uint16_t small_heap_base = 1200;
constexpr uint16_t small_heap_step = 8;
constexpr std::size_t longest_text = 127;

using fuzz::fail;

std::size_t largest_block() {
    std::size_t low = 0;
    std::size_t high = 0x10000;
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        void* block = platform::heap_allocate(mid);
        if (block != nullptr) {
            platform::heap_release(block);
            low = mid;
        } else {
            high = mid;
        }
    }
    return low;
}

void check_texts(int16_t group, int16_t count) {
    for (int16_t k = 0; k < count; ++k) {
        const char* text = get_message(group, k);
        if (text == nullptr || std::strlen(text) > longest_text) {
            fail("a loaded text is too long");
        }
        platform::data_offset(text);  // faults when outside the data segment
    }
    const std::string expected = "UNDEFINED MESSAGE, group = " + std::to_string(group) +
                                 "   message = " + std::to_string(count) + "\n";
    if (expected != get_message(group, count)) {
        fail("wrong fallback line");
    }
}

// The one machine and its state before any run.
struct Bench {
    vpc::Machine machine;
    std::unique_ptr<vpc::MachineSnapshot> fresh;
};

Bench& bench() {
    static Bench* b = [] {
        auto* made = new Bench;
        std::string error;
        if (!vpc::mount_drive(made->machine, fuzz::scratch_folder().string(), error) ||
            !vpc::load_program(made->machine, {})) {
            fail("the machine does not start");
        }
        made->fresh = std::make_unique<vpc::MachineSnapshot>(made->machine);
        return made;
    }();
    return *b;
}

void run_one(const uint8_t* data, std::size_t size) {
    const auto count = static_cast<int16_t>(1 + data[0] % most_count);
    const bool small_heap = (data[1] & small_heap_flag) != 0;
    fuzz::write_file(
        fuzz::scratch_folder() / "SILBORA.MSG",
        std::string_view(reinterpret_cast<const char*>(data + header_bytes), size - header_bytes));

    vpc::Machine& machine = bench().machine;
    bench().fresh->restore(machine);
    if (small_heap) {
        machine.program.arena_end = static_cast<uint16_t>(machine.program.arena_start + small_heap_base +
                                                          small_heap_step * (data[1] & 0x7F));
    }
    vpc::bind_machine(&machine);
    platform::runtime_start();
    reset_message_catalog();

    const std::size_t free_before = largest_block();
    const int16_t group = load_messages("silbora.msg", count);
    if (!machine.dos_files.handles.empty()) {
        fail("the message file was left open");
    }
    if (group == 0) {
        check_texts(group, count);
    } else if (group == -1 || group == -3 || (group == -2 && small_heap)) {
        if (largest_block() != free_before) {
            fail("a failed load kept heap memory");
        }
        check_texts(-1, 0);
    } else {
        fail("unexpected result");
    }
    vpc::bind_machine(nullptr);
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::scratch_folder();  // the drive, where each input is written as SILBORA.MSG
    return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer's entry
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < header_bytes) {
        return 0;
    }
    fuzz::on_machine([&] { run_one(data, size); });
    return 0;
}

// Fuzz target for the message loader. Each input is one run on a fresh
// virtual PC whose drive holds the input as SILBORA.MSG:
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "messages/messages.h"
#include "platform/core.h"
#include "vpc/dos_names.h"
#include "vpc/machine.h"

namespace {

using namespace silbora;

constexpr std::size_t header_bytes = 2;
constexpr int most_count = 40;
constexpr uint8_t small_heap_flag = 0x80;
constexpr uint16_t small_heap_base = 1200;
constexpr uint16_t small_heap_step = 8;
constexpr std::size_t longest_text = 127;

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "load_messages_fuzz: %s\n", why);
    std::abort();
}

const std::string& drive() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "silbora-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            fail("no temporary directory");
        }
        return pattern;
    }();
    return path;
}

void remove_drive() {
    std::error_code ec;
    std::filesystem::remove_all(drive(), ec);
}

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

void run_one(const uint8_t* data, std::size_t size) {
    const auto count = static_cast<int16_t>(1 + data[0] % most_count);
    vpc::MachineOptions options;
    const bool small_heap = (data[1] & small_heap_flag) != 0;
    if (small_heap) {
        options.arena_bytes = static_cast<uint16_t>(small_heap_base + small_heap_step * (data[1] & 0x7F));
    }
    {
        std::ofstream file(drive() + "/SILBORA.MSG", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + header_bytes),
                   static_cast<std::streamsize>(size - header_bytes));
    }

    vpc::Machine machine(options);
    std::string error;
    if (!vpc::mount_drive(machine, drive(), error) || !vpc::load_program(machine, {})) {
        fail("the machine does not start");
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    drive();
    std::atexit(remove_drive);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < header_bytes) {
        return 0;
    }
    try {
        run_one(data, size);
    } catch (const vpc::MachineFault& fault) {
        fail(fault.what());
    }
    return 0;
}

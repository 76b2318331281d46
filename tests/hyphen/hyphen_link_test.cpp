// The hyphenation module link on the virtual PC: the load through DOS, the
// gate against a module that wrecks every register and returns on a stack
// of its own, the load failures and what the program does about them, and
// the request as the module sees it during a whole run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "components/native_ids.h"
#include "contracts/module.h"
#include "driver/driver.h"
#include "platform/platform.h"
#include "support/program_run_support.h"
#include "support/test_resident_support.h"
#include "vpc/machine.h"

namespace {

using namespace silbora;

using platform::FarAddress;
using platform::Registers;
using test_support::ResidentLimits;

using contracts::module::module_paragraphs;
using contracts::module::module_path;
constexpr uint8_t key_enter = 13;
constexpr uint8_t key_escape = 27;
constexpr uint16_t return_thunk_segment = 0xF000;
constexpr uint16_t return_thunk_offset = 0x0000;

// What the test module saw at its entry.
struct ModuleEntry {
    Registers regs;
    FarAddress entered_at;
    FarAddress return_address;
    uint16_t word_length;
    FarAddress word_address;
    FarAddress result_address;
    std::string word;  // word_length bytes at word_address
};

// The module answers AX = 0x5A00 + function and leaves every other register
// and the stack somewhere else.
constexpr uint16_t answer_base = 0x5A00;

struct ModuleRecord {
    std::vector<ModuleEntry> entries;
    uint16_t own_stack_segment = 0;
    std::string result;  // written to result_address by function 0 when not empty
};

void install_test_module(vpc::Machine& m, ModuleRecord& record) {
    uint16_t largest = 0;
    record.own_stack_segment = m.dos_memory.allocate(0x10, largest);
    m.register_native_at(components::hyphen_module_routine, [&record](vpc::Machine& machine, Registers& regs,
                                                                      FarAddress entered_at) {
        ModuleEntry e{regs, entered_at, {}, 0, {}, {}, {}};
        e.return_address = FarAddress{machine.memory.read16(regs.ss, regs.sp),
                                      machine.memory.read16(regs.ss, static_cast<uint16_t>(regs.sp + 2))};
        const auto word = [&](uint16_t at) {
            return machine.memory.read16(regs.es, static_cast<uint16_t>(regs.bx + at));
        };
        namespace exchange = contracts::module;
        e.word_length = word(exchange::request_word_length);
        e.word_address =
            FarAddress{word(exchange::request_word_offset), word(exchange::request_word_segment)};
        e.result_address =
            FarAddress{word(exchange::request_result_offset), word(exchange::request_result_segment)};
        for (uint16_t i = 0; i < e.word_length && i < exchange::buffer_size; ++i) {
            e.word.push_back(static_cast<char>(machine.memory.read8(
                e.word_address.segment, static_cast<uint16_t>(e.word_address.offset + i))));
        }
        const uint16_t function = regs.cx;
        if (function == exchange::function_hyphenate && !record.result.empty()) {
            machine.memory.write_block(e.result_address.segment, e.result_address.offset,
                                       reinterpret_cast<const uint8_t*>(record.result.c_str()),
                                       record.result.size() + 1);
        }
        record.entries.push_back(e);
        regs = Registers{};
        regs.ax = static_cast<uint16_t>(answer_base + function);
        regs.bx = 0x1111;
        regs.cx = 0x2222;
        regs.dx = 0x3333;
        regs.si = 0x4444;
        regs.di = 0x5555;
        regs.bp = 0x6666;
        regs.ds = 0x7777;
        regs.es = 0x8888;
        regs.flags = 0xFFFF;
        // a stack of its own, with the far return address copied on top
        regs.ss = record.own_stack_segment;
        regs.sp = 0x80;
        machine.memory.write16(regs.ss, regs.sp, e.return_address.offset);
        machine.memory.write16(regs.ss, static_cast<uint16_t>(regs.sp + 2), e.return_address.segment);
    });
}

enum class Module { present, file_missing, folder_missing };

// A drive in a temporary directory: the message file and, as asked, the
// module's folder and image.
class Drive {
public:
    explicit Drive(Module module) {
        root_ = std::filesystem::temp_directory_path() /
                ("silbora-hyphen-" + std::to_string(::getpid()) + "-" + std::to_string(drives_made++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        std::filesystem::copy_file(SILBORA_TEST_DATA "/silbora.msg", root_ / "silbora.msg");
        if (module != Module::folder_missing) {
            std::filesystem::create_directories(root_ / "QUILMAR");
        }
        if (module == Module::present) {
            std::filesystem::copy_file(SILBORA_DATA "/drive/QUILMAR/USDICT.DH1",
                                       root_ / "QUILMAR" / "USDICT.DH1");
        }
    }
    ~Drive() { std::filesystem::remove_all(root_); }
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;
    std::string path() const { return root_.string(); }

private:
    std::filesystem::path root_;
    static inline int drives_made = 0;
};

void mount(vpc::Machine& m, const Drive& drive) {
    m.dos_files.drive_root = drive.path();
    m.dos_files.current_directory = "\\";
}

// Takes every paragraph DOS has left.
void take_all_memory(vpc::Machine& m) {
    uint16_t largest = 0;
    while (m.dos_memory.allocate(0xFFFF, largest) == 0 && largest != 0) {
        ASSERT_NE(m.dos_memory.allocate(largest, largest), 0);
    }
}

// ---- the gate, driven by a program of the test's own

struct GateProbe {
    uint16_t load_result = 0xFFFF;
    uint16_t answers[3] = {};
    uint16_t request_offset = 0;
    bool request_intact = false;
    bool locals_intact = false;
};

GateProbe probe;

int gate_program() {
    probe = GateProbe{};
    char* path = static_cast<char*>(platform::fixed_storage(32));
    platform::copy_string(path, module_path, 32);
    auto* request = static_cast<HyphenRequest*>(platform::fixed_storage(sizeof(HyphenRequest)));
    request->word_length = 7;
    request->word_address = FarAddress{0x1234, platform::data_segment()};
    request->result_address = FarAddress{0x5678, platform::data_segment()};
    probe.request_offset = platform::data_offset(request);
    const uint16_t locals[4] = {0xA1A1, 0xB2B2, 0xC3C3, 0xD4D4};
    probe.load_result = load_hyphen_module(path);
    probe.answers[0] = hyphen_call(hyphen_function_start, *request);
    probe.answers[1] = hyphen_call(hyphen_function_hyphenate, *request);
    probe.answers[2] = hyphen_call(hyphen_function_finish, *request);
    probe.request_intact = request->word_length == 7 && request->word_address.offset == 0x1234 &&
                           request->result_address.offset == 0x5678;
    probe.locals_intact = locals[0] == 0xA1A1 && locals[3] == 0xD4D4;
    // DOS still works for the program after the module's calls
    platform::print("done");
    return 0;
}

TEST(HyphenLink, GateGivesBackOnlyAxWhateverTheModuleDid) {
    vpc::Machine m;
    Drive drive(Module::present);
    mount(m, drive);
    ModuleRecord record;
    install_test_module(m, record);
    ASSERT_TRUE(vpc::load_program(m, {}));
    const vpc::RunResult result = vpc::run_program(m, gate_program);
    EXPECT_EQ(result.exit_code, 0);

    EXPECT_EQ(probe.load_result, 0);
    EXPECT_EQ(probe.answers[0], answer_base + hyphen_function_start);
    EXPECT_EQ(probe.answers[1], answer_base + hyphen_function_hyphenate);
    EXPECT_EQ(probe.answers[2], answer_base + hyphen_function_finish);
    EXPECT_TRUE(probe.request_intact);
    EXPECT_TRUE(probe.locals_intact);

    const uint16_t ds = m.program.psp_segment;
    ASSERT_EQ(record.entries.size(), 3u);
    const uint16_t functions[] = {1, 0, 4};
    for (std::size_t i = 0; i < record.entries.size(); ++i) {
        const ModuleEntry& e = record.entries[i];
        EXPECT_EQ(e.regs.cx, functions[i]);
        EXPECT_EQ(e.regs.es, ds);
        EXPECT_EQ(e.regs.ds, ds);
        EXPECT_EQ(e.regs.bx, probe.request_offset);
        EXPECT_EQ(e.word_length, 7);
        // the program's own stack with the far return address on top
        EXPECT_EQ(e.regs.ss, ds);
        EXPECT_EQ(e.return_address.segment, return_thunk_segment);
        EXPECT_EQ(e.return_address.offset, return_thunk_offset);
        // offset 0 of the block DOS gave for the module
        EXPECT_EQ(e.entered_at.offset, 0);
        const auto block = m.dos_memory.blocks.find(e.entered_at.segment);
        ASSERT_NE(block, m.dos_memory.blocks.end());
        EXPECT_EQ(block->second, module_paragraphs);
    }
}

struct LoadFailure {
    const char* name;
    Module module;
    bool memory_short;
    uint16_t code;
};

const std::vector<LoadFailure> load_failures = {
    {"no module file", Module::file_missing, false, platform::dos_error_file_not_found},
    {"no module folder", Module::folder_missing, false, platform::dos_error_path_not_found},
    {"memory short", Module::present, true, platform::dos_error_insufficient_memory},
};

TEST(HyphenLink, FailedLoadGivesDosCodeAndNothingIsCalled) {
    for (const LoadFailure& c : load_failures) {
        vpc::Machine m;
        Drive drive(c.module);
        mount(m, drive);
        ModuleRecord record;
        install_test_module(m, record);
        ASSERT_TRUE(vpc::load_program(m, {}));
        if (c.memory_short) {
            take_all_memory(m);
        }
        vpc::run_program(m, gate_program);
        EXPECT_EQ(probe.load_result, c.code) << c.name;
        for (uint16_t answer : probe.answers) {
            EXPECT_EQ(answer, 0) << c.name;
        }
        EXPECT_TRUE(record.entries.empty()) << c.name;
    }
}

// ---- whole runs of the program

struct WholeRun {
    vpc::RunResult result{};
    std::vector<std::string> rows;
    ModuleRecord module;
    std::shared_ptr<test_support::TestResident> resident;
    uint16_t data_segment = 0;
};

using test_support::row_text;

void run_program_main(WholeRun& run, Module module, bool memory_short, const std::string& keys) {
    vpc::Machine m;
    Drive drive(module);
    mount(m, drive);
    install_test_module(m, run.module);
    run.resident = test_support::start_test_resident(m, ResidentLimits{3, 2, 3});
    ASSERT_TRUE(vpc::load_program(m, {}));
    if (memory_short) {
        take_all_memory(m);
    }
    m.keyboard.queue.assign(keys.begin(), keys.end());
    run.result = test_support::run_to_end(m, program_main);
    run.rows = test_support::screen_rows(m);
    run.data_segment = m.program.psp_segment;
}

TEST(HyphenLink, StartUpEndsWithAnErrorLineWhenTheModuleDoesNotLoad) {
    for (const LoadFailure& c : load_failures) {
        WholeRun run;
        run_program_main(run, c.module, c.memory_short, "");
        EXPECT_EQ(run.result.exit_code, 1) << c.name;
        EXPECT_EQ(run.rows[row_end], "**ERROR " + std::to_string(c.code) + " LOADING HYPHENATION MODULE")
            << c.name;
        EXPECT_TRUE(run.module.entries.empty()) << c.name;
        // the resident got its own limits back, not the working values
        EXPECT_EQ(run.resident->holds.min_before_hyphen, 2) << c.name;
        EXPECT_EQ(run.resident->holds.min_after_hyphen, 3) << c.name;
    }
}

TEST(HyphenLink, ModuleSeesTheRequestAsTheRunFillsIt) {
    WholeRun run;
    // a word, then one too short for the resident's minimum of 3, then Esc
    const std::string keys =
        std::string("hello") + char(key_enter) + "ab" + char(key_enter) + char(key_escape);
    run_program_main(run, Module::present, false, keys);
    EXPECT_EQ(run.result.exit_code, 0);
    struct Expected {
        uint16_t function;
        uint16_t word_length;
    };
    // the refused word leaves its count for function 4
    const std::vector<Expected> expected = {{1, 0}, {3, 0}, {0, 5}, {4, 2}};
    ASSERT_EQ(run.module.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ModuleEntry& e = run.module.entries[i];
        EXPECT_EQ(e.regs.cx, expected[i].function) << i;
        EXPECT_EQ(e.word_length, expected[i].word_length) << i;
        // the same two buffers of the data segment on every call
        EXPECT_EQ(e.word_address.segment, run.data_segment) << i;
        EXPECT_EQ(e.word_address.offset, run.module.entries[0].word_address.offset) << i;
        EXPECT_EQ(e.result_address.segment, run.data_segment) << i;
        EXPECT_EQ(e.result_address.offset, run.module.entries[0].result_address.offset) << i;
    }
    // the word buffer is the one the user typed into
    EXPECT_EQ(run.module.entries[2].word, "hello");

    // and the result buffer the one the loop shows (the mark falls within
    // the resident's last three characters)
    WholeRun shown;
    shown.module.result = "HEL\x16LO";
    run_program_main(shown, Module::present, false,
                     std::string("hello") + char(key_enter) + char(key_escape));
    EXPECT_EQ(shown.rows[row_word], std::string(column_word, ' ') + "hello     HEL~LO");
}

}  // namespace

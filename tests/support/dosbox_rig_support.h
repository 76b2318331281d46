// The rig for running SILBORA.COM with the real resident dictionary and
// hyphenation module in DOSBox, headless: each run gets a C: drive of its
// own with the DOS package, a key file fed through redirected standard
// input and a batch that starts the resident, runs the program, keeps its
// exit code and has SCRDUMP write the screen. The expected screens are the
// host's end-to-end ones, so that both machines are held to one standard.
// The same cases run on DOSBox-X too (dos_machine_support.h; ctest lists them as
// dosbox_x.*).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "contracts/module.h"
#include "host/codepage.h"
#include "support/dos_machine_support.h"

namespace dosbox_rig {

namespace fs = std::filesystem;

constexpr char key_enter = 13;
constexpr char key_escape = 27;
constexpr char key_ctrl_c = 3;
constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_no_resident = 255;
constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr int dosbox_timeout_seconds = 60;
constexpr std::uintmax_t module_block = contracts::module::module_bytes;

inline const fs::path package = SILBORA_DOS_PACKAGE;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline const dos_machine::Machine machine = dos_machine::chosen();

inline bool have_package() {
    return fs::exists(package / "SILBORA.COM") && fs::exists(package / "SCRDUMP.COM");
}

#define SKIP_WITHOUT_DOSBOX()                                                      \
    do {                                                                           \
        if (const std::string why = dos_machine::missing(machine); !why.empty()) { \
            GTEST_SKIP() << why;                                                   \
        }                                                                          \
        if (!have_package()) {                                                     \
            GTEST_SKIP() << "the DOS package was not built (" << package << ")";   \
        }                                                                          \
    } while (false)

struct Scratch {
    fs::path dir;
    Scratch() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(testing::TempDir()) /
              ("silbora-dosbox-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

struct DosRun {
    std::string keys;
    bool resident = true;
    std::string resident_settings;  // RESIDENT's command line
    std::string message_dir;        // "" the root, "-" no message file
    std::vector<std::string> set;   // SET lines before the program
    bool module = true;
    fs::path module_image;                     // in place of the package's module when set
    std::optional<std::string> patterns;       // in place of the prepared patterns when set ("" none)
    int runs = 1;                              // the program run this many times in a row
    std::vector<std::string> before;           // commands after RESIDENT, before the program
    std::vector<std::string> after;            // commands after the screen dump
    std::vector<std::string> outputs;          // files the commands write, read back
    std::string exceptions;                    // QUILMAR\USDICT.EXC when not empty
    std::vector<std::string> languages;        // more prepared patterns from the package's QUILMAR
    bool xms = true;                           // the machine has extended memory (XMS)
    std::map<std::string, std::string> files;  // more files on drive C:, by name
};

struct Result {
    int status = -1;
    std::string screen;                        // as the host's screen files give it
    std::map<std::string, std::string> files;  // the run's outputs, by name
};

// The dump as text: rows without trailing blanks, then the cursor.
inline std::string screen_text(const std::string& dump) {
    if (dump.size() != screen_rows * screen_columns + 2) {
        return "no screen dump (" + std::to_string(dump.size()) + " bytes)";
    }
    std::string text;
    for (int row = 0; row < screen_rows; ++row) {
        std::string line = dump.substr(static_cast<std::size_t>(row) * screen_columns, screen_columns);
        for (char& c : line) {
            if (c == '\0') {
                c = ' ';
            }
        }
        line.erase(line.find_last_not_of(' ') + 1);
        text += host::code_page_to_utf8(line, host::code_page_437()) + "\n";
    }
    text += "cursor " + std::to_string(static_cast<unsigned char>(dump[dump.size() - 2])) + " " +
            std::to_string(static_cast<unsigned char>(dump[dump.size() - 1])) + "\n";
    return text;
}

inline void boot_dosbox(const Scratch& scratch, const fs::path& drive, const std::string& batch,
                        const std::string& results = "RC.TXT SCREEN.BIN", bool xms = true);

inline Result run_in_dosbox(const Scratch& scratch, const DosRun& run) {
    const fs::path drive = scratch.dir / "c";
    fs::create_directories(drive / "QUILMAR");
    for (const char* file : {"SILBORA.COM", "RESIDENT.COM", "SCRDUMP.COM"}) {
        fs::copy_file(package / file, drive / file);
    }
    if (!run.patterns) {
        fs::copy_file(package / "QUILMAR/USDICT.PAT", drive / "QUILMAR/USDICT.PAT");
    } else if (!run.patterns->empty()) {
        write_file(drive / "QUILMAR/USDICT.PAT", *run.patterns);
    }
    if (run.module) {
        fs::copy_file(run.module_image.empty() ? package / "QUILMAR/USDICT.DH1" : run.module_image,
                      drive / "QUILMAR/USDICT.DH1");
        fs::copy_file(package / "QUILMAR/USDICT.DH2", drive / "QUILMAR/USDICT.DH2");
    }
    if (!run.exceptions.empty()) {
        write_file(drive / "QUILMAR/USDICT.EXC", run.exceptions);
    }
    for (const std::string& name : run.languages) {
        fs::copy_file(package / "QUILMAR" / name, drive / "QUILMAR" / name);
    }
    if (run.message_dir != "-") {
        fs::create_directories(drive / run.message_dir);
        fs::copy_file(package / "SILBORA.MSG", drive / run.message_dir / "SILBORA.MSG");
    }
    write_file(drive / "KEYS.BIN", run.keys);
    for (const auto& [name, bytes] : run.files) {
        write_file(drive / name, bytes);
    }
    for (const char* tool : {"EATMEM.COM", "RESPROBE.COM", "FOREIGN.COM", "DIRTYMEM.COM", "CLOCK.COM"}) {
        fs::copy_file(package.parent_path() / "testing" / tool, drive / tool);
    }
    write_file(drive / "CLEAR.COM", dos_machine::clear_program());

    std::string batch = "@ECHO OFF\r\n";
    if (run.resident) {
        batch += "RESIDENT " + run.resident_settings + " > NUL\r\n";
    }
    for (const std::string& line : run.set) {
        batch += "SET " + line + "\r\n";
    }
    for (const std::string& line : run.before) {
        batch += line + "\r\n";
    }
    for (int i = 0; i < run.runs; ++i) {
        batch += "CLEAR\r\nSILBORA < KEYS.BIN\r\n";
    }
    // the highest level first: IF ERRORLEVEL n holds for every code >= n
    for (int code : {255, 1}) {
        batch += "IF ERRORLEVEL " + std::to_string(code) + " GOTO RC" + std::to_string(code) + "\r\n";
    }
    batch += "ECHO 0> RC.TXT\r\nGOTO DUMP\r\n";
    batch += ":RC255\r\nECHO 255> RC.TXT\r\nGOTO DUMP\r\n";
    batch += ":RC1\r\nECHO 1> RC.TXT\r\n";
    batch += ":DUMP\r\nSCRDUMP SCREEN.BIN\r\n";
    for (const std::string& line : run.after) {
        batch += line + "\r\n";
    }
    std::string results = "RC.TXT SCREEN.BIN";
    for (const std::string& name : run.outputs) {
        results += " " + name;
    }
    boot_dosbox(scratch, drive, batch, results, run.xms);
    Result r;
    const std::string code = read_file(drive / "RC.TXT");
    r.status = code.empty() ? -1 : std::atoi(code.c_str());
    r.screen = screen_text(read_file(drive / "SCREEN.BIN"));
    for (const std::string& name : run.outputs) {
        r.files[name] = read_file(drive / name);
    }
    return r;
}

// Runs batch as RUN.BAT on drive in the chosen DOS machine, headless, until
// it ends.
// results: the files the test reads back (DOSBox-X copies only these out).
inline void boot_dosbox(const Scratch& scratch, const fs::path& drive, const std::string& batch,
                        const std::string& results, bool xms) {
    write_file(drive / "RUN.BAT", batch);
    const fs::path config = scratch.dir / "dosbox.conf";
    write_file(config,
               "[sdl]\nfullscreen=false\noutput=surface\n"
               "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
               "[cpu]\ncore=normal\ncputype=auto\ncycles=fixed 100000\n"
               "[dos]\nxms=" +
                   std::string(xms ? "true" : "false") +
                   "\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                   "[autoexec]\nmount c \"" +
                   drive.string() + "\"\nc:\nCALL RUN.BAT\nexit\n");
    std::string command = "cd '" + scratch.dir.string() + "' && HOME='" + scratch.dir.string() +
                          "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " +
                          std::to_string(dosbox_timeout_seconds) + " dosbox -conf '" + config.string() +
                          "' >dosbox.log 2>&1";
    if (machine == dos_machine::Machine::dosbox_x) {
        command = dos_machine::dosbox_x_command(config, drive, dosbox_timeout_seconds,
                                                scratch.dir / "dosbox.log", results);
    }
    const int raw = std::system(command.c_str());
    EXPECT_EQ(raw, 0) << dos_machine::name(machine)
                      << " failed or timed out: " << read_file(scratch.dir / "dosbox.log");
}

inline void expect_host_screen(const std::string& name, const std::string& screen) {
    const fs::path expected = fs::path(SILBORA_E2E_DATA) / (name + ".screen");
    ASSERT_TRUE(fs::exists(expected)) << expected;
    EXPECT_EQ(screen, read_file(expected)) << "expected the host's screen " << expected;
}

inline std::string enter(const std::string& word) { return word + key_enter; }

inline std::vector<std::string> rows(const std::string& screen) {
    std::vector<std::string> lines;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace dosbox_rig

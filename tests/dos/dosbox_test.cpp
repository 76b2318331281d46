// SILBORA.COM with the real resident dictionary and hyphenation module,
// run in DOSBox, headless: each run gets a C: drive of its own with the DOS
// package, a key file fed through redirected standard input and a batch
// that starts the resident, runs the program, keeps its exit code and has
// SCRDUMP write the screen. The expected screens are the host's end-to-end
// ones, so that both machines are held to one standard. The same cases run
// on DOSBox-X too (dos_machine.h; ctest lists them as dosbox_x.*).
//
// Ctrl-C too: DOS raises interrupt 23h for a Ctrl-C byte that the key read
// (INT 21h 08h) takes from the redirected input, so the program's break
// routine is tested here as on the virtual PC.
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
#include "contracts/settings_cases.h"
#include "dos/dos_machine.h"
#include "host/codepage.h"
#include "module/liang.h"

namespace {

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

const fs::path package = SILBORA_DOS_PACKAGE;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

const dos_machine::Machine machine = dos_machine::chosen();

bool have_package() { return fs::exists(package / "SILBORA.COM") && fs::exists(package / "SCRDUMP.COM"); }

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
    fs::path module_image;                // in place of the package's module when set
    std::optional<std::string> patterns;  // in place of the prepared patterns when set ("" none)
    int runs = 1;                         // the program run this many times in a row
    std::vector<std::string> before;      // commands after RESIDENT, before the program
    std::vector<std::string> after;       // commands after the screen dump
    std::vector<std::string> outputs;     // files the commands write, read back
    std::string exceptions;               // QUILMAR\USDICT.EXC when not empty
    std::vector<std::string> languages;   // more prepared patterns from the package's QUILMAR
};

struct Result {
    int status = -1;
    std::string screen;                        // as the host's screen files give it
    std::map<std::string, std::string> files;  // the run's outputs, by name
};

// The dump as text: rows without trailing blanks, then the cursor.
std::string screen_text(const std::string& dump) {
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

void boot_dosbox(const Scratch& scratch, const fs::path& drive, const std::string& batch,
                 const std::string& results = "RC.TXT SCREEN.BIN");

Result run_in_dosbox(const Scratch& scratch, const DosRun& run) {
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
    for (const char* tool : {"EATMEM.COM", "RESPROBE.COM"}) {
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
    boot_dosbox(scratch, drive, batch, results);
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
void boot_dosbox(const Scratch& scratch, const fs::path& drive, const std::string& batch,
                 const std::string& results) {
    write_file(drive / "RUN.BAT", batch);
    const fs::path config = scratch.dir / "dosbox.conf";
    write_file(config,
               "[sdl]\nfullscreen=false\noutput=surface\n"
               "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
               "[cpu]\ncore=normal\ncputype=auto\ncycles=fixed 100000\n"
               "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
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

void expect_host_screen(const std::string& name, const std::string& screen) {
    const fs::path expected = fs::path(SILBORA_E2E_DATA) / (name + ".screen");
    ASSERT_TRUE(fs::exists(expected)) << expected;
    EXPECT_EQ(screen, read_file(expected)) << "expected the host's screen " << expected;
}

std::string enter(const std::string& word) { return word + key_enter; }

TEST(DosPackage, ModuleIsAFlatImageThatFitsItsBlock) {
    if (!have_package()) {
        GTEST_SKIP() << "the DOS package was not built";
    }
    const std::string image = read_file(package / "QUILMAR/USDICT.DH1");
    ASSERT_GE(image.size(), 2u);
    EXPECT_LE(image.size(), module_block);
    EXPECT_NE(image.substr(0, 2), "MZ");
    // SILBORA.COM is one segment: code and data below 64 KiB with the PSP
    EXPECT_LT(fs::file_size(package / "SILBORA.COM"), 0x10000u - 0x100u);
}

TEST(DosBox, SessionWithSeveralWords) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = enter("hyphenation") + enter("table") + enter("Example") + enter("computer") + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("session", r.screen);
}

// The module's exception file: a malformed line is skipped, the lines
// after it still count, for a whole word and for a part of one.
TEST(DosBox, ExceptionsBesideTheModuleSkipAMalformedLine) {
    SKIP_WITHOUT_DOSBOX();
    struct Case {
        std::string word;
        std::string shown;
    };
    const Case cases[] = {{"well-known", "well-kno~wn"}, {"Table", "Ta-ble"}, {"project", "projec~t"}};
    for (const Case& c : cases) {
        Scratch scratch;
        DosRun run;
        run.resident_settings = "characters=A-Za-z\\-";
        run.exceptions = "ta--ble\r\n-pro-ject\r\nkno-wn\r\nta-ble\r\n";
        run.keys = enter(c.word) + key_escape;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_NE(r.screen.find(c.word + "     " + c.shown + "\n"), std::string::npos) << r.screen;
    }
}

// RESIDENT names another language's prepared patterns (its function 4) and
// the module loads them in place of its own; when the file named is gone
// by then the module has no patterns.
TEST(DosBox, ModuleLoadsThePatternsTheResidentNames) {
    SKIP_WITHOUT_DOSBOX();
    struct Case {
        std::string settings;
        std::vector<std::string> before;
        std::string shown;
    };
    const Case cases[] = {
        {"", {}, "ziekenhuis     zieken-huis"},
        {"patterns=\\QUILMAR\\NL.PAT", {}, "ziekenhuis     zie-ken-huis"},
        {"patterns=\\QUILMAR\\NL.PAT", {"DEL QUILMAR\\NL.PAT"}, "ziekenhuis     No hyphenation found."},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        DosRun run;
        run.resident_settings = c.settings;
        run.before = c.before;
        run.languages = {"NL.PAT"};
        run.keys = enter("ziekenhuis") + key_escape;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_NE(r.screen.find(c.shown + "\n"), std::string::npos) << c.settings << "\n" << r.screen;
    }
}

// German's patterns come in two levels and do not fit conventional
// memory: the module's helper keeps them in extended memory.
TEST(DosBox, GermanCompoundsFromExtendedMemory) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.resident_settings = "patterns=\\QUILMAR\\DE.PAT";
    run.languages = {"DE.PAT"};
    // the screen shows the last word: a compound of three parts
    run.keys = enter("Kindergarten") + enter("Donaudampfschiff") + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    EXPECT_NE(r.screen.find("Dictionary: German hyphenation dictionary (hyph_de_DE)\n"), std::string::npos)
        << r.screen;
    EXPECT_NE(r.screen.find("Donaudampfschiff     Do-nau-dampf-schiff\n"), std::string::npos) << r.screen;
}

// RESIDENT patterns= takes the language of the prepared file for every
// field its command line does not give, and says which it serves (and that
// DOS's active code page is not the patterns'); a file that is missing or
// damaged is refused and nothing is loaded.
TEST(DosBox, ResidentFollowsTheLanguageOfThePatternsItNames) {
    SKIP_WITHOUT_DOSBOX();
    const std::string swedish = read_file(package / "QUILMAR/SV.PAT");
    std::string damaged = swedish;
    damaged[swedish.size() - 3] = static_cast<char>(damaged[swedish.size() - 3] ^ 0x01);  // the record
    struct Case {
        std::string settings;
        int status;
        std::string said;  // by RESIDENT
        std::vector<std::string> shown;
    };
    const std::string sv = "patterns=\\QUILMAR\\SV.PAT";
    const std::string mine = "min_after_hyphen=3 characters=a-z " + sv + " description=Svenska";
    const Case cases[] = {
        // the hyphen is a Swedish word character, and the limits mark the points
        {sv,
         exit_ok,
         "Resident dictionary installed.\r\nLanguage: Swedish hyphenation dictionary (hyph_sv_SE)\r\n"
         "Letters before a hyphen: 1, after a hyphen: 2.\r\n"
         "RESIDENT: these patterns are for code page 850, DOS has 437 active\r\n",
         {"Dictionary: Swedish hyphenation dictionary (hyph_sv_SE)\n",
          "Letters before a hyphen: 1    Letters after a hyphen: 2\n", "sjuk-bilarna     sjuk-bi-lar-na\n"}},
        {mine,
         exit_ok,
         "Language: Svenska\r\nLetters before a hyphen: 1, after a hyphen: 3.\r\n",
         {"Dictionary: Svenska\n", "Letters before a hyphen: 1    Letters after a hyphen: 3\n",
          "sjukbilarna     sjuk-bi-lar~na\n"}},
        {"patterns=\\QUILMAR\\NONE.PAT",
         exit_no_resident,
         "RESIDENT: the patterns named cannot be opened; nothing changed\r\n",
         {}},
        {"patterns=\\QUILMAR\\BAD.PAT",
         exit_no_resident,
         "RESIDENT: the patterns named are damaged or no prepared patterns; nothing changed\r\n",
         {}},
    };
    for (const Case& c : cases) {
        if (machine == dos_machine::Machine::dosbox_x && c.status != exit_ok) {
            continue;  // its WebAssembly build traps in these runs under load (each alone runs)
        }
        Scratch scratch;
        DosRun run;
        run.resident = false;
        run.before = {"RESIDENT " + c.settings + " > SAID.TXT"};
        run.outputs = {"SAID.TXT"};
        run.languages = {"SV.PAT"};
        write_file(scratch.dir / "c/QUILMAR/BAD.PAT", damaged);
        run.keys = enter("sjuk-bilarna") + key_escape;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, c.status) << c.settings;
        EXPECT_NE(r.files.at("SAID.TXT").find(c.said), std::string::npos) << c.settings << "\n"
                                                                          << r.files.at("SAID.TXT");
        for (const std::string& shown : c.shown) {
            EXPECT_NE(r.screen.find(shown), std::string::npos) << c.settings << "\n"
                                                               << shown << "\n"
                                                               << r.screen;
        }
    }
}

TEST(DosBox, WordsTheLoopOrTheModuleRefuse) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = enter("cat") + key_escape;
    Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("too_short", r.screen);

    Scratch second;
    run.keys = enter("pneumonoultramicroscopicsilicovolcanoconiosis") + key_escape;
    r = run_in_dosbox(second, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("no_result", r.screen);
}

TEST(DosBox, EmptyWordWithMinimumZeroAndNoLimits) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = std::string(1, key_enter) + key_escape;
    run.resident_settings = "min_word_length=0";
    Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("empty_word", r.screen);

    Scratch second;
    run.keys = enter("computer") + key_escape;
    run.resident_settings = "min_before_hyphen=0 min_after_hyphen=0";
    r = run_in_dosbox(second, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("no_limits", r.screen);
}

TEST(DosBox, FatalStarts) {
    SKIP_WITHOUT_DOSBOX();
    struct Case {
        const char* screen;
        DosRun run;
        int status;
    };
    DosRun no_message_file;
    no_message_file.message_dir = "-";
    // the program's own copy of the signature is scanned too, and never
    // taken for a resident
    DosRun no_resident;
    no_resident.resident = false;
    DosRun cannot_serve;
    cannot_serve.resident_settings = "status=-1";
    const Case cases[] = {{"no_message_file", no_message_file, exit_failure},
                          {"no_resident", no_resident, exit_no_resident},
                          {"status_minus_1", cannot_serve, exit_failure}};
    for (const Case& c : cases) {
        Scratch scratch;
        const Result r = run_in_dosbox(scratch, c.run);
        EXPECT_EQ(r.status, c.status) << c.screen;
        expect_host_screen(c.screen, r.screen);
    }
}

TEST(DosBox, MessageFileInAnMsgDirectory) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = enter("example") + key_escape;
    run.message_dir = "MSGS";
    run.set = {"PATH=C:\\NOWHERE", "MSG=C:\\OTHER;C:\\MSGS"};
    Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("msg_directory", r.screen);

    Scratch second;
    run.set = {"PATH=C:\\NOWHERE"};
    r = run_in_dosbox(second, run);
    EXPECT_EQ(r.status, exit_failure);
}

std::vector<std::string> rows(const std::string& screen) {
    std::vector<std::string> lines;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What the program hands back at its end is what the resident gives the
// next run: its own limits, not the working values 1 and 1, also when the
// module could not be loaded.
TEST(DosBox, SecondRunFindsTheResidentsOwnLimits) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = enter("hyphenation") + enter("table") + enter("Example") + enter("computer") + key_escape;
    run.runs = 2;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("session", r.screen);

    Scratch second;
    run.module = false;
    const Result without_module = run_in_dosbox(second, run);
    EXPECT_EQ(without_module.status, exit_failure);
    EXPECT_NE(without_module.screen.find("Letters before a hyphen: 2    Letters after a hyphen: 3"),
              std::string::npos)
        << without_module.screen;
}

// The gate to the module against a module that comes back with every
// register but AX changed, on a stack of its own, with the direction flag
// set: the program goes on unharmed, word after word.
TEST(DosBox, ModuleThatChangesEveryRegister) {
    SKIP_WITHOUT_DOSBOX();
    const fs::path hostile = package.parent_path() / "testing" / "HOSTILE.DH1";
    ASSERT_TRUE(fs::exists(hostile)) << hostile;
    Scratch scratch;
    DosRun run;
    run.module_image = hostile;
    run.keys = enter("computer") + enter("example") + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    const std::vector<std::string> shown = rows(r.screen);
    ASSERT_EQ(shown.size(), 26u) << r.screen;
    EXPECT_EQ(shown[12], "                    example     ab~cd") << r.screen;
    // the rest of the screen as after an ordinary session
    std::vector<std::string> expected = rows(read_file(fs::path(SILBORA_E2E_DATA) / "session.screen"));
    ASSERT_EQ(expected.size(), 26u);
    for (std::size_t row = 0; row < expected.size(); ++row) {
        if (row != 12) {
            EXPECT_EQ(shown[row], expected[row]) << "row " << row;
        }
    }
}

// ---- the same run on both machines -------------------------------------------

struct CrossCase {
    const char* name;
    std::string keys;
    std::vector<std::string> resident;  // FIELD=VALUE, description last
    bool module = true;
    std::string exceptions = {};  // QUILMAR\USDICT.EXC on both drives when not empty
};

// gtest prints a case by its name
void PrintTo(const CrossCase& c, std::ostream* os) {
    *os << c.name;
}  // NOLINT(readability-identifier-naming)

std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::string extended(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

const std::string key_home = extended(71);
const std::string key_left = extended(75);
const std::string key_right = extended(77);
const std::string key_end = extended(79);
const std::string key_insert = extended(82);
const std::string key_delete = extended(83);
const std::string key_ctrl_left = extended(115);
constexpr char key_backspace = 8;

// The launcher's headless run of the same keys and settings.
std::string host_screen(const Scratch& scratch, const CrossCase& c) {
    const fs::path keys = scratch.dir / "host.keys";
    const fs::path screen = scratch.dir / "host.screen";
    write_file(keys, c.keys);
    std::string command = quoted(SILBORA_BINARY);
    for (const std::string& setting : c.resident) {
        command.append(" --resident ").append(quoted(setting));
    }
    if (!c.module || !c.exceptions.empty()) {
        // the same drive as the DOS one, but for the module
        const fs::path drive = scratch.dir / "host-drive";
        fs::create_directories(drive / "QUILMAR");
        fs::copy_file(package / "SILBORA.MSG", drive / "SILBORA.MSG");
        if (c.module) {
            fs::copy_file(fs::path(SILBORA_DATA) / "drive" / "QUILMAR" / "USDICT.DH1",
                          drive / "QUILMAR" / "USDICT.DH1");
        }
        if (!c.exceptions.empty()) {
            write_file(drive / "QUILMAR" / "USDICT.EXC", c.exceptions);
        }
        command.append(" --drive ").append(quoted(drive.string()));
    }
    command.append(" --keys ").append(quoted(keys.string()));
    command.append(" --screen ").append(quoted(screen.string())).append(" </dev/null >/dev/null 2>&1");
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw)) << command;
    return read_file(screen);
}

struct BothMachines : ::testing::TestWithParam<CrossCase> {};

TEST_P(BothMachines, ShowTheSameScreen) {
    SKIP_WITHOUT_DOSBOX();
    const CrossCase& c = GetParam();
    Scratch scratch;
    DosRun run;
    run.keys = c.keys;
    run.module = c.module;
    run.exceptions = c.exceptions;
    for (const std::string& setting : c.resident) {
        run.resident_settings += setting + " ";
    }
    const Result dos = run_in_dosbox(scratch, run);
    const std::string host = host_screen(scratch, c);
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(dos.screen, host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BothMachines,
    ::testing::Values(
        // typing over, inserting, deleting and moving through the word
        CrossCase{"editing",
                  "hyphenatoinx" + std::string(1, key_backspace) + key_left + key_left + key_left + "io" +
                      key_enter + "xample" + key_home + "e" + key_end + key_insert + "s" + key_enter +
                      "abcdefgh" + key_ctrl_left + key_delete + key_delete + key_right + key_enter +
                      key_escape,
                  {}},
        // code page 437 letters go to the module as they are
        CrossCase{"accented",
                  enter("caf\x82s") + enter("na\x8Bvet\x82") + enter("\x8Engstr\x94m") + key_escape,
                  {}},
        // a set without capitals and with the apostrophe; switches and a
        // description of one's own
        CrossCase{"characters",
                  enter("Computer") + enter("abbott's") + enter("o'connell") + key_escape,
                  {"characters=a-z'", "option_1=1", "option_2=-1", "description=Our own dictionary"}},
        // the longest word the editor takes, and a limit that refuses all
        CrossCase{"longest",
                  enter(std::string(49, 'x')) + enter("hyphenationhyphenationhyphenationhyphenationhyphe") +
                      key_escape,
                  {}},
        CrossCase{"refuses_all", enter("hyphenation") + key_escape, {"min_word_length=-1"}},
        CrossCase{"high_limits",
                  enter("hyphenation") + enter("representation") + key_escape,
                  {"min_before_hyphen=4", "min_after_hyphen=5"}},
        // no module: the error line, the resident's limits back, exit 1
        CrossCase{"missing_module", enter("word") + key_escape, {}, false},
        // the user's exceptions beside the module, whatever the case typed,
        // for a word and for a part of one
        CrossCase{"exceptions",
                  enter("project") + enter("well-known") + enter("TABLE") + key_escape,
                  {"characters=A-Za-z\\-"},
                  true,
                  "# my words\r\npro-ject\r\nTa-ble  # a comment\r\nkno-wn\r\n\x1A"}),
    [](const ::testing::TestParamInfo<CrossCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// RESIDENT.COM's settings grammar, compiled for DOS, over the host's table.
TEST(DosBox, SettingsGrammarReadsTheHostsTable) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    const fs::path drive = scratch.dir / "c";
    fs::create_directories(drive);
    fs::copy_file(package.parent_path() / "testing" / "SETCHECK.COM", drive / "SETCHECK.COM");
    boot_dosbox(scratch, drive, "@ECHO OFF\r\nSETCHECK > CHECK.TXT\r\n", "CHECK.TXT");
    EXPECT_EQ(read_file(drive / "CHECK.TXT"),
              std::to_string(settings_cases::case_count) + " cases, 0 wrong\r\n");
}

}  // namespace

namespace {

// A damaged prepared file is refused as a missing one is: no word gets
// marks that the patterns did not give.
TEST(DosBox, DamagedPatternsAreRefusedAsMissingOnes) {
    SKIP_WITHOUT_DOSBOX();
    const std::string good = read_file(package / "QUILMAR/USDICT.PAT");
    constexpr std::size_t header = liang::header_size;
    ASSERT_GT(good.size(), header);
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x01);
    const std::string blank = good.substr(0, header) + std::string(good.size() - header, '\xFF');

    DosRun run;
    run.keys = enter("hyphenation") + key_escape;
    run.patterns = "";
    Scratch missing_scratch;
    const Result missing = run_in_dosbox(missing_scratch, run);
    EXPECT_EQ(missing.status, exit_ok);
    EXPECT_NE(missing.screen.find("hyphenation     No hyphenation found."), std::string::npos)
        << missing.screen;
    for (const std::string& damaged : {flipped, blank, good.substr(0, good.size() - 1)}) {
        Scratch scratch;
        run.patterns = damaged;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_EQ(r.screen, missing.screen);
    }
}

}  // namespace

namespace {

const fs::path dist = SILBORA_DOS_DIST;

// The folder a DOS user gets, and the zip that holds it: exactly the files
// its README lists, the README and the batch with DOS line ends, the README
// within 80 columns.
TEST(DosPackage, ZipHoldsTheUsersFolder) {
    if (!fs::exists(SILBORA_DOS_ZIP)) {
        GTEST_SKIP() << "the DOS package was not built";
    }
    Scratch scratch;
    const std::string listing = (scratch.dir / "listing").string();
    ASSERT_EQ(std::system(("'" SILBORA_CMAKE "' -E tar tf '" SILBORA_DOS_ZIP "' >'" + listing + "'").c_str()),
              0);
    std::istringstream names(read_file(listing));
    std::vector<std::string> files;
    for (std::string name; std::getline(names, name);) {
        if (name.back() != '/') {
            files.push_back(name);
        }
    }
    std::sort(files.begin(), files.end());
    const std::vector<std::string> expected = {
        "silbora-dos/DOSBOX.CONF",        "silbora-dos/QUILMAR/DE.PAT",     "silbora-dos/QUILMAR/EN_GB.PAT",
        "silbora-dos/QUILMAR/ES.PAT",     "silbora-dos/QUILMAR/IT.PAT",     "silbora-dos/QUILMAR/NL.PAT",
        "silbora-dos/QUILMAR/SV.PAT",     "silbora-dos/QUILMAR/USDICT.DH1", "silbora-dos/QUILMAR/USDICT.DH2",
        "silbora-dos/QUILMAR/USDICT.PAT", "silbora-dos/README.TXT",         "silbora-dos/RESIDENT.COM",
        "silbora-dos/SILBORA.BAT",        "silbora-dos/SILBORA.COM",        "silbora-dos/SILBORA.MSG",
    };
    EXPECT_EQ(files, expected);
    for (const std::string& name : expected) {
        EXPECT_TRUE(fs::exists(dist.parent_path() / name)) << name;
    }
    for (const char* text : {"README.TXT", "SILBORA.BAT"}) {
        std::istringstream lines(read_file(dist / text));
        for (std::string line; std::getline(lines, line);) {
            ASSERT_FALSE(line.empty()) << text << ": a line without CR LF";
            EXPECT_EQ(line.back(), '\r') << text << ": " << line;
            EXPECT_LE(line.size(), 81u) << text << ": " << line;
        }
    }
}

// The folder started as its README says: DOSBox on DOSBOX.CONF, in the
// folder, mounts it, runs SILBORA.BAT, which loads RESIDENT and then runs
// SILBORA (here SCRDUMP in its place, which keeps the screen at that
// moment), and closes when the batch ends.
TEST(DosPackage, ShippedConfigRunsTheBatch) {
    SKIP_WITHOUT_DOSBOX();
    if (machine != dos_machine::Machine::dosbox || !fs::exists(dist / "DOSBOX.CONF")) {
        GTEST_SKIP() << "the shipped configuration is for DOSBox";
    }
    Scratch scratch;
    const fs::path folder = scratch.dir / "silbora-dos";
    fs::copy(dist, folder, fs::copy_options::recursive);
    fs::copy_file(package / "SCRDUMP.COM", folder / "SILBORA.COM", fs::copy_options::overwrite_existing);
    const std::string command = "cd '" + folder.string() + "' && HOME='" + scratch.dir.string() +
                                "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " +
                                std::to_string(dosbox_timeout_seconds) + " dosbox -conf DOSBOX.CONF >'" +
                                (scratch.dir / "dosbox.log").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_file(scratch.dir / "dosbox.log");
    const std::string screen = screen_text(read_file(folder / "SCREEN.BIN"));
    EXPECT_NE(screen.find("Resident dictionary installed."), std::string::npos) << screen;
}

}  // namespace

namespace {

// Too little memory for the program gets its own line and status 1, with
// nothing written outside the block it was given.
TEST(DosBox, TooLittleMemoryForTheProgram) {
    SKIP_WITHOUT_DOSBOX();
    if (machine == dos_machine::Machine::dosbox_x) {
        // its shell's redirections fail in the memory left, so the batch
        // cannot report
        GTEST_SKIP() << "DOSBox-X's shell cannot redirect with this little memory";
    }
    Scratch scratch;
    DosRun run;
    run.keys = std::string(1, key_escape);
    run.before = {"EATMEM 0E3A"};
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_failure);
    EXPECT_NE(r.screen.find("Not enough memory: 64 KiB are needed."), std::string::npos) << r.screen;
}

}  // namespace

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A second RESIDENT changes the loaded copy's settings in place and says
// so; there is one copy, with one memory block (its environment given
// back), and /U removes it, after which a scan finds none.
TEST(DosBox, SecondResidentChangesTheFirstInPlace) {
    SKIP_WITHOUT_DOSBOX();
    if (machine == dos_machine::Machine::dosbox_x) {
        GTEST_SKIP() << "DOSBox-X's WebAssembly build traps in this run (each step alone runs)";
    }
    Scratch scratch;
    DosRun run;
    run.keys = std::string(1, key_escape);
    run.resident_settings = "min_word_length=3";
    run.before = {"RESIDENT min_before_hyphen=4 description=Changed > SECOND.TXT",
                  "RESPROBE BLOCKS > BLOCKS.TXT"};
    run.after = {"RESIDENT /U > UNLOAD.TXT", "RESIDENT /U > AGAIN.TXT", "RESPROBE BLOCKS > GONE.TXT"};
    run.outputs = {"SECOND.TXT", "BLOCKS.TXT", "UNLOAD.TXT", "AGAIN.TXT", "GONE.TXT"};
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    EXPECT_TRUE(has(r.screen, "Dictionary: Changed")) << r.screen;
    EXPECT_TRUE(has(r.screen, "Shortest word: 3    Letters before a hyphen: 4    Letters after a hyphen: 3"))
        << r.screen;
    EXPECT_EQ(r.files.at("SECOND.TXT"), "Resident dictionary already loaded: its settings changed.\r\n");
    EXPECT_EQ(r.files.at("BLOCKS.TXT"), "blocks 1\r\n");
    EXPECT_EQ(r.files.at("UNLOAD.TXT"), "Resident dictionary unloaded.\r\n");
    EXPECT_EQ(r.files.at("AGAIN.TXT"), "RESIDENT: no resident dictionary is loaded\r\n");
    EXPECT_EQ(r.files.at("GONE.TXT"), "no resident\r\n");
}

// After /U the program runs as without a resident; with a vector pointing
// into the resident, /U refuses and says which.
TEST(DosBox, UnloadUnlessSomethingPointsIntoIt) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = std::string(1, key_escape);
    run.before = {"RESIDENT /U > UNLOAD.TXT"};
    run.outputs = {"UNLOAD.TXT"};
    Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_no_resident);
    expect_host_screen("no_resident", r.screen);

    Scratch second;
    run.keys = enter("hyphenation") + key_escape;
    run.before = {"RESPROBE HOOK", "RESIDENT /U > UNLOAD.TXT"};
    r = run_in_dosbox(second, run);
    EXPECT_EQ(r.status, exit_ok);
    EXPECT_EQ(r.files.at("UNLOAD.TXT"), "RESIDENT: not unloaded: interrupt 61h points into it\r\n");
    EXPECT_TRUE(has(r.screen, "hy-phen-ation")) << r.screen;
}

// /? lists every field; a word that is not a setting points to /?.
TEST(DosBox, ResidentUsageAndRefusals) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = std::string(1, key_escape);
    run.before = {"RESIDENT /? > USAGE.TXT", "RESIDENT bogus > BOGUS.TXT", "RESIDENT /X > SWITCH.TXT"};
    run.outputs = {"USAGE.TXT", "BOGUS.TXT", "SWITCH.TXT"};
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    for (const char* field : {"min_word_length=", "min_before_hyphen=", "min_after_hyphen=", "status=",
                              "option_1=", "option_2=", "characters=", "description=", "/T", "/U"}) {
        EXPECT_TRUE(has(r.files.at("USAGE.TXT"), field)) << field;
    }
    EXPECT_EQ(r.files.at("BOGUS.TXT"),
              "RESIDENT: a setting is FIELD=VALUE; RESIDENT /? lists the fields\r\n");
    EXPECT_EQ(r.files.at("SWITCH.TXT"),
              "RESIDENT: a switch is /?, /T or /U, alone; RESIDENT /? tells more\r\n");
}

// RESIDENT /T says why words get no result: patterns missing, damaged, or
// no memory for them (the program itself still runs in that memory).
TEST(DosBox, ResidentTellsHowThePatternsStand) {
    SKIP_WITHOUT_DOSBOX();
    if (machine == dos_machine::Machine::dosbox_x) {
        GTEST_SKIP() << "DOSBox-X's WebAssembly build traps in this run (each step alone runs)";
    }
    const std::string good = read_file(package / "QUILMAR/USDICT.PAT");
    std::string damaged = good;
    damaged[good.size() / 3] = static_cast<char>(damaged[good.size() / 3] ^ 0x10);
    struct Case {
        const char* name;
        std::optional<std::string> patterns;
        std::vector<std::string> before;
        const char* says;
    };
    const Case cases[] = {
        {"good", std::nullopt, {}, "RESIDENT: the module's patterns load.\r\n"},
        {"missing", "", {}, "RESIDENT: the module's patterns are missing (\\QUILMAR\\USDICT.PAT).\r\n"},
        {"damaged", damaged, {}, "RESIDENT: the module's patterns are damaged: get a good USDICT.PAT.\r\n"},
        {"no memory",
         std::nullopt,
         {"EATMEM 1300"},
         "RESIDENT: there is not enough memory for the module's patterns.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        DosRun run;
        run.keys = enter("hyphenation") + key_escape;
        run.patterns = c.patterns;
        run.before = c.before;
        run.before.emplace_back("RESIDENT /T > CHECK.TXT");
        run.outputs = {"CHECK.TXT"};
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_TRUE(has(r.files.at("CHECK.TXT"), c.says)) << r.files.at("CHECK.TXT");
        EXPECT_EQ(has(r.screen, "hy-phen-ation"), std::string(c.name) == "good") << r.screen;
    }
}

}  // namespace

namespace {

// Ctrl-C while a word is typed: the program's routine keeps the run going,
// the edit goes on, Esc drops the half-typed word, as on the virtual PC.
TEST(DosBox, CtrlCWhileTypingIsHarmless) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = std::string("hyph") + key_ctrl_c + enter("enation") + "exam" + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    expect_host_screen("break_and_esc", r.screen);
}

}  // namespace

namespace {

// RESIDENT, loaded with too little memory left for the program with the
// module's patterns, says so; with enough it says nothing of it.
TEST(DosBox, ResidentWarnsWhenThePatternsWouldNotFit) {
    SKIP_WITHOUT_DOSBOX();
    const std::string warning = "RESIDENT: too little memory is left for SILBORA with the module's patterns";
    for (const char* left : {"2400", "3000"}) {
        SCOPED_TRACE(left);
        Scratch scratch;
        DosRun run;
        run.keys = std::string(1, key_escape);
        run.resident = false;
        run.before = {std::string("EATMEM ") + left, "RESIDENT > LOAD.TXT"};
        run.outputs = {"LOAD.TXT"};
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_TRUE(has(r.files.at("LOAD.TXT"), "Resident dictionary installed.")) << r.files.at("LOAD.TXT");
        EXPECT_EQ(has(r.files.at("LOAD.TXT"), warning), std::string(left) == "2400")
            << r.files.at("LOAD.TXT");
    }
}

}  // namespace

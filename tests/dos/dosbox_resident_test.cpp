// RESIDENT.COM in DOSBox on its own: its settings grammar over the host's
// table, a second copy, unloading, usage and refusals, what /T tells of
// the patterns, the warning when the patterns would not fit, and a resident
// of another kind loaded before it.
#include <gtest/gtest.h>

#include "support/dosbox_rig_support.h"
#include "support/settings_cases_support.h"

namespace {

using namespace dosbox_rig;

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

// A resident of another kind (FOREIGN.COM: codes 0 to 3 served, the carry
// flag cleared for every other code, nothing done): the module gets no
// pattern path from it and loads its own patterns in every run, not what
// the last run left in memory; RESIDENT does not take the cleared carry of
// 80h and 81h for its own copy's answer.
TEST(DosBox, AResidentOfAnotherKindIsNotTakenAtItsWord) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.keys = enter("hyphenation") + key_escape;
    run.resident = false;
    run.before = {"FOREIGN > NUL", "RESIDENT min_word_length=3 > SECOND.TXT"};
    run.exceptions = "pro-ject\r\nta-ble\r\n";  // the lines go through the same block
    run.runs = 2;
    run.outputs = {"SECOND.TXT"};
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    EXPECT_TRUE(has(r.screen, "hyphenation     hy-phen-ation")) << r.screen;
    EXPECT_EQ(r.files.at("SECOND.TXT"),
              "RESIDENT: another kind of resident dictionary is loaded; RESIDENT /U removes it\r\n");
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

// RESIDENT /T runs the module in the memory SILBORA will have: it says the
// patterns load exactly when the session then hyphenates, and otherwise
// why not, as the session then shows it.
TEST(DosBox, ResidentTellsWhatTheSessionWillFind) {
    SKIP_WITHOUT_DOSBOX();
    const std::string german = "patterns=\\QUILMAR\\DE.PAT";
    const std::string no_memory = "RESIDENT: there is not enough memory for the module's patterns.\r\n";
    struct Case {
        const char* name;
        bool resident_first;
        std::string settings;  // of the RESIDENT loaded first
        std::vector<std::string> before;
        bool xms;
        std::string says;
        const char* word;
        const char* shown;  // the screen's line, or a part of it
        int status = exit_ok;
    };
    const Case cases[] = {
        {"US English, 128 KB free",
         true,
         "",
         {"EATMEM 2000"},
         true,
         no_memory,
         "hyphenation",
         "No hyphenation found."},
        {"US English, 165 KB free",
         true,
         "",
         {"EATMEM 2A00"},
         true,
         "RESIDENT: the module's patterns load.\r\n",
         "hyphenation",
         "hy-phen-ation"},
        {"German, 116 KB free",
         true,
         german,
         {"EATMEM 1D00"},
         true,
         no_memory,
         "Kindergarten",
         "No hyphenation found."},
        {"German, RESIDENT loaded into 76 KB",
         false,
         "",
         {"EATMEM 1300", "RESIDENT " + german + " > NUL"},
         true,
         "RESIDENT: no memory for the hyphenation module (8 KB) beside SILBORA:\r\n"
         "RESIDENT: SILBORA would show \"**ERROR 8 LOADING HYPHENATION MODULE\".\r\n",
         "Kindergarten",
         "**ERROR 8 LOADING HYPHENATION MODULE",
         exit_failure},
        {"German without XMS",
         true,
         german,
         {},
         false,
         "RESIDENT: these patterns need extended memory (XMS), and there is none:\r\n"
         "RESIDENT: every word gets \"No hyphenation found.\"\r\n",
         "Kindergarten",
         "No hyphenation found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (machine == dos_machine::Machine::dosbox_x && c.says.ends_with("load.\r\n")) {
            continue;  // DOSBox-X's WebAssembly build traps when /T loads them (as in the test above)
        }
        Scratch scratch;
        DosRun run;
        run.resident = c.resident_first;
        run.resident_settings = c.settings;
        run.before = c.before;
        run.before.emplace_back("RESIDENT /T > CHECK.TXT");
        run.xms = c.xms;
        run.languages = {"DE.PAT"};
        run.outputs = {"CHECK.TXT"};
        run.keys = enter(c.word) + key_escape;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(has(r.files.at("CHECK.TXT"), c.says)) << r.files.at("CHECK.TXT");
        EXPECT_TRUE(has(r.screen, c.shown)) << r.screen;
        if (std::string(c.shown).find("ERROR") == std::string::npos) {
            EXPECT_TRUE(has(r.screen, std::string(c.word) + "     " + c.shown + "\n")) << r.screen;
        }
    }
}

// RESIDENT, loaded with too little memory left for the program with the
// module's patterns, says so; with enough it says nothing of it.
TEST(DosBox, ResidentWarnsWhenThePatternsWouldNotFit) {
    SKIP_WITHOUT_DOSBOX();
    const std::string warning = "RESIDENT: too little memory is left for SILBORA with the module's patterns";
    struct Case {
        const char* left;
        const char* settings;
        bool warns;
    };
    // German's helper takes its checksum's tables beside its buffer while
    // it loads: 1F00h leaves too little for them
    const Case cases[] = {{"2400", "", true},
                          {"3000", "", false},
                          {"1F00", "patterns=\\QUILMAR\\DE.PAT", true},
                          {"2100", "patterns=\\QUILMAR\\DE.PAT", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + c.settings);
        Scratch scratch;
        DosRun run;
        run.keys = std::string(1, key_escape);
        run.resident = false;
        run.languages = {"DE.PAT"};
        // RESIDENT ends with 2 when it warned (SILBORA.BAT then waits for a
        // key); a file of its own, as the resident copy keeps LOAD.TXT open
        run.before = {std::string("EATMEM ") + c.left, std::string("RESIDENT ") + c.settings + " > LOAD.TXT",
                      "IF ERRORLEVEL 2 ECHO RESIDENT warned > LEVEL.TXT"};
        run.outputs = {"LOAD.TXT", "LEVEL.TXT"};
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_TRUE(has(r.files.at("LOAD.TXT"), "Resident dictionary installed.")) << r.files.at("LOAD.TXT");
        EXPECT_EQ(has(r.files.at("LOAD.TXT"), warning), c.warns) << r.files.at("LOAD.TXT");
        // German's patterns are for another code page than DOS's: that
        // warning ends with 2 as well
        if (std::string(c.settings).empty()) {
            EXPECT_EQ(r.files.count("LEVEL.TXT") != 0 && has(r.files.at("LEVEL.TXT"), "RESIDENT warned"),
                      c.warns);
        }
    }
}

}  // namespace

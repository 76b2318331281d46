// The module and RESIDENT in DOSBox with other patterns than the package's
// own: the exception file, another language's prepared patterns, German
// kept in extended memory, the language RESIDENT takes from the patterns it
// names, and damaged prepared files.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "engine/liang.h"
#include "host/dos_languages.h"
#include "support/dosbox_rig_support.h"
#include "tools/pattern_builder.h"

namespace {

using namespace dosbox_rig;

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

// The word characters of a prepared file's language hold its alphabet's
// letters that its patterns lack (k and w of Spanish, à of Italian).
TEST(DosBox, ResidentTakesTheLettersOfTheLanguagesAlphabet) {
    SKIP_WITHOUT_DOSBOX();
    struct Case {
        std::string file;
        std::string keys;  // in code page 437, DOS's active one
        std::string shown;
    };
    const Case cases[] = {
        {"ES.PAT", "whisky", "whisky     whisk~y\n"},
        {"IT.PAT", "citt\x85", "città     cit-tà\n"},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        DosRun run;
        run.resident_settings = "patterns=\\QUILMAR\\" + c.file;
        run.languages = {c.file};
        run.keys = enter(c.keys) + key_escape;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_NE(r.screen.find(c.shown), std::string::npos) << c.file << "\n" << r.screen;
    }
}

// The launcher's batch line for word with these options, and what it
// said on standard error.
std::string launcher_line(const std::string& options, const std::string& word) {
    const std::string command = std::string(SILBORA_BINARY) + " " + options + " '" + word + "' 2>&1";
    FILE* host_run = popen(command.c_str(), "r");
    if (host_run == nullptr) {
        return "(no run)";
    }
    std::string line;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, host_run) != nullptr) {
        line += buffer;
    }
    const int status = pclose(host_run);
    return status == 0 ? line : line + "(status " + std::to_string(status) + ")";
}

// The word typed in DOSBox with the prepared file and the resident's
// limits (before and after the same), and the launcher on the pattern file
// itself: both show the word as typed with the row's points, shown.
void expect_same_row_on_both(const std::string& prepared, const std::string& dictionary,
                             const host::CodePage& page, int limit, const std::string& utf8,
                             const std::string& shown) {
    std::string typed;
    std::string why;
    ASSERT_TRUE(host::utf8_to_code_page(utf8, page, typed, why)) << why;
    const std::string limits = std::to_string(limit);
    Scratch scratch;
    DosRun run;
    run.patterns = prepared;
    // DOS keeps code page 437 (its codes of these letters are the page's)
    run.resident_settings =
        "min_before_hyphen=" + limits + " min_after_hyphen=" + limits + " characters=A-Za-z\xA2\xFA";
    run.keys = enter(typed) + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    EXPECT_NE(r.screen.find(utf8 + "     " + shown + "\n"), std::string::npos) << utf8 << "\n" << r.screen;
    EXPECT_EQ(launcher_line("--patterns " + dictionary + " --resident min_before_hyphen=" + limits +
                                " --resident min_after_hyphen=" + limits,
                            utf8),
              utf8 + "\t" + shown + "\n");
}

// A pattern file with non-standard points (PATTERN/TEXT,START,COUNT, the
// letters put in place when the word is divided there), prepared for DOS:
// each point stands at its place on the program's row, which holds the
// word as typed, as on Linux, where the launcher reads the same file.
TEST(DosBox, NonStandardPointsStandAtTheirPlaceAsOnLinux) {
    SKIP_WITHOUT_DOSBOX();
    const std::string dictionary = std::string(SILBORA_TESTS_SOURCE) + "/module/data/nonstandard.dic";
    std::string prepared;
    std::string report;
    ASSERT_TRUE(pattern_builder::prepare(dictionary, prepared, report)) << report;
    struct Case {
        std::string utf8;
        std::string shown;
    };
    const Case cases[] = {
        {"asszony", "as-szo-ny"},                           // asz-szony where divided
        {"Schiffahrt", "Schif-fahrt"},                      // Schiff-fahrt
        {"col\u00b7lecci\u00f3", "col\u00b7-lecci\u00f3"},  // col-lecció
    };
    for (const Case& c : cases) {
        expect_same_row_on_both(prepared, dictionary, host::code_page_437(), 2, c.utf8, c.shown);
    }
}

// Debian's Hungarian (one wide level) and Catalan (two levels) with their
// non-standard points, prepared for code page 850 and kept in extended
// memory: libhyphen's points on the row, as the launcher shows them.
TEST(DosBox, HungarianAndCatalanFromDebian) {
    SKIP_WITHOUT_DOSBOX();
    struct Case {
        const char* file;
        std::string utf8;
        std::string shown;  // at 1/1
    };
    const Case cases[] = {
        {"hu_HU", "asszony", "as-szony"},
        {"hu_HU", "hosszabb", "hos-szabb"},
        {"ca_ES", "col\u00b7lecci\u00f3", "col\u00b7-lec-ci-\u00f3"},
    };
    for (const Case& c : cases) {
        const std::string dictionary = std::string("/usr/share/hyphen/hyph_") + c.file + ".dic";
        if (!fs::exists(dictionary)) {
            GTEST_SKIP() << dictionary << " is not installed";
        }
        std::string prepared;
        std::string report;
        ASSERT_TRUE(pattern_builder::prepare(dictionary, prepared, report, 850)) << report;
        // on Linux Hungarian takes code page 852, Catalan 850
        expect_same_row_on_both(prepared, dictionary, host::code_page_850(), 1, c.utf8, c.shown);
    }
}

// German's patterns come in two levels and do not fit conventional
// memory: the module's helper keeps them in extended memory.
TEST(DosBox, GermanCompoundsFromExtendedMemory) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.resident = false;
    run.before = {"RESIDENT patterns=\\QUILMAR\\DE.PAT > INSTALL.TXT"};
    run.outputs = {"INSTALL.TXT"};
    run.languages = {"DE.PAT"};
    // the screen shows the last word: a compound of three parts
    run.keys = enter("Kindergarten") + enter("Donaudampfschiff") + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    // the patterns are in extended memory: no warning about conventional memory
    EXPECT_EQ(r.files.at("INSTALL.TXT").find("memory"), std::string::npos) << r.files.at("INSTALL.TXT");
    EXPECT_NE(r.screen.find("Dictionary: German hyphenation dictionary (hyph_de_DE)\n"), std::string::npos)
        << r.screen;
    EXPECT_NE(r.screen.find("Donaudampfschiff     Do-nau-dampf-schiff\n"), std::string::npos) << r.screen;
}

// German's helper is called at offset 0 of its segment whatever the
// module's memory held before: RESIDENT /T answers and the session
// hyphenates after KEYB has run, and after a program has left old bytes in
// every free paragraph (DIRTYMEM) before each of them.
TEST(DosBox, GermanLoadsInMemoryHoldingOldBytes) {
    SKIP_WITHOUT_DOSBOX();
    struct Case {
        std::string first;  // before RESIDENT is loaded
        std::string each;   // before each program that loads the module
    };
    const Case cases[] = {{"KEYB GR 850 > NUL", "REM"}, {"REM", "DIRTYMEM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.each);
        if (machine == dos_machine::Machine::dosbox_x && c.first.starts_with("KEYB")) {
            continue;  // KEYB does not return in DOSBox-X's WebAssembly build
        }
        Scratch scratch;
        DosRun run;
        run.resident = false;
        run.before = {c.first, "RESIDENT patterns=\\QUILMAR\\DE.PAT > NUL", c.each, "RESIDENT /T > CHECK.TXT",
                      c.each};
        run.outputs = {"CHECK.TXT"};
        run.languages = {"DE.PAT"};
        run.keys = enter("Kindergarten") + key_escape;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_EQ(r.files.at("CHECK.TXT"), "RESIDENT: the module's patterns load.\r\n");
        EXPECT_NE(r.screen.find("Kindergarten     Kin-der-gar-ten\n"), std::string::npos) << r.screen;
    }
}

// The helper takes the checksum of German's patterns as it copies them into
// extended memory: a file damaged after RESIDENT accepted it is refused
// when SILBORA starts, wherever the damage lies (the header before the
// checksum's place, the bulk read four bytes a step, the last bytes).
TEST(DosBox, GermanPatternsDamagedSinceTheResidentTookThemAreRefused) {
    SKIP_WITHOUT_DOSBOX();
    const std::string good = read_file(package / "QUILMAR/DE.PAT");
    ASSERT_GT(good.size(), liang::wide_first_level);
    for (const std::size_t at : {std::size_t{liang::header_right_min}, good.size() / 2, good.size() - 1}) {
        Scratch scratch;
        std::string damaged = good;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
        write_file(scratch.dir / "c/BAD.PAT", damaged);
        DosRun run;
        run.resident = false;
        run.before = {"RESIDENT patterns=\\QUILMAR\\DE.PAT > NUL", "COPY BAD.PAT QUILMAR\\DE.PAT > NUL"};
        run.languages = {"DE.PAT"};
        run.keys = enter("Kindergarten") + key_escape;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok) << "byte " << at;
        EXPECT_NE(r.screen.find("Kindergarten     No hyphenation found.\n"), std::string::npos)
            << "byte " << at << "\n"
            << r.screen;
    }
}

// The words on which a plain reading of German's patterns and libhyphen's
// parted (Fla-t-rates, s~ter-nen-för-mig) get libhyphen's points on DOS.
TEST(DosBox, GermanGetsLibhyphensPoints) {
    SKIP_WITHOUT_DOSBOX();
    struct Case {
        std::string keys;  // in code page 437, DOS's active one
        std::string shown;
    };
    const Case cases[] = {
        {"Flatrates", "Flatrates     Flat-rates\n"},
        {"sternenf\x94rmig", "sternenförmig     ster-nen-för-mig\n"},
        {"bedingtest", "bedingtest     beding-tes~t\n"},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        DosRun run;
        run.resident_settings = "patterns=\\QUILMAR\\DE.PAT";
        run.languages = {"DE.PAT"};
        run.keys = enter(c.keys) + key_escape;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_NE(r.screen.find(c.shown), std::string::npos) << c.keys << "\n" << r.screen;
    }
}

// Without extended memory German cannot be served: RESIDENT says so when it
// installs, and every word gets the program's own "no result" line.
TEST(DosBox, GermanWithoutExtendedMemoryIsToldAtInstall) {
    SKIP_WITHOUT_DOSBOX();
    Scratch scratch;
    DosRun run;
    run.xms = false;
    run.resident = false;
    run.before = {"RESIDENT patterns=\\QUILMAR\\DE.PAT > INSTALL.TXT"};
    run.outputs = {"INSTALL.TXT"};
    run.languages = {"DE.PAT"};
    run.keys = enter("Kindergarten") + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    EXPECT_NE(r.files.at("INSTALL.TXT").find("these patterns need extended memory (XMS), and there is none"),
              std::string::npos)
        << r.files.at("INSTALL.TXT");
    EXPECT_NE(r.screen.find("Kindergarten     No hyphenation found.\n"), std::string::npos) << r.screen;
}

// With code page 850 active (KEYB), Spanish capitals that code page 437
// lacks are typed, folded for the patterns and shown as typed.
TEST(DosBox, SpanishCapitalsOfCodePage850) {
    SKIP_WITHOUT_DOSBOX();
    if (machine == dos_machine::Machine::dosbox_x) {
        GTEST_SKIP() << "KEYB does not return in DOSBox-X's WebAssembly build (the run times out)";
    }
    Scratch scratch;
    DosRun run;
    run.resident = false;
    run.before = {"KEYB SP 850 > NUL", "RESIDENT patterns=\\QUILMAR\\ES.PAT > INSTALL.TXT"};
    run.outputs = {"INSTALL.TXT"};
    run.languages = {"ES.PAT"};
    const auto cp850 = [](const std::string& text) {
        std::string bytes;
        std::string error;
        EXPECT_TRUE(host::utf8_to_code_page(text, host::code_page_850(), bytes, error)) << error;
        return bytes;
    };
    run.keys = enter(cp850("ÚLTIMO")) + key_escape;
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    EXPECT_EQ(r.files.at("INSTALL.TXT").find("code page"), std::string::npos) << r.files.at("INSTALL.TXT");
    // the screen text reads its bytes as code page 437
    const std::string shown = host::code_page_to_utf8(cp850("ÚLTIMO     ÚL-TI-MO"), host::code_page_437());
    EXPECT_NE(r.screen.find(shown + "\n"), std::string::npos) << r.screen;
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
         "RESIDENT: the patterns named are damaged or not prepared ones; nothing changed\r\n",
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

// With too little memory for its reads of 32 KiB, RESIDENT checks the
// patterns it names byte by byte, with the same verdict: a damaged file
// refused, a good one taken.
TEST(DosBox, ResidentChecksThePatternsInLittleMemoryToo) {
    SKIP_WITHOUT_DOSBOX();
    if (machine == dos_machine::Machine::dosbox_x) {
        GTEST_SKIP() << "DOSBox-X's WebAssembly build traps in this run, as in the refusals above";
    }
    std::string damaged = read_file(package / "QUILMAR/SV.PAT");
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x01);
    Scratch scratch;
    DosRun run;
    run.resident = false;
    run.before = {"EATMEM 0C00", "RESIDENT patterns=\\QUILMAR\\BAD.PAT > BAD.TXT",
                  "RESIDENT patterns=\\QUILMAR\\SV.PAT > GOOD.TXT"};
    run.outputs = {"BAD.TXT", "GOOD.TXT"};
    run.languages = {"SV.PAT"};
    write_file(scratch.dir / "c/QUILMAR/BAD.PAT", damaged);
    run.keys = std::string(1, key_escape);
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.files.at("BAD.TXT"),
              "RESIDENT: the patterns named are damaged or not prepared ones; nothing changed\r\n");
    EXPECT_NE(r.files.at("GOOD.TXT").find("Language: Swedish hyphenation dictionary (hyph_sv_SE)\r\n"),
              std::string::npos)
        << r.files.at("GOOD.TXT");
}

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
    // the header is checked as much as the rest: the right minimum's byte
    std::string header_byte = good;
    header_byte[liang::header_right_min] = static_cast<char>(header_byte[liang::header_right_min] ^ 0x01);

    DosRun run;
    run.keys = enter("hyphenation") + key_escape;
    run.patterns = "";
    Scratch missing_scratch;
    const Result missing = run_in_dosbox(missing_scratch, run);
    EXPECT_EQ(missing.status, exit_ok);
    EXPECT_NE(missing.screen.find("hyphenation     No hyphenation found."), std::string::npos)
        << missing.screen;
    for (const std::string& damaged : {flipped, blank, header_byte, good.substr(0, good.size() - 1)}) {
        Scratch scratch;
        run.patterns = damaged;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        EXPECT_EQ(r.screen, missing.screen);
    }
}

// The user's exceptions fold by the table the patterns carry, whatever
// their code page: in 852, in the narrow layout (Polish, the module's own
// copy) and in the wide one (Croatian, whose two levels the helper keeps
// and whose table it hands the module at its load).
TEST(DosBox, ExceptionsFoldByThePatternsCodePage) {
    SKIP_WITHOUT_DOSBOX();
    const auto cp852 = [](const std::string& text) {
        std::string bytes;
        std::string error;
        EXPECT_TRUE(host::utf8_to_code_page(text, *host::find_code_page(852), bytes, error)) << error;
        return bytes;
    };
    struct Case {
        std::string file;
        std::string exception;  // UTF-8
        std::string typed;
        std::string shown;
    };
    // a word of the same length that is no exception keeps the patterns'
    // points: a table that folds every letter alike would match it too
    const Case cases[] = {
        {"PL.PAT", "zaż-ółć", "ZAŻÓŁĆ", "ZAŻÓŁĆ     ZAŻ-ÓŁĆ"},
        {"PL.PAT", "zaż-ółć", "ŚWIĘTA", "ŚWIĘTA     ŚWIĘ-TA"},
        {"HR.PAT", "ča-kovec", "ČAKOVEC", "ČAKOVEC     ČA-KOVEC"},
        {"HR.PAT", "ča-kovec", "RIJEČKA", "RIJEČKA     RI-JEČ-KA"},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        DosRun run;
        run.resident_settings = "patterns=\\QUILMAR\\" + c.file;
        run.languages = {c.file};
        run.exceptions = cp852(c.exception) + "\r\n";
        run.keys = enter(cp852(c.typed)) + key_escape;
        const Result r = run_in_dosbox(scratch, run);
        EXPECT_EQ(r.status, exit_ok);
        const std::string shown = host::code_page_to_utf8(cp852(c.shown), host::code_page_437());
        EXPECT_NE(r.screen.find(shown + "\n"), std::string::npos) << c.file << "\n" << r.screen;
    }
}

// Each language the DOS package adds beyond the first six, as its README
// line says: KEYB with its layout and page, RESIDENT naming its patterns, then
// SILBORA, once a word; each word's row is the line the launcher's batch
// gives for it with the same language (libhyphen's points). DOSBox's KEYB
// has no code page 775 nor 860: there the Baltic languages and Portuguese
// run under 437, and RESIDENT says so.
const std::map<std::string, std::vector<std::string>> sample_words = {
    {"pl-PL", {"przedsiębiorstwo", "Świętokrzyskie", "źdźbłami"}},
    {"cs-CZ", {"odpovědnost", "Žluťoučký", "čtvrtletí"}},
    {"sk-SK", {"rozhodnutie", "Žilinský", "dôležitosť"}},
    {"hr-HR", {"sveučilište", "Čakovec", "đakovački"}},
    {"sl-SI", {"računalništvo", "Šolstvo", "življenje"}},
    {"sr-Latn-RS", {"univerzitet", "Šabački", "đačkoga"}},
    {"hu-HU", {"különböző", "Őrségben", "felülvizsgálat"}},
    {"ro-RO", {"înțelegere", "Științele", "bucureștean"}},
    {"da-DK", {"rødgrød", "Æblekage", "kærlighed"}},
    {"nb-NO", {"kjærlighet", "Østlandet", "båtførere"}},
    {"nn-NO", {"båtførarar", "Øvstedal", "kjærleik"}},
    {"is-IS", {"þjóðhátíð", "Íslendingar", "ráðherra"}},
    {"ca-ES", {"col·lecció", "Barcelona", "çerimònia", "N'Gounié"}},
    {"gl-ES", {"información", "Galicia", "sardiña", "Altın"}},
    {"af-ZA", {"skoolkinders", "Ontwikkeling", "geëerde"}},
    {"id-ID", {"perpustakaan", "Indonesia", "kebudayaan"}},
    {"pt-PT", {"informação", "Lisboa", "coração"}},
    {"pt-BR", {"informação", "Brasília", "coração"}},
    {"ru-RU", {"достопримечательность", "Электричество", "объявление"}},
    {"bg-BG", {"благодарност", "Съединение", "държавата"}},
    {"el-GR", {"πανεπιστήμιο", "Άγγελος", "ευχαριστώ"}},
    {"lt-LT", {"universitetas", "Šiauliai", "ąžuoliukas"}},
    {"lv-LV", {"universitāte", "Ēģipte", "ģimenēm"}},
};
// the pages DOSBox's KEYB cannot load ("None or invalid codepage file")
bool keyb_loads(uint16_t code_page) { return code_page != 775 && code_page != 860; }

// every language of the table but the six the tests above try
std::vector<host::DosLanguage> new_page_languages() {
    std::vector<host::DosLanguage> found;
    for (const host::DosLanguage& l : host::dos_languages) {
        const std::string code = l.code;
        if (code != "en-GB" && code != "nl-NL" && code != "sv-SE" && code != "es-ES" && code != "it-IT" &&
            code != "de-DE") {
            found.push_back(l);
        }
    }
    return found;
}

// A screen's text as the rig gives it (code page 437's glyphs) in page's.
std::string in_page(const std::string& screen, const host::CodePage& page) {
    std::string bytes;
    std::string error;
    EXPECT_TRUE(host::utf8_to_code_page(screen, host::code_page_437(), bytes, error)) << error;
    std::string text;
    for (const char c : bytes) {
        host::append_utf8(text, host::text_character(page, static_cast<uint8_t>(c)));  // line ends stay
    }
    return text;
}

// The launcher's batch lines (word TAB marked word) for words.
std::vector<std::string> linux_lines(const Scratch& scratch, const std::string& language,
                                     const std::vector<std::string>& words) {
    const fs::path list = scratch.dir / "words.txt";
    std::string text;
    for (const std::string& w : words) {
        text += w + "\n";
    }
    write_file(list, text);
    const std::string command =
        "'" SILBORA_BINARY "' --language " + language + " --words '" + list.string() + "'";
    std::FILE* out = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    char line[512];
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
        std::string l = line;
        l.erase(l.find_last_not_of('\n') + 1);
        lines.push_back(l);
    }
    EXPECT_EQ(out != nullptr ? pclose(out) : -1, 0) << command;
    return lines;
}

class DosBoxLanguage : public ::testing::TestWithParam<host::DosLanguage> {};

}  // namespace

namespace host {
// gtest prints a language by its code
void PrintTo(const DosLanguage& l, std::ostream* out) {  // NOLINT(readability-identifier-naming)
    *out << l.code;
}
}  // namespace host

namespace {

TEST_P(DosBoxLanguage, GetsTheLaunchersPointsUnderItsKeyboard) {
    SKIP_WITHOUT_DOSBOX();
    const host::DosLanguage& l = GetParam();
    const std::string file = std::string(l.dos_name) + ".PAT";
    if (!fs::exists(package / "QUILMAR" / file)) {
        GTEST_SKIP() << file << " is not in the package (its Debian patterns are not installed)";
    }
    const auto sample = sample_words.find(l.code);
    ASSERT_NE(sample, sample_words.end()) << "no sample words for " << l.code;
    const host::CodePage& page = *host::find_code_page(l.code_page);
    Scratch scratch;
    const std::vector<std::string> expected = linux_lines(scratch, l.code, sample->second);
    ASSERT_EQ(expected.size(), sample->second.size());

    DosRun run;
    run.resident = false;
    const bool keyb = keyb_loads(l.code_page);
    const std::string keyboard = std::string("KEYB ") + l.keyboard + " " + std::to_string(l.code_page);
    if (keyb) {
        run.before.push_back(keyboard + " > KEYB.TXT");
        run.outputs.push_back("KEYB.TXT");
    }
    run.before.push_back("RESIDENT patterns=\\QUILMAR\\" + file + " > INSTALL.TXT");
    run.outputs.push_back("INSTALL.TXT");
    run.languages = {file};
    for (std::size_t i = 0; i < sample->second.size(); ++i) {
        std::string bytes;
        std::string error;
        ASSERT_TRUE(host::utf8_to_code_page(sample->second[i], page, bytes, error)) << error;
        const std::string keys = enter(bytes) + key_escape;
        if (i == 0) {
            run.keys = keys;
            continue;
        }
        const std::string n = std::to_string(i + 1);
        run.files["KEYS" + n + ".BIN"] = keys;
        run.after.insert(run.after.end(),
                         {"CLEAR", "SILBORA < KEYS" + n + ".BIN", "SCRDUMP SCREEN" + n + ".BIN"});
        run.outputs.push_back("SCREEN" + n + ".BIN");
    }
    const Result r = run_in_dosbox(scratch, run);
    EXPECT_EQ(r.status, exit_ok);
    const std::string installed = r.files.at("INSTALL.TXT");
    if (keyb) {
        EXPECT_NE(r.files.at("KEYB.TXT").find("loaded for codepage " + std::to_string(l.code_page)),
                  std::string::npos)
            << keyboard << ": " << r.files.at("KEYB.TXT");
        EXPECT_EQ(installed.find("code page"), std::string::npos) << installed;
    } else {
        EXPECT_NE(installed.find("these patterns are for code page " + std::to_string(l.code_page) +
                                 ", DOS has 437 active"),
                  std::string::npos)
            << installed;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string screen =
            i == 0 ? r.screen : screen_text(r.files.at("SCREEN" + std::to_string(i + 1) + ".BIN"));
        std::string row = expected[i];
        const std::size_t tab = row.find('\t');
        ASSERT_NE(tab, std::string::npos) << row;
        row.replace(tab, 1, "     ");
        // the row holds the word as the page shows it (Romanian's ș as ş)
        std::string bytes;
        std::string error;
        ASSERT_TRUE(host::utf8_to_code_page(row, page, bytes, error)) << error;
        row = host::code_page_to_utf8(bytes, page);
        EXPECT_NE(in_page(screen, page).find(" " + row + "\n"), std::string::npos)
            << l.code << ": " << row << "\n"
            << in_page(screen, page);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DosBoxLanguage, ::testing::ValuesIn(new_page_languages()),
                         [](const ::testing::TestParamInfo<host::DosLanguage>& info) {
                             std::string name = info.param.dos_name;
                             return name;
                         });

}  // namespace

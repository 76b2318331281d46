// The DOS sessions of the benchmark: a drive with the DOS package, CLOCK.COM
// and key files, a batch that reads the DOS clock between the commands it
// times, one boot of DOSBox with the DOS tests' settings (cycles fixed at
// 100000, so that the DOS clock counts the instructions run, whatever the
// host's load), and the medians of the clock's intervals. The web page's
// title is timed by web_title.mjs in headless Chromium.
#include "dos_timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace bench {

namespace {

namespace fs = std::filesystem;

constexpr char key_enter = 13;
constexpr char key_escape = 27;
constexpr double clock_steps_a_ms = 1193.182;
// the tick count starts again at midnight: 1,573,040 ticks of 65,536 steps
constexpr double steps_a_day = 1573040.0 * 65536.0;
// This limit covers the whole boot with all its rounds, not a single round, so many rounds or long
// word lists use it up faster.
constexpr int dosbox_timeout_seconds = 600;
// above every word the field takes: no word reaches the module
constexpr int no_word_long_enough = 99;

bool write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// A file that cannot be opened reads as an empty string, so a missing T.TXT ends up as no
// intervals.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Enter follows each word and one Escape closes the session, so an empty list gives the same
// single key as ESC.KEY.
std::string typed(const std::vector<std::string>& words) {
    std::string keys;
    for (const std::string& w : words) {
        keys += w;
        keys.push_back(key_enter);
    }
    keys.push_back(key_escape);
    return keys;
}

// Takes the upper of the two middle values when the count is even: {1, 2, 3, 4} gives v[2], which
// is 3. The vector is taken by value, so sorting leaves the caller's order alone.
double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One round's commands, each followed by a reading of the clock named for
// what it timed.
std::string round_batch() {
    // Starts with a space because it is joined to the pattern path. It also sets the length back
    // to 5 after the no-word setting of an earlier step, which would otherwise last into the next
    // language's sessions.
    const std::string reset = " min_word_length=5 > NUL\r\n";
    const std::string none = "RESIDENT min_word_length=" + std::to_string(no_word_long_enough) + " > NUL\r\n";
    // The order matters: each title and words session relies on the RESIDENT command before it.
    // The first command is empty, so "clock" times one reading by itself. "settings" takes up the
    // time of the change of length, which would otherwise be counted in the "own" session after
    // it.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"", "clock"},
        {"RESIDENT patterns=\\QUILMAR\\USDICT.PAT" + reset, "us_resident"},
        {"SILBORA < ESC.KEY\r\n", "us_title"},
        {"SILBORA < US.KEY\r\n", "us_words"},
        {none, "settings"},
        {"SILBORA < US.KEY\r\n", "us_own"},
        {"RESIDENT patterns=\\QUILMAR\\DE.PAT" + reset, "de_resident"},
        {"SILBORA < ESC.KEY\r\n", "de_title"},
        {"SILBORA < DE.KEY\r\n", "de_words"},
        {none, "settings"},
        {"SILBORA < DE.KEY\r\n", "de_own"},
    };
    // The readings are appended, so all rounds gather in one T.TXT, and "start" marks where a
    // round begins.
    std::string batch = "CLOCK start >> T.TXT\r\n";
    for (const auto& [command, label] : steps) {
        batch += command;
        batch += "CLOCK ";
        batch += label;
        batch += " >> T.TXT\r\n";
    }
    return batch;
}

}  // namespace

// Keeps words made only of ASCII letters and the seven German letters in the table. A word with
// anything else, such as a digit, a hyphen or an accented e, is dropped whole, so the result can
// be shorter than the input.
std::vector<std::string> code_page_437_words(const std::vector<std::string>& utf8_words) {
    // the two bytes of U+00C0..U+00FF in UTF-8 after C3h, and their code page 437 form
    static const std::map<unsigned char, char> letters = {
        {0xA4, '\x84'}, {0xB6, '\x94'}, {0xBC, '\x81'}, {0x9F, '\xE1'},
        {0x84, '\x8E'}, {0x96, '\x99'}, {0x9C, '\x9A'},
    };
    std::vector<std::string> out;
    for (const std::string& w : utf8_words) {
        std::string converted;
        bool good = true;
        for (std::size_t i = 0; good && i < w.size(); ++i) {
            const auto c = static_cast<unsigned char>(w[i]);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                converted.push_back(static_cast<char>(c));
            } else if (c == 0xC3 && i + 1 < w.size() &&
                       letters.count(static_cast<unsigned char>(w[i + 1])) != 0) {
                // Moves past the second byte as well: C3h B6h becomes the single byte 94h. The
                // test of i + 1 above keeps a word cut off after C3h from being read past its end.
                converted.push_back(letters.at(static_cast<unsigned char>(w[++i])));
            } else {
                good = false;
            }
        }
        if (good && !converted.empty()) {
            out.push_back(converted);
        }
    }
    return out;
}

// Returns early with the reason in missing when a session cannot be run or measured. The words go
// into the key files byte for byte, so they must already be in the code page the DOS program
// reads.
DosTimings measure_dos(const std::string& package, const std::string& testing, const std::string& dir,
                       const std::vector<std::string>& us_words, const std::vector<std::string>& de_words,
                       int rounds) {
    DosTimings t;
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
        t.missing = "no dosbox";
        return t;
    }
    const fs::path from(package);
    const fs::path clock = fs::path(testing) / "CLOCK.COM";
    if (!fs::exists(from / "SILBORA.COM") || !fs::exists(from / "QUILMAR/DE.PAT") || !fs::exists(clock)) {
        t.missing = "no DOS package with DE.PAT, or no CLOCK.COM (" + package + ")";
        return t;
    }
    const fs::path root = fs::path(dir) / "dos";
    const fs::path drive = root / "c";
    std::error_code error;
    // Old files must go first, since the batch appends to T.TXT and readings left from an earlier
    // run would be counted with the new ones.
    fs::remove_all(root, error);
    fs::create_directories(drive / "QUILMAR");
    for (const char* file : {"SILBORA.COM", "RESIDENT.COM", "SILBORA.MSG"}) {
        fs::copy_file(from / file, drive / file);
    }
    for (const char* file : {"USDICT.DH1", "USDICT.DH2", "USDICT.PAT", "DE.PAT"}) {
        fs::copy_file(from / "QUILMAR" / file, drive / "QUILMAR" / file);
    }
    fs::copy_file(clock, drive / "CLOCK.COM");
    write_file(drive / "ESC.KEY", std::string(1, key_escape));
    write_file(drive / "US.KEY", typed(us_words));
    write_file(drive / "DE.KEY", typed(de_words));
    // This RESIDENT runs once, before the first "start" reading, so its time falls in no interval.
    std::string batch = "@ECHO OFF\r\nRESIDENT > NUL\r\n";
    for (int i = 0; i < rounds; ++i) {
        batch += round_batch();
    }
    write_file(drive / "RUN.BAT", batch);
    // CALL brings control back to the autoexec section after the batch, so that exit is reached
    // and DOSBox ends by itself.
    write_file(root / "dosbox.conf",
               "[sdl]\nfullscreen=false\noutput=surface\n[dosbox]\nmachine=svga_s3\nmemsize=16\n"
               "[cpu]\ncore=normal\ncputype=auto\ncycles=fixed 100000\n[dos]\nxms=true\n"
               "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[autoexec]\nmount c \"" +
                   drive.string() + "\"\nc:\nCALL RUN.BAT\nexit\n");
    // With HOME set to the scratch directory, the user's own DOSBox settings there stay out of the
    // run. The dummy drivers need no display or sound card, and timeout kills DOSBox 5 seconds
    // after its first signal if it is still running.
    const std::string command = "cd '" + root.string() + "' && HOME='" + root.string() +
                                "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " +
                                std::to_string(dosbox_timeout_seconds) + " dosbox -conf dosbox.conf" +
                                " >dosbox.log 2>&1";
    if (std::system(command.c_str()) != 0) {
        t.missing = "DOSBox failed or timed out (" + (root / "dosbox.log").string() + ")";
        return t;
    }
    // "LABEL COUNT" lines: each interval is named by the reading that ends it
    std::map<std::string, std::vector<double>> intervals;
    std::istringstream lines(read_file(drive / "T.TXT"));
    double last = -1;
    for (std::string label; lines >> label;) {
        double steps = 0;
        lines >> steps;
        // A "start" reading closes no interval, so the gap between two rounds is left out.
        if (last >= 0 && label != "start") {
            // A count lower than the last means midnight passed. From 103,090,000,000 to 1,000,000
            // the sum is 1,000,000 + 103,090,749,440 - 103,090,000,000 = 1,749,440 steps, about
            // 1,466 ms.
            const double d = steps >= last ? steps - last : steps + steps_a_day - last;
            intervals[label].push_back(d / clock_steps_a_ms);
        }
        last = steps;
    }
    // "de_own" is the last label of a round, so a full count of it shows that the batch got to the
    // end of each round.
    if (intervals["de_own"].size() != static_cast<std::size_t>(rounds)) {
        t.missing = "the sessions did not all run (" + (drive / "T.TXT").string() + ")";
        return t;
    }
    t.rounds = rounds;
    t.clock = median(intervals["clock"]);
    t.us_resident = median(intervals["us_resident"]);
    t.de_resident = median(intervals["de_resident"]);
    t.us_title = median(intervals["us_title"]);
    t.de_title = median(intervals["de_title"]);
    const auto us_n = static_cast<double>(us_words.size());
    const auto de_n = static_cast<double>(de_words.size());
    // Taking off the title session removes the program's start, its end and the clock reading,
    // which both sessions contain. With 900 ms for 100 words and 400 ms for the title, a word
    // costs 5 ms.
    t.us_word = (median(intervals["us_words"]) - t.us_title) / us_n;
    t.de_word = (median(intervals["de_words"]) - t.de_title) / de_n;
    t.us_own_word = (median(intervals["us_own"]) - t.us_title) / us_n;
    t.de_own_word = (median(intervals["de_own"]) - t.de_title) / de_n;
    // Only a finished measurement clears the directory; the failures above keep the log or the
    // readings their messages point to.
    fs::remove_all(root, error);
    return t;
}

WebTimings measure_web(const std::string& node, const std::string& script, const std::string& node_modules,
                       const std::string& silbora, int rounds) {
    WebTimings t;
    // CMake gives a program it did not find a value ending in NOTFOUND, which counts here as no
    // node.
    if (node.empty() || node.find("NOTFOUND") != std::string::npos) {
        t.missing = "no node";
        return t;
    }
    // Error output joins the pipe, so node's own complaints can become the reason given in
    // missing.
    const std::string command = "'" + node + "' '" + script + "' '" + silbora + "' '" + node_modules + "' " +
                                std::to_string(rounds) + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        t.missing = "cannot run node";
        return t;
    }
    // "title LANGUAGE MS" lines, else a line saying why not
    std::map<std::string, std::vector<double>> titles;
    std::string said;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char language[32] = {};
        double ms = 0;
        // The width 31 leaves room for the closing zero in language. A line lacking either field
        // is kept as text for the message.
        if (std::sscanf(line, "title %31s %lf", language, &ms) == 2) {
            titles[language].push_back(ms);
        } else {
            said += line;
        }
    }
    pclose(pipe);
    if (titles["us"].empty() || titles["de"].empty()) {
        // When said is empty or holds only newlines, the search gives npos, and npos + 1 wraps to
        // 0, so everything is erased and the fixed message is used.
        said.erase(said.find_last_not_of('\n') + 1);
        t.missing = said.empty() ? "the page's script measured nothing" : said;
        return t;
    }
    t.us_title = median(titles["us"]);
    t.de_title = median(titles["de"]);
    return t;
}

}  // namespace bench

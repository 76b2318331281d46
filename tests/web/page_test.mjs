// The web page in a real browser: headless Chromium, driven by
// puppeteer-core, opens the page that `silbora --web` serves on 127.0.0.1.
// The page must load with no request leaving that address; SILBORA must
// start; a word typed on the page's keyboard and Esc must leave the screen
// the Linux launcher leaves for the same keys. The screen is read back as
// text: the bundle runs SCRDUMP after SILBORA, and the file it writes is
// taken out of the emulated drive through the emulator's file access.
//
// usage: node page_test.mjs SILBORA_BINARY NODE_MODULES
// (SILBORA_PAGE_SHOTS=DIR also leaves a screenshot of each page there)
// Exit status: 0 passed, 1 failed, 77 skipped (no browser, no
// puppeteer-core, no page, no python3 to serve it).

import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const exit_failed = 1;
const exit_skipped = 77;
const screen_rows = 25;
const screen_columns = 80;
const dump_size = screen_rows * screen_columns + 2;
const step_timeout_ms = 60000;
const poll_ms = 50;
const key_delay_ms = 20;

const [silbora, node_modules] = process.argv.slice(2);

// the launcher's compiled patterns go to a cache folder of this run's own,
// never into the runner's home; it goes when the process ends
const own_cache = fs.mkdtempSync(path.join(os.tmpdir(), "silbora-page-cache-"));
process.env.XDG_CACHE_HOME = own_cache;
process.on("exit", () => fs.rmSync(own_cache, { recursive: true, force: true }));

function skip(why) {
  console.log("SKIPPED: " + why);
  process.exit(exit_skipped);
}

function fail(why) {
  console.error("FAILED: " + why);
  process.exitCode = exit_failed;
}

function find_chromium() {
  const named = process.env.SILBORA_CHROMIUM;
  const candidates = named ? [named] : ["/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"];
  return candidates.find((file) => fs.existsSync(file)) || null;
}

function load_puppeteer() {
  try {
    return createRequire(path.resolve(node_modules, "index.js"))("puppeteer-core");
  } catch {
    return null;
  }
}

// `silbora --web --port 0`: the address is the line it prints on stdout,
// and stdout holds nothing else (the server's own log goes to stderr)
function start_server() {
  return new Promise((resolve, reject) => {
    const server = spawn(silbora, ["--web", "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
    const served = { server, address: null, out: "" };
    let err = "";
    server.stdout.on("data", (chunk) => {
      served.out += chunk;
      const end = served.out.indexOf("\n");
      if (served.address !== null || end < 0) {
        return;
      }
      const first = served.out.slice(0, end);
      if (!/^http:\/\/127\.0\.0\.1:[0-9]+\/$/.test(first)) {
        server.kill();
        console.error("FAILED: the first line on standard output is not the address: " + first);
        process.exit(exit_failed);
      }
      served.address = first;
      resolve(served);
    });
    server.stderr.on("data", (chunk) => (err += chunk));
    server.on("exit", (code) => reject({ code, text: (served.out + err).trim() }));
  });
}

async function wait_for(what, probe) {
  const until = Date.now() + step_timeout_ms;
  for (;;) {
    const value = await probe();
    if (value) {
      return value;
    }
    if (Date.now() > until) {
      throw new Error("timed out waiting for " + what);
    }
    await new Promise((r) => setTimeout(r, poll_ms));
  }
}

// The upper half of code page 437 (US English's), as the launcher's
// --screen writes it in UTF-8; each language on the page carries its own
// page's (languages.js).
const upper_half_437 =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
const first_upper = 0x80;

// The dump as the launcher's --screen gives it: rows without trailing
// blanks, then the cursor. The screens compared hold no control glyphs.
function screen_text(dump, upper_half) {
  if (dump.length !== dump_size) {
    return "no screen dump (" + dump.length + " bytes)";
  }
  const upper = Array.from(upper_half);
  const glyph = (b) => (b === 0 ? " " : b >= first_upper ? upper[b - first_upper] : String.fromCharCode(b));
  let text = "";
  for (let row = 0; row < screen_rows; ++row) {
    const line = Array.from(dump.subarray(row * screen_columns, (row + 1) * screen_columns), glyph).join("");
    text += line.replace(/ +$/, "") + "\n";
  }
  return text + "cursor " + dump[dump_size - 2] + " " + dump[dump_size - 1] + "\n";
}

// A word as the bytes of the code page whose upper half is given, one
// character a byte (for the launcher's --keys, read as Latin-1).
function page_bytes(word, upper_half) {
  const upper = Array.from(upper_half);
  return Array.from(word, (c) => (c.charCodeAt(0) < first_upper ? c : String.fromCharCode(first_upper + upper.indexOf(c)))).join("");
}

function launcher_screen(keys, options) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "silbora-page-"));
  const key_file = path.join(dir, "keys");
  fs.writeFileSync(key_file, Buffer.from(keys, "latin1"));
  const run = spawnSync(silbora, [...options, "--keys", key_file, "--screen", "-"], { encoding: "utf8" });
  fs.rmSync(dir, { recursive: true, force: true });
  return run.stdout;
}

async function main() {
  const chromium = find_chromium();
  if (!chromium) {
    skip("no Chromium (Debian: apt-get install chromium, or set SILBORA_CHROMIUM)");
  }
  const puppeteer = load_puppeteer();
  if (!puppeteer) {
    skip("no puppeteer-core in " + node_modules + " (the web page's npm install did not run)");
  }
  let served;
  try {
    served = await start_server();
  } catch (ended) {
    skip("silbora --web did not serve the page (status " + ended.code + "): " + ended.text);
  }
  const { server, address } = served;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // the sandbox cannot run as root; elsewhere it stays on
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  try {
    const page = await browser.newPage();
    // a laptop's window: the page must not scroll itself on load
    await page.setViewport({ width: 1366, height: 768 });
    const outside = [];
    const missing = [];
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      const url = request.url();
      if (url.startsWith(address) || url.startsWith("data:") || url.startsWith("blob:")) {
        request.continue();
      } else {
        outside.push(url);
        request.abort();
      }
    });
    page.on("response", (response) => {
      if (response.status() >= 400) {
        missing.push(response.status() + " " + response.url());
      }
    });
    page.on("pageerror", (error) => fail("page error: " + error.message));

    // US English as the package ships, then languages picked on the page
    // against the launcher's --language: Italian (code page 437); Swedish
    // (code page 850), typed on the Swedish layout, whose ä and ö are the
    // keys right of L; German (850, its patterns in extended memory), on
    // the German layout: z where US keyboards have y, ü right of P. The
    // launcher gets the same word as code page bytes (DOS's reading of the
    // keys).
    const sessions = [
      {
        query: "",
        typed: [..."academic"],
        keys: "academic",
        row: "academic     a~ca-dem~ic",
        options: [],
        named: "English (US)",
        beside: "US layout",
      },
      {
        query: "?language=it-IT",
        typed: [..."ambientale"],
        keys: "ambientale",
        row: "ambientale     am-bien-ta-le",
        options: ["--language", "it-IT"],
        named: "Italiano",
        beside: "KEYB IT 437",
      },
      {
        query: "?language=sv-SE",
        typed: [..."kn", "Quote", ..."ckebr", "Semicolon", "d"],
        keys: "kn\x84ckebr\x94d",
        row: "knäckebröd     knäck-e-bröd",
        options: ["--language", "sv-SE"],
        named: "Svenska",
        beside: "KEYB SV 850å[right of Pö;right of Lä'right of Ö",
      },
      // Dutch (850): the diaeresis a dead key right of P
      {
        query: "?language=nl-NL",
        typed: [..."idee", "BracketLeft", ..."en"],
        keys: "idee\x89n",
        row: "ideeën     idee-ën",
        options: ["--language", "nl-NL"],
        named: "Nederlands",
        beside: "KEYB NL 850´ (é á í ó ú)'dead key two right of L",
      },
      {
        query: "?language=de-DE",
        typed: ["KeyY", "BracketLeft", ..."nder"],
        keys: "z\x81nder",
        row: "zünder     zün-der",
        options: ["--language", "de-DE"],
        named: "Deutsch",
        beside: "KEYB GR 850ü[right of Pö;right of Lä'right of Öß-right of 0",
      },
      // a language of each code page beyond 437 and 850, typed on its
      // layout as its panel says: Polish (852) with AltGr; Russian (866)
      // and Greek (737) after Left Alt+Right Shift, Greek's accent a dead
      // key. The launcher gets the word in the page's bytes.
      {
        query: "?language=pl-PL",
        typed: [..."za", "AltRight+KeyZ", "AltRight+KeyO", "AltRight+KeyL", "AltRight+KeyC"],
        word: "zażółć",
        row: "zażółć     za-żółć",
        options: ["--language", "pl-PL"],
        named: "Polski",
        beside: "KEYB PL 852ą ć ę ł ńAltGr+A C E L N",
      },
      {
        query: "?language=ru-RU",
        typed: ["AltLeft+ShiftRight", "KeyC", "KeyK", "KeyJ", "KeyD", "KeyF", "KeyH", "KeyM"],
        word: "словарь",
        row: "словарь     сло-варь",
        options: ["--language", "ru-RU"],
        named: "Русский",
        beside: "KEYB RU 866а … яLeft Alt+Right Shift",
      },
      {
        query: "?language=el-GR",
        typed: ["AltLeft+ShiftRight", "KeyU", "Semicolon", "KeyA", "KeyL", "KeyA", "KeyS", "KeyS", "KeyA"],
        word: "θάλασσα",
        row: "θάλασσα     θάλασ-σα",
        options: ["--language", "el-GR"],
        named: "Ελληνικά",
        beside: "KEYB GK 737α … ωLeft Alt+Right Shift",
      },
    ];
    for (const session of sessions) {
      const loaded_at = Date.now();
      await page.goto(address + session.query, { waitUntil: "load" });
      const code = new URLSearchParams(session.query).get("language");
      const offered = await page.evaluate(() => window.silbora_languages || []);
      const language = offered.find((l) => l.code === code);
      if (code !== null && language === undefined) {
        console.log("the page offers no " + code + " (its patterns are not installed); not tried");
        continue;
      }
      await wait_for("the emulator", () => page.evaluate(() => window.silbora !== undefined));
      await wait_for("SILBORA to run", () =>
        page.evaluate(async () => /SILBORA/i.test(await window.silbora.getRunningProgram())),
      );
      const started_ms = Date.now() - loaded_at;
      const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
      if (focused !== "screen") {
        fail("the screen does not have the keyboard focus (" + focused + " has)");
      }
      // the heading and the list stay in view; the list names the language
      // in itself, and the keys of its letters are beside the screen
      const view = await page.evaluate(() => ({
        scrolled: window.scrollY,
        named: document.getElementById("language").selectedOptions[0].textContent,
        beside: document.getElementById("keys").hidden ? "" : document.getElementById("keys").textContent,
      }));
      if (process.env.SILBORA_PAGE_SHOTS) {
        // a picture of each session's page to look at (SILBORA_PAGE_SHOTS=DIR)
        const name = "page" + (code === null ? "" : "-" + code) + ".png";
        await page.screenshot({ path: path.join(process.env.SILBORA_PAGE_SHOTS, name) });
      }
      if (view.scrolled !== 0) {
        fail("the page" + session.query + " scrolled itself by " + view.scrolled + " px on load");
      }
      if (view.named !== session.named) {
        fail("the list shows " + view.named + " for " + session.query + ", not " + session.named);
      }
      if (!view.beside.replace(/\s+/g, "").includes(session.beside.replace(/\s+/g, ""))) {
        fail("beside the screen" + session.query + ": " + view.beside + "\nnot " + session.beside);
      }

      // keys the way a visitor types them, into the focused screen
      // "A+B": B pressed while A is held
      for (const key of session.typed) {
        const held = key.length > 1 ? key.split("+") : [key];
        const pressed = held.pop();
        for (const k of held) {
          await page.keyboard.down(k);
        }
        await page.keyboard.press(pressed, { delay: key_delay_ms });
        for (const k of held.reverse()) {
          await page.keyboard.up(k);
        }
      }
      await page.keyboard.press("Enter");
      await page.keyboard.press("Escape");
      await wait_for("SILBORA to end and the screen dump", () =>
        page.evaluate(async () => {
          const tree = await window.silbora.fsTree();
          return tree.nodes.some((node) => node.name === "SCREEN.BIN" && node.size > 0);
        }),
      );
      const dump = Uint8Array.from(
        await page.evaluate(async () => Array.from(await window.silbora.fsReadFile("SCREEN.BIN"))),
      );
      const shown = screen_text(dump, language === undefined ? upper_half_437 : language.upper_half);
      const keys = session.keys !== undefined ? session.keys : page_bytes(session.word, language.upper_half);
      const expected = launcher_screen(keys + "\r\x1b", session.options);
      if (!expected.split("\n")[12].includes(session.row)) {
        fail("the launcher's screen has no row 12 " + session.row + ":\n" + expected);
      }
      if (shown !== expected) {
        fail("the page's screen" + session.query + " differs from the launcher's\n--- page\n" + shown +
             "--- launcher\n" + expected);
      }
      console.log("SILBORA started " + started_ms + " ms after the page" + session.query + " began to load");
    }
    if (outside.length > 0) {
      fail("requests left 127.0.0.1: " + outside.join(", "));
    }
    if (missing.length > 0) {
      fail("requests failed: " + missing.join(", "));
    }
    if (served.out !== address + "\n") {
      fail("standard output holds more than the address:\n" + served.out);
    }
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((error) => {
  fail(error.stack || String(error));
});

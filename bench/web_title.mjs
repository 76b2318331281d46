// The web page to SILBORA's title, for the benchmark: headless Chromium
// (puppeteer-core) opens the page that `silbora --web` serves, each load in
// a fresh browser context (a first visit: nothing cached), and watches the
// canvas until the word prompt's row (row 10 of 25) is drawn while SILBORA
// runs: the title screen is complete once the program asks for a word.
// Writes "title us MS" and "title de MS" (German: ?language=de-DE) for each
// round, in milliseconds from the navigation's start; anything else it
// writes says why it could not measure.
//
// usage: node web_title.mjs SILBORA_BINARY NODE_MODULES ROUNDS

import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

const [silbora, node_modules, rounds_text] = process.argv.slice(2);
const rounds = Math.max(1, Number(rounds_text) || 1);
const timeout_ms = 60000;
const poll_ms = 10;
const prompt_row = 10;
const screen_rows = 25;
// lit pixels of the prompt's text; a cursor alone lights fewer
const least_lit = 60;

function find_chromium() {
  const named = process.env.SILBORA_CHROMIUM;
  const candidates = named ? [named] : ["/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"];
  return candidates.find((file) => fs.existsSync(file)) || null;
}

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn(silbora, ["--web", "--port", "0"], { stdio: ["ignore", "pipe", "ignore"] });
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      if (out.includes("\n")) {
        resolve({ server, address: out.slice(0, out.indexOf("\n")) });
      }
    });
    server.on("exit", (code) => reject(new Error("silbora --web ended with " + code)));
  });
}

// In the page: whether the prompt's row holds text while SILBORA runs, and
// the time since the navigation began.
async function probe(page) {
  return page.evaluate(async (row, rows, least) => {
    const now = performance.now();
    const canvas = document.getElementById("screen");
    if (window.silbora === undefined || canvas.width === 0 || canvas.height === 0) {
      return { now, shown: false };
    }
    const band = canvas.height / rows;
    const pixels = canvas
      .getContext("2d")
      .getImageData(0, Math.floor(row * band), canvas.width, Math.floor(band)).data;
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 0) {
        ++lit;
      }
    }
    if (lit < least) {
      return { now, shown: false };
    }
    const running = await window.silbora.getRunningProgram();
    return { now, shown: /SILBORA/i.test(running) };
  }, prompt_row, screen_rows, least_lit);
}

async function title_ms(browser, address) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 1366, height: 768 });
    await page.goto(address, { waitUntil: "domcontentloaded" });
    const until = Date.now() + timeout_ms;
    for (;;) {
      const seen = await probe(page);
      if (seen.shown) {
        return seen.now;
      }
      if (Date.now() > until) {
        throw new Error("no title within " + timeout_ms + " ms: " + address);
      }
      await new Promise((r) => setTimeout(r, poll_ms));
    }
  } finally {
    await context.close();
  }
}

async function main() {
  const chromium = find_chromium();
  if (!chromium) {
    console.log("no Chromium");
    return;
  }
  let puppeteer;
  try {
    puppeteer = createRequire(path.resolve(node_modules, "index.js"))("puppeteer-core");
  } catch {
    console.log("no puppeteer-core in " + node_modules);
    return;
  }
  const { server, address } = await serve();
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  try {
    for (let i = 0; i < rounds; ++i) {
      console.log("title us " + (await title_ms(browser, address)).toFixed(0));
      console.log("title de " + (await title_ms(browser, address + "?language=de-DE")).toFixed(0));
    }
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((error) => {
  console.log(error.message || String(error));
});

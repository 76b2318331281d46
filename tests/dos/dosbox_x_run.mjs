// One run of a DOS test drive on DOSBox-X, the WebAssembly build from the
// emulators npm package, under Node: every file of DRIVE goes onto drive
// C:, the machine runs C:\RUN.BAT, and the files named after DRIVE are
// copied back into it when the batch has ended (a missing one is left
// out). The machine's settings are those of CONFIG, the DOSBox test's
// configuration, but for its [autoexec].
//
// usage: node dosbox_x_run.mjs NODE_MODULES CONFIG DRIVE TIMEOUT_SECONDS FILE...
// Exit status: 0 the batch ended, 1 it did not end in time or the machine
// failed.
//
// The emulator itself traps now and then (a WebAssembly RuntimeError:
// "unreachable", "null function or function signature mismatch"), a
// fault of the emulator, not of the DOS program; such a run is made again
// in a fresh process, at most six times in all, each trap reported on
// standard error. (Seen with a program whose standard output the shell
// redirected to a file: about one run in three traps, more under load.)
//
// The end of the batch is seen as a file it leaves, through the file tree:
// asking this build for a file that does not exist yet never answers.

import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

const done_file = "DONE.TXT";
const poll_ms = 50;
const attempts = 6;
const exit_trapped = 3;
const attempt_flag = "--attempt";

const one_attempt = process.argv[2] === attempt_flag;
const [node_modules, config, drive, timeout_seconds, ...wanted] = process.argv.slice(one_attempt ? 3 : 2);

const autoexec = "[autoexec]\n@echo off\nmount c .\nc:\nCALL RUN.BAT\nECHO done> " + done_file + "\n";

// CONFIG without its [autoexec] (which mounts a host folder), then ours
function settings() {
  const text = fs.readFileSync(config, "latin1");
  const start = text.search(/^\[autoexec\]/m);
  return (start < 0 ? text : text.slice(0, start)) + autoexec;
}

function drive_files(dir, prefix = "") {
  const files = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) {
      files.push(...drive_files(path.join(dir, entry.name), name + "/"));
    } else {
      files.push({ path: name, contents: new Uint8Array(fs.readFileSync(path.join(dir, entry.name))) });
    }
  }
  return files;
}

// the name a file of the drive's root has there (DOS writes capitals)
function found(tree, name) {
  const node = tree.nodes.find((n) => n.name.toUpperCase() === name.toUpperCase() && n.nodes === null);
  return node ? node.name : null;
}

async function main() {
  const require = createRequire(path.resolve(node_modules, "index.js"));
  require("emulators");
  const emulators = globalThis.emulators;
  emulators.pathPrefix = path.resolve(node_modules, "emulators/dist") + "/";

  const log = [];
  const ci = await emulators.dosboxXNode([
    { dosboxConf: settings(), jsdosConf: { version: "8" } },
    ...drive_files(drive),
  ]);
  ci.events().onStdout((text) => log.push(text));
  const until = Date.now() + Number(timeout_seconds) * 1000;
  let tree = await ci.fsTree();
  while (!found(tree, done_file)) {
    if (Date.now() > until) {
      throw new Error("the batch did not end in " + timeout_seconds + " s; the console said:\n" + log.join(""));
    }
    await new Promise((r) => setTimeout(r, poll_ms));
    tree = await ci.fsTree();
  }
  for (const name of wanted) {
    const there = found(tree, name);
    if (there) {
      fs.writeFileSync(path.join(drive, name), await ci.fsReadFile(there));
    }
  }
  await ci.exit();
}

function trapped(error) {
  return error instanceof WebAssembly.RuntimeError;
}

function report(error) {
  const lines = String(error.stack || error).split("\n");
  console.error(lines.slice(0, 4).join("\n"));
}

if (one_attempt) {
  // the trap comes from the emulator's own callbacks, outside main()
  process.on("uncaughtException", (error) => {
    report(error);
    process.exit(trapped(error) ? exit_trapped : 1);
  });
  main().then(
    () => process.exit(0),
    (error) => {
      report(error);
      process.exit(trapped(error) ? exit_trapped : 1);
    },
  );
} else {
  let status = 1;
  for (let attempt = 1; attempt <= attempts; ++attempt) {
    const run = spawnSync(process.execPath, [process.argv[1], attempt_flag, ...process.argv.slice(2)], {
      stdio: "inherit",
    });
    status = run.status === null ? 1 : run.status;
    if (status !== exit_trapped) {
      break;
    }
    console.error("DOSBox-X trapped (attempt " + attempt + " of " + attempts + ")");
  }
  process.exit(status === exit_trapped ? 1 : status);
}

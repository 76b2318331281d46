// The page's glue: starts the emulated PC on the bundle silbora.jsdos,
// draws its frames on the canvas and passes the keys typed on the canvas
// to it. The emulator's files are taken from this page's own folder.
//
// window.silbora holds the running machine's command interface once it
// has started (for the page's test).
"use strict";

(function () {
  const bundle_file = "silbora.jsdos";

  // the emulator's key numbers, by the browser's KeyboardEvent.code
  const key_numbers = {
    Escape: 256, Enter: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261,
    ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265,
    PageUp: 266, PageDown: 267, Home: 268, End: 269,
    CapsLock: 280, ScrollLock: 281, NumLock: 282,
    ShiftLeft: 340, ControlLeft: 341, AltLeft: 342,
    ShiftRight: 344, ControlRight: 345, AltRight: 346,
    Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47,
    Semicolon: 59, Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93,
    Backquote: 96, IntlBackslash: 348, NumpadEnter: 335,
  };
  const letter_a = 65;
  const digit_0 = 48;
  const numpad_0 = 320;
  const function_1 = 290;

  function key_number(code) {
    if (code in key_numbers) {
      return key_numbers[code];
    }
    let m = /^Key([A-Z])$/.exec(code);
    if (m) {
      return letter_a + m[1].charCodeAt(0) - "A".charCodeAt(0);
    }
    m = /^Digit([0-9])$/.exec(code);
    if (m) {
      return digit_0 + Number(m[1]);
    }
    m = /^Numpad([0-9])$/.exec(code);
    if (m) {
      return numpad_0 + Number(m[1]);
    }
    m = /^F([0-9]+)$/.exec(code);
    if (m && Number(m[1]) >= 1 && Number(m[1]) <= 12) {
      return function_1 + Number(m[1]) - 1;
    }
    return null;
  }

  const canvas = document.getElementById("screen");
  const status = document.getElementById("status");
  const context = canvas.getContext("2d");
  let image = null;

  function show_frame(rgb, rgba) {
    if (image === null || (rgb === null && rgba === null)) {
      return;
    }
    const pixels = image.data;
    if (rgba !== null) {
      pixels.set(rgba);
    } else {
      for (let from = 0, to = 0; from < rgb.length; from += 3, to += 4) {
        pixels[to] = rgb[from];
        pixels[to + 1] = rgb[from + 1];
        pixels[to + 2] = rgb[from + 2];
        pixels[to + 3] = 255;
      }
    }
    context.putImageData(image, 0, 0);
  }

  function pass_keys(ci) {
    const held = new Set();
    function handle(event, pressed) {
      const number = key_number(event.code);
      if (number === null) {
        return;
      }
      event.preventDefault();
      if (pressed) {
        held.add(number);
      } else if (!held.delete(number)) {
        return;
      }
      ci.sendKeyEvent(number, pressed);
    }
    canvas.addEventListener("keydown", (event) => handle(event, true));
    canvas.addEventListener("keyup", (event) => handle(event, false));
    // keys held when the canvas loses the focus are let go
    canvas.addEventListener("blur", () => {
      for (const number of held) {
        ci.sendKeyEvent(number, false);
      }
      held.clear();
    });
  }

  // The language picked (?language=CODE): its LANGUAGE.BAT beside the
  // bundle, which the machine's start runs before SILBORA.BAT. The list
  // (languages.js) comes from the build; US English needs no batch.
  const languages = window.silbora_languages || [];
  const picked = new URLSearchParams(window.location.search).get("language");
  const language = languages.find((l) => l.code === picked) || null;

  function language_files() {
    if (language === null) {
      return [];
    }
    const bytes = Uint8Array.from(language.batch, (c) => c.charCodeAt(0));
    return [{ path: "LANGUAGE.BAT", contents: bytes }];
  }

  // Where each DOS keyboard layout has the letters beyond US English's
  // keys: the letter, the key as a US keyboard labels it, and how to find
  // it. To add one: the layout's KEYB name and its letters.
  const layout_letters = {
    uk: [["£", "Shift+3", "over 3"], ['"', "Shift+2", "over 2 (@ is Shift+')"]],
    nl: [["´ (é á í ó ú)", "'", "dead key two right of L, then the letter"], ["` (è à ì ò ù)", "Shift+'", "the same key with Shift"],
         ["¨ (ë ï ä ö ü)", "[", "dead key right of P, then the letter"], ["^ (ê â î ô û)", "Shift+[", "the same key with Shift"],
         ["É È Ï Ü", "Shift", "the capitals: Shift with the letter (no Ë, Ê)"]],
    sv: [["å", "[", "right of P"], ["ö", ";", "right of L"], ["ä", "'", "right of Ö"]],
    sp: [["ñ", ";", "right of L"], ["´ (á, é, í, ó, ú)", "'", "dead key right of Ñ, then the vowel"], ["¨ (ü)", "Shift+'", "the same key with Shift, then u"],
         ["` (à, è, ò)", "[", "dead key right of P, then the vowel"], ["ç", "\\", "right of ´"], ["·", "Shift+3", "over 3 (l·l)"]],
    it: [["è", "[", "right of P (é with Shift)"], ["ò", ";", "right of L"], ["à", "'", "right of Ò"], ["ù", "\\", "right of À"], ["ì", "=", "right of '"]],
    gr: [["ü", "[", "right of P"], ["ö", ";", "right of L"], ["ä", "'", "right of Ö"], ["ß", "-", "right of 0"], ["z, y", "Y, Z", "swapped"]],
    // (the layouts below as DOS's KEYB lays them out in this emulator, tried key by key)
    pl: [["ą ć ę ł ń", "AltGr+A C E L N", "right Alt with the letter"], ["ó ś", "AltGr+O S", "the same"],
         ["ż ź", "AltGr+Z X", "the same"], ["Ą … Ż", "Shift+AltGr", "the capitals: Shift too"]],
    cz: [["ě š č ř ž", "2 3 4 5 6", "the number row"], ["ý á í é", "7 8 9 0", "the number row"],
         ["ú ů", "[ ;", "right of P, right of L"], ["ˇ (ď ť ň Č Ř)", "Shift+=", "dead key left of Backspace, then the letter"],
         ["´ (ó É)", "=", "the same key without Shift, then the letter"], ["° (Ů)", "Shift+`", "dead key left of 1, then U"]],
    sk: [["ľ š č ť ž", "2 3 4 5 6", "the number row"], ["ý á í é", "7 8 9 0", "the number row"],
         ["ú ä ň ô", "[ ] \\ ;", "right of P, then on; right of L"], ["ˇ (ď Č Ľ)", "Shift+=", "dead key left of Backspace, then the letter"],
         ["´ (ó ĺ ŕ)", "=", "the same key without Shift, then the letter"], ["z, y", "Y, Z", "swapped"]],
    hr: [["š đ ž", "[ ] \\", "right of P"], ["č ć", "; '", "right of L"], ["Š … Ć", "Shift", "the capitals"], ["z, y", "Y, Z", "swapped"]],
    yu: [["š đ ž", "[ ] \\", "right of P"], ["č ć", "; '", "right of L"], ["Š … Ć", "Shift", "the capitals"], ["z, y", "Y, Z", "swapped"]],
    dk: [["æ ø", "; '", "right of L"], ["å", "[", "right of P"], ["´ (é)", "=", "dead key left of Backspace, then the vowel"],
         ["¨ (ü)", "]", "dead key right of Å, then the vowel"]],
    no: [["ø æ", "; '", "right of L"], ["å", "[", "right of P"], ["´ (é)", "AltGr+=", "dead key left of Backspace, then the vowel"],
         ["¨ (ü)", "]", "dead key right of Å, then the vowel"]],
    is: [["ð", "[", "right of P"], ["æ", ";", "right of L"], ["ö", "-", "right of 0"], ["þ", "/", "right of ."],
         ["´ (á é í ó ú ý)", "'", "dead key right of Æ, then the vowel"]],
    ro: [["î â", "] \\", "right of [, whose ă the program takes for an editing key"], ["ş ţ (ș ț)", "; '", "right of L"],
         ["Ă Î Â Ş Ţ", "Shift", "the capitals (Ă with Shift+[)"]],
    hu: [["ö ü ó", "0 - =", "right of 9"], ["ő ú ű", "[ ] \\", "right of P"], ["é á", "; '", "right of L"],
         ["í", "`", "left of 1"], ["Ö … Í", "Shift", "the capitals"]],
    ru: [["а … я", "Left Alt+Right Shift", "first, for the Cyrillic letters"],
         ["х ъ", "[ ]", "right of P"], ["ж э", "; '", "right of L"], ["б ю", ", .", "right of M"], ["ё", "`", "left of 1"]],
    gk: [["α … ω", "Left Alt+Right Shift", "first, for the Greek letters"],
         ["θ ψ ω ξ", "U C V J", "as a Greek keyboard"], ["ς", "W", "final sigma"],
         ["΄ (ά έ ή ί ό ύ ώ)", ";", "dead key right of L, then the vowel"], ["¨ (ϊ ϋ)", "Shift+;", "the same key with Shift"]],
  };

  function show_keys() {
    const panel = document.getElementById("keys");
    const table = document.getElementById("key-table");
    const letters = language === null ? [] : layout_letters[language.keyboard] || [];
    document.getElementById("keyb").textContent =
      language === null ? "US layout, code page 437" : "KEYB " + language.keyboard.toUpperCase() + " " + language.code_page;
    for (const [letter, key, where] of letters) {
      const row = table.insertRow();
      row.insertCell().textContent = letter;
      const kbd = document.createElement("kbd");
      kbd.textContent = key;
      row.insertCell().appendChild(kbd);
      row.insertCell().textContent = where;
    }
    panel.hidden = false;
  }

  function offer_languages() {
    const select = document.getElementById("language");
    for (const l of languages) {
      const option = document.createElement("option");
      option.value = l.code;
      option.textContent = l.name;
      select.appendChild(option);
    }
    select.value = language === null ? "" : language.code;
    select.addEventListener("change", () => {
      const url = new URL(window.location.href);
      if (select.value === "") {
        url.searchParams.delete("language");
      } else {
        url.searchParams.set("language", select.value);
      }
      window.location.assign(url.href);
    });
  }

  async function start() {
    offer_languages();
    show_keys();
    // the page stays where it is: its heading and the list in view
    canvas.focus({ preventScroll: true });
    emulators.pathPrefix = new URL(".", document.baseURI).href;
    const response = await fetch(bundle_file);
    if (!response.ok) {
      throw new Error(bundle_file + ": " + response.status + " " + response.statusText);
    }
    const bundle = new Uint8Array(await response.arrayBuffer());
    const ci = await emulators.dosboxWorker([bundle, ...language_files()]);
    const events = ci.events();
    events.onFrameSize((width, height) => {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
    });
    if (ci.width() > 0 && ci.height() > 0) {
      canvas.width = ci.width();
      canvas.height = ci.height();
      image = context.createImageData(ci.width(), ci.height());
    }
    events.onFrame(show_frame);
    events.onExit(() => {
      status.textContent = "The PC has stopped. Reload the page to start it again.";
    });
    pass_keys(ci);
    status.textContent = "Running.";
    window.silbora = ci;
  }

  start().catch((error) => {
    status.textContent = "The PC could not start: " + error.message;
    console.error(error);
  });
})();

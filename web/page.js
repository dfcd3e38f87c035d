// The page around the game: checks what the browser offers, takes the save
// lock, shows the loading bar, keeps the save folder in IndexedDB and hands
// the page's events (first tap, visibility, back) to the game.
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("bar-fill");
  const statusLine = document.getElementById("status");
  const messageBox = document.getElementById("message");
  const noticeBox = document.getElementById("notice");
  const SAVE_DIR = "/save";
  const FLUSH_AFTER_MS = 100; // a write reaches IndexedDB within the store's 0.2 s bound
  let running = false;

  function message(text) {
    loading.hidden = true;
    messageBox.textContent = text;
    messageBox.hidden = false;
    console.warn("parking: " + text);
  }
  function pageNotice(text) {
    noticeBox.textContent = text;
    noticeBox.hidden = false;
    setTimeout(() => { noticeBox.hidden = true; }, 6000);
  }
  // In the game's own toast once it runs, on the page before.
  function notice(text) {
    if (running) Module.ccall("parking_web_notice", null, ["string"], [text]);
    else pageNotice(text);
  }

  if (!document.createElement("canvas").getContext("webgl2")) {
    message("This game needs WebGL 2, which this browser does not offer (or has turned off). " +
            "A current Chrome, Firefox, Safari or Edge runs it.");
    return;
  }
  if (typeof SharedArrayBuffer === "undefined" || !self.crossOriginIsolated) {
    message("This page must be served with cross-origin isolation (as scripts/web --serve does) for the game's threads.");
    return;
  }

  // ---- saves: /save lives in IndexedDB
  let storage = true, flushTimer = 0, flushing = false, again = false;
  function flush() {
    flushTimer = 0;
    if (!storage) return;
    if (flushing) { again = true; return; }
    flushing = true;
    FS.syncfs(false, (err) => {
      flushing = false;
      if (err) notice("Some progress could not be saved.");
      if (again) { again = false; flush(); }
    });
  }
  function mountSaves() {
    FS.mkdir(SAVE_DIR);
    FS.mount(IDBFS, {}, SAVE_DIR);
    addRunDependency("saves");
    let done = false;
    const finish = (err) => {
      if (done) return;
      done = true;
      if (err) {
        storage = false;
        Module.storageRefused = String(err && err.message || err);
        console.warn("parking: browser storage refused (" + Module.storageRefused + "); playing in memory");
      }
      removeRunDependency("saves");
    };
    try { FS.syncfs(true, finish); } catch (e) { finish(e); }
  }

  // ---- the module
  window.Module = {
    canvas: canvas,
    arguments: (new URLSearchParams(location.search).get("args") || "").split(" ").filter(Boolean),
    preRun: [mountSaves],
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus: (t) => {
      // The data package reports "Downloading data... (done/total)".
      const m = /\((\d+)\/(\d+)\)/.exec(t || "");
      if (m && +m[2] > 0) {
        const part = +m[1] / +m[2];
        fill.style.width = (part * 100).toFixed(1) + "%";
        statusLine.textContent = "Loading " + Math.round(part * 100) + "%";
      } else if (t) {
        statusLine.textContent = t.replace("...", "…");
      }
    },
    onAbort: (what) => { message("The game stopped: " + what + ". Reload the page to start again."); },
    saveWritten: () => { if (!flushTimer) flushTimer = setTimeout(flush, FLUSH_AFTER_MS); },
    // True once every write so far is in IndexedDB (tests wait for it).
    savesSettled: () => !flushTimer && !flushing && !again,
    onGameRunning: () => {
      running = true;
      loading.hidden = true;
      Module.runningAt = performance.now();
      setTimeout(showTurn, 0);  // after this call: the game's frames run from here on
      if (Module.storageRefused)
        notice("This browser keeps no saves here (private window or no room): progress lasts until the page closes.");
    },
    onGameEnded: () => { running = false; turnBox.hidden = true; message("The game has ended. Reload the page to play again."); },
    // A console script, as --exec runs it: {status, out, err}.
    runScript: (text) => {
      const status = Module.ccall("parking_web_run_script", "number", ["string"], [String(text)]);
      return { status: status, out: UTF8ToString(Module._parking_web_script_output(0)),
               err: UTF8ToString(Module._parking_web_script_output(1)) };
    },
  };

  // A data package that fails to load says so instead of leaving a blank canvas.
  window.addEventListener("error", (e) => {
    if (!running) message("The game's data could not be loaded (" + (e.message || "network error") +
                          "). Check the connection and reload the page.");
  });

  // ---- the first tap: full screen, landscape and sound, where the browser allows them
  let firstTap = true;
  function landscapeFullScreen() {
    const root = document.documentElement;
    if (root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({ navigationUI: "hide" }).then(() => {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
      }).catch(() => {});
    }
  }
  function onFirstTap() {
    if (!firstTap) return;
    firstTap = false;
    landscapeFullScreen();
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") sdl.audioContext.resume();
  }

  // ---- a phone held upright: the game's screens are laid out sideways, so the
  // page asks for the phone turned, and a level in play is paused under it (as
  // its own pause button would; leaving the app is not what happened, so no
  // app-open ad on the way back). A tap on it tries full screen and landscape again.
  const turnBox = document.getElementById("turn");
  const turnWords = document.getElementById("turn-words");
  const upright = window.matchMedia("(orientation: portrait) and (pointer: coarse)");
  function showTurn() {
    const show = running && upright.matches;
    if (show === !turnBox.hidden) return;
    // In the game's language, which the player may have changed since the last time.
    if (show) turnWords.textContent = Module.ccall("parking_web_turn_words", "string", [], []);
    turnBox.hidden = !show;
    if (show) Module.runScript("press PauseBtn\n");  // fails quietly where there is none to press
  }
  upright.addEventListener("change", showTurn);
  turnBox.addEventListener("click", landscapeFullScreen);

  // ---- the drawing buffer's size. SDL draws the canvas's CSS box times the
  // device pixel ratio; a phone at 3x would fill 2532x1170 pixels, more than
  // its GPU fills at a steady pace. The ratio SDL reads is held to 2 and to
  // about 1920x1080 pixels in all (never under one pixel a CSS pixel); the
  // browser scales the canvas up to the screen's pixels for free.
  const MAX_RATIO = 2, MAX_PIXELS = 1920 * 1080;
  const ratioOf = Object.getOwnPropertyDescriptor(window, "devicePixelRatio") ||
                  Object.getOwnPropertyDescriptor(Window.prototype, "devicePixelRatio");
  if (ratioOf && ratioOf.get && ratioOf.configurable !== false) {
    const deviceRatio = () => ratioOf.get.call(window) || 1;
    Object.defineProperty(window, "devicePixelRatio", {
      configurable: true,
      get: () => {
        const r = canvas.getBoundingClientRect(), area = Math.max(1, r.width * r.height);
        const fits = Math.max(1, Math.min(MAX_RATIO, Math.sqrt(MAX_PIXELS / area)));
        return Math.min(deviceRatio(), fits);
      },
    });
    Module.deviceRatio = deviceRatio;  // the screen's own, for tests
  }

  // SDL sizes its pixels on the window's resize; the safe area can change the
  // canvas's box without one (a notch's inset settling after a turn).
  if (window.ResizeObserver) {
    let box = "";
    new ResizeObserver(() => {
      const r = canvas.getBoundingClientRect(), now = r.width + "x" + r.height;
      if (box && now !== box) window.dispatchEvent(new Event("resize"));
      box = now;
    }).observe(canvas);
  }
  for (const ev of ["pointerdown", "touchstart", "keydown"]) window.addEventListener(ev, onFirstTap, { capture: true });
  // Sound may also start later than the first tap (the audio device opens with the game).
  window.addEventListener("pointerup", () => {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") sdl.audioContext.resume();
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // ---- the tab hidden and back: the app leaves and returns; saves go to IndexedDB now
  document.addEventListener("visibilitychange", () => {
    if (!running) return;
    Module._parking_web_pause(document.hidden ? 1 : 0);
    if (document.hidden) flush();
  });
  window.addEventListener("pagehide", flush);

  // ---- the browser's back button is the game's back key
  history.replaceState({ parking: "base" }, "");
  history.pushState({ parking: "game" }, "");
  window.addEventListener("popstate", () => {
    if (running) Module._parking_web_back();
    history.pushState({ parking: "game" }, "");
  });

  function start() {
    const s = document.createElement("script");
    s.src = "parking.js";
    s.onerror = () => message("The game could not be loaded (parking.js). Check the connection and reload the page.");
    document.body.appendChild(s);
  }

  // ---- one tab at a time: the save folder's lock
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request("parking-save", { ifAvailable: true }, (lock) => {
      if (!lock) {
        message("The game is already open in another tab or window. Close it, then reload this page.");
        return;
      }
      start();
      return new Promise(() => {}); // held for as long as the page lives
    });
  } else {
    start();
  }
})();

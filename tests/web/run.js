// The browser build's tests: the page served on 127.0.0.1, Debian's chromium
// headless (SwiftShader's WebGL 2) driven through puppeteer-core.
//   node run.js SITE_DIR OUT_DIR [--only NAME] [--desktop-shots DIR] [--bench FILE]
// Each test prints "ok NAME" or "FAIL NAME: why"; the exit status is 1 when any failed.
"use strict";
const fs = require("fs");
const path = require("path");
const { spawn } = require("child_process");
const puppeteer = require("puppeteer-core");
const { PNG } = require("./png");

const argv = process.argv.slice(2);
const site = argv[0], outDir = argv[1];
const opt = (name) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : null; };
const only = opt("--only"), desktopShots = opt("--desktop-shots"), benchFile = opt("--bench");
fs.mkdirSync(outDir, { recursive: true });

// ---- the server (web/serve.py, as scripts/web --serve runs it) and the browser
function serve() {
  return new Promise((resolve, reject) => {
    const p = spawn("python3", [path.join(__dirname, "../../web/serve.py"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
    p.stdout.on("data", (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve({ proc: p, url: m[0] });
    });
    p.on("exit", (c) => reject(new Error("the server stopped (" + c + ")")));
  });
}

let profiles = 0;
async function launch(extra = []) {
  const dir = fs.mkdtempSync(path.join(outDir, "profile-" + profiles++ + "-"));
  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-quic",
    "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--user-data-dir=" + dir, "--autoplay-policy=no-user-gesture-required", ...extra];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: process.env.PARKING_CHROMIUM || "/usr/bin/chromium", args, headless: true,
                            protocolTimeout: 600000 });
}

// A page of the game with its console recorded; `problems` are errors and WebGL complaints.
async function open(browser, url, viewport = { width: 1280, height: 720 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const log = [], problems = [];
  page.on("console", (m) => {
    const t = m.type() + ": " + m.text();
    log.push(t);
    if (m.type() === "error" || /WebGL|GL_INVALID|GL ERROR|INVALID_(OPERATION|ENUM|VALUE)/.test(m.text())) problems.push(t);
  });
  page.on("pageerror", (e) => { log.push("pageerror: " + e.message); problems.push("pageerror: " + e.message); });
  const t0 = Date.now();
  await page.goto(url);
  return { page, log, problems, t0 };
}

async function running(g, timeout = 120000) {
  await g.page.waitForFunction("window.Module && Module.runningAt", { timeout });
}

async function script(g, text) {
  const r = await g.page.evaluate((t) => Module.runScript(t), text);
  if (r.status !== 0) throw new Error("script failed (" + r.status + "): " + text.split("\n")[0] + "…: " + r.err.trim());
  return r.out;
}

async function pref(g, key) { return parseInt((await script(g, "pref " + key + "\n")).trim(), 10); }

// Saves a screenshot the game takes of itself (its `screenshot` command) out of the page.
async function shot(g, name) {
  const file = "/tmp/" + name + ".png";
  await script(g, "screenshot " + file + "\n");
  const bytes = await g.page.evaluate((f) => Array.from(Module.FS.readFile(f)), file);
  const out = path.join(outDir, name + ".png");
  fs.writeFileSync(out, Buffer.from(bytes));
  return out;
}

// The same, both pictures first averaged down to the smaller one's size in
// whole blocks (pictures of one shape at different pixel counts).
function meanDiffScaled(a, b) {
  const pa = PNG.read(fs.readFileSync(a)), pb = PNG.read(fs.readFileSync(b));
  const w = 422, h = Math.round(w * pa.height / pa.width);
  const down = (p) => {
    const out = new Float64Array(w * h * 3), n = new Float64Array(w * h);
    for (let y = 0; y < p.height; ++y)
      for (let x = 0; x < p.width; ++x) {
        const X = Math.min(w - 1, Math.floor(x * w / p.width)), Y = Math.min(h - 1, Math.floor(y * h / p.height));
        const i = (y * p.width + x) * 4, o = Y * w + X;
        for (let c = 0; c < 3; ++c) out[o * 3 + c] += p.rgba[i + c];
        ++n[o];
      }
    for (let o = 0; o < w * h; ++o) for (let c = 0; c < 3; ++c) out[o * 3 + c] /= n[o];
    return out;
  };
  const da = down(pa), db = down(pb);
  let sum = 0;
  for (let i = 0; i < da.length; ++i) sum += Math.abs(da[i] - db[i]);
  return sum / da.length / 255;
}

// Mean absolute difference of two pictures' channels, as a share of full scale.
function meanDiff(a, b) {
  const pa = PNG.read(fs.readFileSync(a)), pb = PNG.read(fs.readFileSync(b));
  if (pa.width !== pb.width || pa.height !== pb.height)
    throw new Error(`sizes differ: ${pa.width}x${pa.height} vs ${pb.width}x${pb.height}`);
  let sum = 0, n = 0;
  for (let i = 0; i < pa.rgba.length; i += 4)
    for (let c = 0; c < 3; ++c) { sum += Math.abs(pa.rgba[i + c] - pb.rgba[i + c]); ++n; }
  return sum / n / 255;
}

// The scripted pictures, also run by the desktop build (see tests/web/shots.cfg).
const SHOTS_SCRIPT = fs.readFileSync(path.join(__dirname, "shots.cfg"), "utf8");
const FIXED = "";  // the console's fixed frame time, as the desktop's scripted checks use
const EASY1 = "pref CarSelect 1\npref mode 1\npref ControlScheme 3\nset MainMenu.LevelNo 1\nscene 2\nwait 5.5\n";

// Two fingers at once, as a phone sends them: held down until `up`.
async function fingers(g, points, type) {
  if (!g.cdp) g.cdp = await g.page.target().createCDPSession();
  await g.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : points });
}

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test("menu", async (ctx) => {
  const g = await open(ctx.browser, ctx.url);
  await running(g);
  await script(g, "wait 3\n");
  const scene = (await script(g, "scene\n")).trim();
  if (scene !== "1") throw new Error("the page shows scene " + scene + ", not the menu (1)");
  ctx.figures.menuMs = Math.round(await g.page.evaluate(() => Module.runningAt)) ;
  if (g.problems.length) throw new Error("console problems: " + g.problems.join(" | "));
  await g.page.close();
});

test("easy1-touch", async (ctx) => {
  const g = await open(ctx.browser, ctx.url);
  await running(g);
  await script(g, FIXED + EASY1);
  const cash0 = await pref(g, "Cash");
  // The throttle pedal (right) and the steering wheel held still (left), where a
  // level lays them out at 1280x720 CSS pixels: Easy 1 parks driving straight on.
  const pts = [{ x: 1110, y: 470, id: 1 }, { x: 320, y: 420, id: 2 }];
  await fingers(g, pts, "touchStart");
  let paid = false;
  for (let i = 0; i < 40 && !paid; ++i) {
    await script(g, "step 15\n");
    if (i === 4) await shot(g, "easy1-driving");
    paid = (await pref(g, "Cash")) >= cash0 + 500;
    if (!paid && i === 39) break;
  }
  await fingers(g, [], "touchEnd");
  for (let i = 0; i < 30 && !paid; ++i) {
    await script(g, "step 15\n");
    paid = (await pref(g, "Cash")) >= cash0 + 500;
  }
  await shot(g, "easy1-end");
  if (!paid) throw new Error("Easy 1 did not pay: cash " + cash0 + " -> " + (await pref(g, "Cash")));
  if (g.problems.length) throw new Error("console problems: " + g.problems.join(" | "));
  ctx.saved = { Cash: await pref(g, "Cash"), EasyComplete: await pref(g, "EasyComplete") };
  ctx.easyPage = g;
});

// What Easy 1 saved is there after a reload, and in a tab opened after the first closed.
test("saves-survive", async (ctx) => {
  if (!ctx.saved) throw new Error("needs easy1-touch first");
  const g = ctx.easyPage;
  const t0 = Date.now();
  await g.page.waitForFunction(() => Module.savesSettled(), { timeout: 10000 });
  ctx.figures.flushMs = Date.now() - t0;  // from the last script's end
  await g.page.reload();
  await running(g);
  for (const [k, v] of Object.entries(ctx.saved))
    if ((await pref(g, k)) !== v)
      throw new Error(`after a reload ${k} is ${await pref(g, k)}, not ${v}; the save log: ` +
                      (await g.page.evaluate(() => new TextDecoder().decode(FS.readFile("/save/parking.log")))));
  await g.page.close();
  const again = await open(ctx.browser, ctx.url);
  await running(again);
  for (const [k, v] of Object.entries(ctx.saved))
    if ((await pref(again, k)) !== v) throw new Error(`in a new tab ${k} is ${await pref(again, k)}, not ${v}`);
  ctx.openPage = again;
});

// A second tab says the game is open elsewhere and never starts (writes nothing).
test("second-tab", async (ctx) => {
  let first = ctx.openPage;
  if (!first) { first = await open(ctx.browser, ctx.url); await running(first); }
  const second = await open(ctx.browser, ctx.url);
  await second.page.waitForFunction("!document.getElementById('message').hidden", { timeout: 30000 });
  const text = await second.page.evaluate(() => document.getElementById("message").textContent);
  if (!/already open/.test(text)) throw new Error("the second tab says: " + text);
  const started = await second.page.evaluate(() => !!(window.Module && Module.calledRun));
  if (started) throw new Error("the second tab started the game");
  await second.page.close();
  await first.page.close();
  ctx.openPage = null;
});

// Storage the browser refuses (a private window): a notice, and play goes on in memory.
test("storage-refused", async (ctx) => {
  const browser = await launch();
  const g = await open(browser, "about:blank");
  await g.page.evaluateOnNewDocument(() => {
    indexedDB.open = () => { throw new DOMException("refused here", "SecurityError"); };
  });
  await g.page.goto(ctx.url);
  await running(g);
  const refused = await g.page.evaluate(() => Module.storageRefused || "");
  if (!/refused here/.test(refused)) throw new Error("the page did not see the refusal: " + refused);
  await script(g, "pref Cash 1234\n");
  if ((await pref(g, "Cash")) !== 1234) throw new Error("the store does not keep values in memory");
  if (!g.log.some((l) => /storage refused/.test(l))) throw new Error("no word of the refusal");
  await browser.close();
});

// The tab hidden: the level stands still, and on return it is paused for the player.
test("hidden-pauses", async (ctx) => {
  const browser = await launch();
  const g = await open(browser, ctx.url);
  await running(g);
  await script(g, "pref CarSelect 1\npref mode 1\nset MainMenu.LevelNo 1\nscene 2\nwait 5.5\nwait 1\n");
  const visibility = (hidden) => g.page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await visibility(true);
  const clock = parseFloat(await script(g, "get LevelClock.elapsed\n"));
  await script(g, "step 60\n");
  const after = parseFloat(await script(g, "get LevelClock.elapsed\n"));
  if (after !== clock) throw new Error(`the level clock ran while hidden: ${clock} -> ${after}`);
  await visibility(false);
  await script(g, "step 2\n");
  const paused = (await script(g, "active PausePanel\n")).trim();
  if (paused !== "1") throw new Error("back on screen the level is not paused");
  await browser.close();
});

// The menu and a level drawn by the page match the desktop's --gles window.
test("looks-like-desktop", async (ctx) => {
  if (!desktopShots) throw new Error("needs --desktop-shots");
  const browser = await launch();  // a fresh profile: no saves, as the desktop's fresh folder
  const g = await open(browser, ctx.url + "?args=--seed%201");
  await running(g);
  await script(g, FIXED + SHOTS_SCRIPT.replace(/screenshot (\S+)/g, "screenshot /tmp/$1"));
  const worst = [];
  for (const name of ["menu", "level"]) {
    const file = path.join(outDir, "web-" + name + ".png");
    fs.writeFileSync(file, Buffer.from(await g.page.evaluate((f) => Array.from(Module.FS.readFile(f)), "/tmp/" + name + ".png")));
    const d = meanDiff(file, path.join(desktopShots, name + ".png"));
    ctx.figures["diff_" + name] = +(d * 100).toFixed(2);
    if (d > 0.02) worst.push(`${name} differs by ${(d * 100).toFixed(2)} %`);
  }
  await browser.close();
  if (worst.length) throw new Error(worst.join(", ") + " (at most 2 %)");
});

// A phone held sideways (844x390 CSS pixels at 3 device pixels each, touch):
// the game draws at most 2 pixels a CSS pixel, 1688x780, laid out as the
// desktop's 19.5:9 window. A large screen is held to about 1920x1080 pixels,
// one at 1x keeps its own.
test("phone-viewport", async (ctx) => {
  const browser = await launch();
  const sizes = [[{ width: 1366, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true }, [1663, 1246]],
                 [{ width: 2560, height: 1440 }, [2560, 1440]]];
  for (const [vp, want] of sizes) {
    const t = await open(browser, ctx.url, vp);
    await running(t);
    const got = await t.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    if (Math.abs(got[0] - want[0]) > 2 || Math.abs(got[1] - want[1]) > 2)
      throw new Error(`at ${vp.width}x${vp.height} CSS pixels, ${vp.deviceScaleFactor || 1}x, the canvas is ${got.join("x")}, not ${want.join("x")}`);
    await t.page.close();
  }
  const g = await open(browser, ctx.url + "?args=--seed%201",
                       { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await running(g);
  const size = await g.page.evaluate(() => [Module.canvas.width, Module.canvas.height, Module.deviceRatio()]);
  if (size[0] !== 1688 || size[1] !== 780 || size[2] !== 3)
    throw new Error("the canvas is " + size.slice(0, 2).join("x") + " at a ratio of " + size[2] + ", not 1688x780 at 3");
  await script(g, FIXED + "wait 3\nscreenshot /tmp/phone-menu.png\n");
  const file = path.join(outDir, "web-phone-menu.png");
  fs.writeFileSync(file, Buffer.from(await g.page.evaluate(() => Array.from(Module.FS.readFile("/tmp/phone-menu.png")))));
  if (desktopShots) {
    const d = meanDiffScaled(file, path.join(desktopShots, "phone-menu.png"));
    ctx.figures.diff_phone_menu = +(d * 100).toFixed(2);
    if (d > 0.03) throw new Error(`the phone's menu differs from the desktop's 19.5:9 one by ${(d * 100).toFixed(2)} %`);
  }
  if (g.problems.length) throw new Error("console problems: " + g.problems.join(" | "));
  await browser.close();
});

// A phone first held upright is asked to turn; sideways, a thumb on the throttle
// and one turning the wheel drive at once, the game keeps clear of a notch, and
// turned upright in a level, it pauses.
test("phone-held", async (ctx) => {
  const browser = await launch();
  const phone = (w, h) => ({ width: w, height: h, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const g = await open(browser, ctx.url + "?args=--seed%201", phone(390, 844));
  await running(g);
  const turn = (shown) => g.page.waitForFunction((s) => document.getElementById("turn").hidden === !s,
                                                 { timeout: 10000 }, shown);
  await turn(true).catch(() => { throw new Error("upright, the page does not ask for the phone turned"); });
  const turnWords = () => g.page.evaluate(() => document.getElementById("turn-words").textContent);
  if (!(await turnWords())) throw new Error("upright, the page's prompt has no words");
  await g.page.setViewport(phone(844, 390));
  await turn(false).catch(() => { throw new Error("sideways, the page still asks for the phone turned"); });
  await script(g, "scene 1\nstep 2\ncall PlayerSettings.Language 2\n" + EASY1 + "ads close\nstep 2\n");  // German from here on
  // Where Easy's layout puts the throttle pedal and the wheel's rim at 844x390.
  const pedal = { x: 751, y: 255, id: 1 };
  await fingers(g, [pedal, { x: 173, y: 172, id: 2 }], "touchStart");
  for (let i = 1; i <= 4; ++i) await fingers(g, [pedal, { x: 173 + 13 * i, y: 172 + 5 * i, id: 2 }], "touchMove");
  const [throttle, steer] = (await script(g, "step 3\nget CarController.throttleInput\nget CarController.steerInput\n"))
    .trim().split("\n").map(parseFloat);
  await fingers(g, [], "touchEnd");
  if (!(throttle > 0.5 && steer > 0.05)) throw new Error(`two thumbs at once give throttle ${throttle}, steer ${steer}`);
  // A notch and a home bar: the game draws inside the safe area, at its size.
  await (await g.page.target().createCDPSession()).send("Emulation.setSafeAreaInsetsOverride",
                                                        { insets: { left: 47, top: 0, right: 47, bottom: 21 } });
  await g.page.waitForFunction(() => Module.canvas.width === 750 * 2 && Module.canvas.height === 369 * 2,
                               { timeout: 10000 })
    .catch(async () => { throw new Error("inside a safe area the canvas is " + (await g.page.evaluate(() =>
      Module.canvas.width + "x" + Module.canvas.height)) + ", not 1500x738"); });
  await g.page.setViewport(phone(390, 844));
  await turn(true);
  if ((await script(g, "step 2\nactive PausePanel\n")).trim() !== "1") throw new Error("turned upright, the level plays on");
  if ((await turnWords()) !== "Dreh dein Handy quer, um zu spielen")
    throw new Error(`in German the page asks "${await turnWords()}"`);
  if (g.problems.length) throw new Error("console problems: " + g.problems.join(" | "));
  await browser.close();
});

// Frames a second in a level (bench/web.sh; not part of the test run): the
// browser's own pace (animation frames while the game's loop runs) and the
// console's `step` drawn as fast as it goes, on Easy 1 after its intro and on
// Arcade 20, at 1280x720 and at a phone's viewport at 3x and 2x; with the
// canvas's pixels and the quality tier the game picked (its save log).
const FPS_LEVELS = [["Easy 1", "pref CarSelect 1\npref mode 1\nset MainMenu.LevelNo 1\nscene 2\nwait 6\n"],
                    ["Arcade 20", "pref CarSelect 1\nset MainMenu.LevelNo 20\nscene 5\nwait 6\n"]];
const FPS_VIEWS = [["1280x720", { width: 1280, height: 720 }],
                   ["phone 844x390 at 3x", { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
                   ["phone 844x390 at 2x", { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true }]];
async function calm(g) {  // WebGL queues the drawing; the frames a script ran are drawn after it returns
  await g.page.evaluate(() => new Promise((res) => {
    let last = performance.now(), n = 0;
    const tick = () => {
      const now = performance.now();
      n = now - last < 500 ? n + 1 : 0;
      last = now;
      if (n >= 10) res(); else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }));
}
test("fps", async (ctx) => {
  const runs = parseInt(opt("--runs") || "1", 10);
  for (let run = 0; run < runs; ++run)
    for (const [view, vp] of FPS_VIEWS) {
      const browser = await launch();
      const g = await open(browser, ctx.url + "?args=--seed%201", vp);
      await running(g);
      for (const [level, enter] of FPS_LEVELS) {
        await script(g, enter);
        await calm(g);
        const paced = await g.page.evaluate(() => new Promise((res) => {
          let n = 0;
          const t0 = performance.now();
          const tick = () => { ++n; if (performance.now() - t0 < 4000) requestAnimationFrame(tick); else res(n / ((performance.now() - t0) / 1000)); };
          requestAnimationFrame(tick);
        }));
        // A script's frames drawn to the end: the screenshot reads the last one back.
        await script(g, "screenshot /tmp/fps0.png\n");
        const t0 = Date.now();
        await script(g, "step 60\nscreenshot /tmp/fps1.png\n");
        const stepped = 60 / ((Date.now() - t0) / 1000);
        const f = (ctx.figures[level + ", " + view] ||= { paced: [], stepped: [] });
        f.paced.push(+paced.toFixed(1));
        f.stepped.push(+stepped.toFixed(1));
        f.canvas = await g.page.evaluate(() => Module.canvas.width + "x" + Module.canvas.height);
        const said = await g.page.evaluate(() => new TextDecoder().decode(FS.readFile("/save/parking.log")));
        f.window = (said.match(/run: window: (.*)/g) || ["none"]).pop().replace("run: window: ", "");
      }
      await browser.close();
    }
});
tests.find((t) => t.name === "fps").benchOnly = true;

for (const t of tests) t.selected = only ? only.split(",").includes(t.name) : !t.benchOnly;

(async () => {
  const server = await serve();
  const browser = await launch();
  const ctx = { browser, url: server.url, figures: {} };
  let failed = 0;
  for (const t of tests.filter((x) => x.selected)) {
    const t0 = Date.now();
    try {
      await t.fn(ctx);
      console.log(`ok ${t.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${t.name}: ${e.message}`);
      for (const p of await browser.pages()) await p.close();  // a failed test's pages hold the save lock
      ctx.easyPage = ctx.openPage = null;
    }
  }
  await browser.close();
  server.proc.kill();
  if (benchFile) fs.writeFileSync(benchFile, JSON.stringify(ctx.figures, null, 2) + "\n");
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });

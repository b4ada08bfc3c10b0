// The browser build in a real browser: serves build-web/ on 127.0.0.1, drives Debian's
// headless Chromium (SwiftShader WebGL 2) with touch emulation and plays a first
// session by touch, as a player on a phone would: consent, menu, garage, level list,
// level 1 with the throttle held by one finger while another steers, past the first
// checkpoint; pause; then a reload keeps the coins and progress. A tall phone and a
// tablet go through the screens too. Screenshots land in --out.
//
//   node tests/web/browser_test.mjs --dir build-web --out /tmp/web-shots [--only phone]
//
// Waits are on the game's own state (its dump), each bounded; nothing is timed.
import { chromium } from "playwright-core";
import http from "node:http";
import fs from "node:fs";
import path from "node:path";

const argv = process.argv.slice(2);
const opt = (name, def) => {
  const i = argv.indexOf("--" + name);
  return i >= 0 ? argv[i + 1] : def;
};
const dir = path.resolve(opt("dir", "build-web"));
const out = path.resolve(opt("out", "/tmp/stuntbike-web-shots"));
const only = opt("only", "");
const browserPath = opt("browser", "/usr/bin/chromium");
fs.mkdirSync(out, { recursive: true });

// --- a static server on 127.0.0.1 --------------------------------------------------
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream" };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
  const file = path.join(dir, name === "/" ? "index.html" : name);
  if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end("not found");
    return;
  }
  res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                       "Cache-Control": "no-cache" });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const base = `http://127.0.0.1:${server.address().port}/`;

const failures = [];
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
  return ok;
}

// Bounded generously: a busy machine's software WebGL may draw a few frames a second.
const kLong = 180000;

async function dump(page) {
  const text = await page.evaluate(() => (window.stunt && window.stunt.dump) ? window.stunt.dump() : "");
  return text ? JSON.parse(text) : null;
}
async function point(page, widget) {
  const p = await page.evaluate((w) => (window.stunt && window.stunt.point) ? window.stunt.point(w) : "", widget);
  if (!p) return null;
  const [x, y] = p.split(" ").map(Number);
  return { x, y };
}
// Polls until `test(dump)` holds; the last dump, or null when the bound ran out.
async function waitFor(page, what, test, bound = kLong) {
  const end = Date.now() + bound;
  let d = null;
  while (Date.now() < end) {
    try { d = await dump(page); } catch (e) { d = null; }
    if (d && test(d)) return d;
    await page.waitForTimeout(250);
  }
  check(false, "waited for " + what);
  return null;
}
async function waitWidget(page, widget, bound = kLong) {
  const end = Date.now() + bound;
  while (Date.now() < end) {
    const p = await point(page, widget).catch(() => null);
    if (p) return p;
    await page.waitForTimeout(250);
  }
  check(false, "widget " + widget + " shown");
  return null;
}
async function tap(page, widget) {
  const p = await waitWidget(page, widget);
  if (!p) return false;
  await page.touchscreen.tap(p.x, p.y);
  return true;
}
async function shot(page, name) {
  const file = path.join(out, name + ".png");
  const png = await page.screenshot({ path: file });
  return png;
}
// A blank or single-colour screenshot compresses to almost nothing.
function drawn(png, viewport) {
  return png.length > viewport.width * viewport.height * viewport.deviceScaleFactor ** 2 * 0.02;
}

const browser = await chromium.launch({
  executablePath: browserPath, headless: true,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
         "--autoplay-policy=user-gesture-required"],
});

const viewports = [
  { name: "phone", width: 915, height: 412, deviceScaleFactor: 2.6, full: true },
  { name: "tall", width: 800, height: 360, deviceScaleFactor: 3 },   // 20:9
  { name: "tablet", width: 1024, height: 768, deviceScaleFactor: 2 }, // 4:3
];

for (const vp of viewports) {
  if (only && vp.name !== only) continue;
  console.log(`--- ${vp.name}: ${vp.width}x${vp.height} at ${vp.deviceScaleFactor}`);
  const ctx = await browser.newContext({ viewport: { width: vp.width, height: vp.height },
    deviceScaleFactor: vp.deviceScaleFactor, hasTouch: true, isMobile: true });
  const page = await ctx.newPage();
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  page.on("pageerror", (e) => consoleLines.push("pageerror: " + e.message));
  try {
    await page.goto(base + "?seed=1");
    // Consent.
    const accept = await waitWidget(page, "Canvas/Safe/Area/Privacy/Card/Accept");
    if (!check(accept !== null, "consent card shown")) continue;
    await page.waitForTimeout(500);  // a few frames: the card has faded in
    const consentPng = await shot(page, `${vp.name}-consent`);
    check(drawn(consentPng, vp), "consent screenshot is not blank");
    let d = await dump(page);
    check(d && d.labels["Canvas/Safe/Area/Privacy/Card/Accept/Label"] === "ACCEPT", "consent card has its ACCEPT button");
    // Accept: the menu, with the daily reward on a first visit.
    await tap(page, "Canvas/Safe/Area/Privacy/Card/Accept");
    d = await waitFor(page, "the menu", (s) => s.sceneName === "menu");
    check(d !== null, "accept reaches the menu");
    if (await waitWidget(page, "Canvas/DailyReward/Window/Card/Claim", 60000)) {
      await tap(page, "Canvas/DailyReward/Window/Card/Claim");
      await tap(page, "Canvas/DailyReward/Window/Prize/Card/Collect");
    }
    await waitWidget(page, "Canvas/Safe/Area/Menu/Play");
    await page.waitForTimeout(500);
    check(drawn(await shot(page, `${vp.name}-menu`), vp), "menu drawn");
    // Garage, then the level list.
    await tap(page, "Canvas/Safe/Area/Menu/Play");
    const select = await waitWidget(page, "Canvas/Safe/Area/Garage/Card/Select");
    check(select !== null, "the garage opens");
    await page.waitForTimeout(500);
    await shot(page, `${vp.name}-garage`);
    await tap(page, "Canvas/Safe/Area/Garage/Card/Select");
    // An interstitial may come up after the garage (closed as a player would), and a
    // loading panel covers the list for a while: level 1 is tapped until the ride loads.
    const level1 = "Canvas/Safe/Area/Levels/Strip/List/Content/Level1";
    check(await waitWidget(page, level1) !== null, "the level list opens");
    await page.waitForTimeout(500);
    await shot(page, `${vp.name}-levels`);
    const end = Date.now() + kLong;
    d = null;
    while (Date.now() < end) {
      if (await point(page, "AdOverlay/FullScreen/Close")) await tap(page, "AdOverlay/FullScreen/Close");
      else if (await point(page, level1)) await tap(page, level1);
      await page.waitForTimeout(1500);
      const s = await dump(page);
      if (s && s.sceneName === "gameplay") { d = s; break; }
    }
    check(d !== null, "level 1 starts");
    const throttle = await waitWidget(page, "Canvas/DrivingControls/Accelerate");
    const steer = await waitWidget(page, "Canvas/DrivingControls/SteerRight");
    const steerLeft = await waitWidget(page, "Canvas/DrivingControls/SteerLeft");
    // The countdown: the gameplay state says when the ride is on.
    await page.waitForTimeout(1000);
    await shot(page, `${vp.name}-countdown`);
    if (vp.full && throttle && steer) {
      const cdp = await ctx.newCDPSession(page);
      const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
      const x0 = (await dump(page)).state.GameManager.vehicle.position;
      // One finger holds the throttle from the countdown on; a second one touches the
      // steering now and then, while the first stays down.
      const f1 = { x: throttle.x, y: throttle.y, id: 1 }, f2 = { x: steer.x, y: steer.y, id: 2 };
      // The finger goes down once the countdown is over and the controls are up.
      await waitFor(page, "the countdown to end", (s) => !s.activeObjects.includes("Canvas/Countdown") &&
        s.activeObjects.includes("Canvas/DrivingControls/Accelerate"));
      // A press held from before the start does not count (as on a phone): until the bike
      // moves, the finger is lifted and put down again.
      const z = (st) => st.state.GameManager.vehicle.position[2];
      const startZ = z(await dump(page));
      for (let attempt = 0; attempt < 20; ++attempt) {
        await touch("touchStart", [f1]);
        await page.waitForTimeout(1500);
        if (z(await dump(page)) > startZ + 1) break;
        await touch("touchEnd", []);
      }
      // Early in the ride a second finger steers right and then left (short presses: the
      // road is narrow), sliding off the arrows in between; the first finger stays down.
      const away = { x: vp.width / 2, y: vp.height / 2, id: 2 };
      const f3 = { x: steerLeft.x, y: steerLeft.y, id: 2 };
      let steered = 0;
      const steerValue = async () => {
        const s = await dump(page);
        return s && s.state.BikeAnimation ? Math.abs(s.state.BikeAnimation.steer || 0) : 0;
      };
      await touch("touchStart", [f1, f2]);
      steered = Math.max(steered, await steerValue());
      await touch("touchMove", [f1, away]);
      await page.waitForTimeout(300);
      await touch("touchMove", [f1, f3]);
      steered = Math.max(steered, await steerValue());
      await touch("touchMove", [f1, away]);
      check(steered > 0, `the second finger steered while the first held the throttle (steer ${steered.toFixed(2)})`);
      let passed = null;
      const rideEnd = Date.now() + kLong;
      while (Date.now() < rideEnd) {
        await touch("touchMove", [f1, away]);
        const s = await dump(page);
        if (s && s.state.GameManager && s.state.GameManager.lastCheckPoint.name !== "StartPos") { passed = s; break; }
        await page.waitForTimeout(250);
      }
      if (check(passed !== null, "throttle held with one finger while another steers: past the first checkpoint")) {
        const x1 = passed.state.GameManager.vehicle.position;
        console.log(`     checkpoint ${passed.state.GameManager.lastCheckPoint.name}, bike from ${x0} to ${x1}`);
      }
      await shot(page, `${vp.name}-ride`);
      await touch("touchEnd", []);
      // Pause.
      await tap(page, "Canvas/DrivingControls/Pause");
      d = await waitFor(page, "the pause", (s) => s.timeScale === 0, 30000);
      check(d !== null, "the pause button pauses (time scale 0)");
      const t0 = d ? d.gameTime : 0;
      await page.waitForTimeout(1000);
      d = await dump(page);
      check(d && d.gameTime === t0, "game time stands still while paused");
      await shot(page, `${vp.name}-paused`);
      // A reload keeps what was stored: the daily reward's coins and the progress.
      const before = (await dump(page)).store;
      await page.waitForTimeout(1500);  // persisted within a second of the last write
      await page.reload();
      await waitWidget(page, "Canvas/Safe/Area/Menu/Play", kLong);
      const after = (await dump(page)).store;
      for (const key of ["TotalCoins", "Mode1Pref", "CurrentCar", "Car001", "LastRewardTime", "LastReward"])
        check(JSON.stringify(after[key]) === JSON.stringify(before[key]),
              `after a reload ${key} is still ${JSON.stringify(before[key])} (read ${JSON.stringify(after[key])})`);
      check((after.TotalCoins || 0) > 0, "the coins of the daily reward are there after the reload");
      await shot(page, `${vp.name}-reloaded`);
    }
  } catch (e) {
    check(false, `${vp.name}: ${e.message}`);
  } finally {
    fs.writeFileSync(path.join(out, `${vp.name}-console.txt`), consoleLines.join("\n") + "\n");
    await ctx.close();
  }
}

await browser.close();
server.close();
console.log(failures.length ? `${failures.length} check(s) failed; screenshots in ${out}` : `all checks passed; screenshots in ${out}`);
process.exit(failures.length ? 1 : 0);

// The web build in Debian's Chromium, seen as a phone: it loads and draws, a finger
// starts and steers the run, a replay plays a stage to its end and credits the gems,
// a reload keeps them, and once loaded the site starts with no network.
// Run with: node --test tests/web/browser.test.mjs (after scripts/web --build-only).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { serve, launch, phone, openGame } from "./site.mjs";

const repo = resolve(import.meta.dirname, "../..");
const site = join(repo, "build/web");
const desktopGame = join(repo, "build/release/hole");
let server, url, browser, recordings;

// A recording of a whole stage made by the desktop build's built-in player, so the
// browser replays what the desktop played.
function recordStage(dir, stage) {
  const file = join(dir, `stage${stage}.rec`);
  const out = execFileSync(desktopGame, ["--headless", "--autoplay", "--stage", String(stage), "--seed", "1",
    "--data", join(dir, `data${stage}`), "--record", file, "--report", "json", "--log-level", "warn"]);
  return { file, report: JSON.parse(out.toString().trim().split("\n").pop()) };
}

before(async () => {
  const dir = mkdtempSync(join(tmpdir(), "hole-web-"));
  recordings = { dir, stage1: recordStage(dir, 1) };
  const extra = new Map([["/test/stage1.rec", await readFile(recordings.stage1.file)]]);
  ({ server, url } = await serve(site, extra));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
  if (recordings) rmSync(recordings.dir, { recursive: true, force: true });
});

const report = (page) => page.evaluate(() => window.holeReport());

async function waitForState(page, states, timeoutMs = 60000) {
  await page.waitForFunction((wanted) => wanted.includes(window.holeReport().state), states,
    { timeout: timeoutMs, polling: 100 });
}

// One finger, through the browser's own touch events, as a phone sends them.
async function swipe(page, from, to, steps = 12) {
  const cdp = await page.context().newCDPSession(page);
  const point = (x, y) => [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(...from) });
  for (let i = 1; i <= steps; ++i) {
    const x = from[0] + (to[0] - from[0]) * i / steps, y = from[1] + (to[1] - from[1]) * i / steps;
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(x, y) });
    await page.waitForTimeout(30);
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

test("the page loads and draws its first frame over the whole phone screen", async () => {
  const context = await browser.newContext(phone);
  const { page } = await openGame(context, url);
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert.deepEqual(canvas, [390 * phone.deviceScaleFactor, 844 * phone.deviceScaleFactor]);
  assert.equal(await page.evaluate(() => document.getElementById("loading").classList.contains("gone")), true);
  // Faded out, the loading screen leaves the page instead of lying over the game unseen.
  await page.waitForFunction(() => getComputedStyle(document.getElementById("loading")).display === "none",
    null, { timeout: 5000, polling: 100 });
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY]);
  assert.deepEqual(scrolled, [0, 0]);
  await context.close();
});

test("a finger swipe starts the run and steers the hole, without scrolling the page", async () => {
  const context = await browser.newContext(phone);
  const { page } = await openGame(context, url + "?stage=1");
  await waitForState(page, ["READY"]);
  const before = await report(page);
  await swipe(page, [195, 600], [95, 600]);
  await waitForState(page, ["PLAY", "DEATH", "END"]);
  const steered = await report(page);
  assert.notEqual(steered.holeX, before.holeX, "the swipe moved the hole sideways");
  assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY, visualViewport.scale]), [0, 0, 1]);
  await context.close();
});

// The replay plays without drawing, as fast as the page can, to keep the test short; the
// reload then draws the game with the gems it kept.
test("a desktop recording replays a stage to its end in the browser, credits the gems, and a reload keeps them", async () => {
  const context = await browser.newContext(phone);
  const { page } = await openGame(context, url + "?headless&stage=1&seed=1&replay=/test/stage1.rec");
  await page.waitForFunction(() => window.holeExitCode !== undefined, null, { timeout: 240000, polling: 250 });
  assert.equal(await page.evaluate(() => window.holeExitCode), 0);
  const played = await report(page);
  const desktop = recordings.stage1.report;
  assert.equal(played.result, "clear");
  assert.ok(played.states.some((s) => s.state === "END_SCENE"), "the run reached its end screen");
  assert.equal(played.result, desktop.result);
  assert.equal(played.endScore, desktop.endScore);
  assert.ok(played.gemsCredited > 0, "the chest credited gems");
  assert.equal(played.gems, desktop.gems);

  await page.goto(url);
  await page.waitForFunction(() => window.holeFirstFrameMs !== undefined, null, { timeout: 60000 });
  const reloaded = await report(page);
  assert.equal(reloaded.gems, played.gems, "the gems survived the reload");
  await context.close();
});

test("a browser without storage for the page plays with one warning", async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => Object.defineProperty(window, "indexedDB", { value: undefined }));
  const { page, log } = await openGame(context, url);
  const warnings = log.filter((line) => line.includes("the browser's storage cannot be opened"));
  assert.equal(warnings.length, 1, log.join("\n"));
  await context.close();
});

test("once loaded, the site starts again with no network", async () => {
  const context = await browser.newContext(phone);
  const { page } = await openGame(context, url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(async () => {
    const names = await caches.keys();
    return names.length > 0 && (await (await caches.open(names[0])).keys()).length >= 9;
  }, null, { timeout: 60000, polling: 250 });
  await context.setOffline(true);
  await page.goto(url);
  await page.waitForFunction(() => window.holeFirstFrameMs !== undefined || !document.getElementById("message").hidden,
    null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => document.getElementById("message").hidden), true);
  await context.close();
});

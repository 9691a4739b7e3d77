// What a phone does to the page beyond a swipe: its sound stays locked until the first
// touch and then follows the sound switch, and turning it sideways and back keeps the
// picture at the screen's pixel ratio with the game upright and centred.
// Run with: node --test tests/web/phone.test.mjs (after scripts/web --build-only).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { join, resolve } from "node:path";
import { serve, launch, phone } from "./site.mjs";

const repo = resolve(import.meta.dirname, "../..");
let server, url, browser;

before(async () => {
  ({ server, url } = await serve(join(repo, "build/web")));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// One finger down and up at a point of the screen, as a phone sends it.
async function tap(page, x, y) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

// The page's own report of what a test waits for, through its console: anything the test
// ran in the page itself would count as the person's gesture and unlock the sound.
function watchPage(page) {
  const lines = [];
  const waiting = [];
  page.on("console", (m) => {
    lines.push(m.text());
    for (const w of waiting.filter((w) => w.test(m.text()))) w.done();
  });
  return {
    lines,
    next: (prefix, timeoutMs = 60000) => new Promise((done, fail) => {
      if (lines.some((l) => l.startsWith(prefix))) return done();
      const timer = setTimeout(() => fail(new Error(`no "${prefix}" from the page:\n${lines.slice(-10).join("\n")}`)), timeoutMs);
      waiting.push({ test: (l) => l.startsWith(prefix), done: () => { clearTimeout(timer); done(); } });
    }),
  };
}

// Before the page's scripts: every state of the game's sound and the moment the ready
// screen is up, said on the console; the loudest sample the game's mix has sent out.
function reportAudioAndReady() {
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(...args) {
      super(...args);
      window.gameAudio = this;
      console.log("audio " + this.state);
      this.addEventListener("statechange", () => console.log("audio " + this.state));
    }
  };
  const poll = setInterval(() => {
    if (window.holeFirstFrameMs === undefined || window.holeReport().state !== "READY") return;
    clearInterval(poll);
    console.log("ready");
  }, 100);
}

function listenToOutput() {
  const node = Module.SDL2.audio.scriptProcessorNode;
  const mix = node.onaudioprocess;
  window.outputPeak = 0;
  node.onaudioprocess = (e) => {
    mix(e);
    for (let c = 0; c < e.outputBuffer.numberOfChannels; ++c)
      for (const v of e.outputBuffer.getChannelData(c)) window.outputPeak = Math.max(window.outputPeak, Math.abs(v));
  };
}

async function loudestOver(page, ms) {
  await page.evaluate(() => { window.outputPeak = 0; });
  await page.waitForTimeout(ms);
  return page.evaluate(() => window.outputPeak);
}

// Runs `analyse(px, w, h, arg)` in the page on a screenshot's RGBA pixels, at the screen's
// pixel ratio.
async function inScreenshot(page, analyse, arg) {
  const png = (await page.screenshot()).toString("base64");
  return page.evaluate(async ([data, source, arg]) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext("2d");
    g.drawImage(image, 0, 0);
    const px = g.getImageData(0, 0, image.width, image.height).data;
    return new Function("px", "w", "h", "arg", `return (${source})(px, w, h, arg);`)(px, image.width, image.height, arg);
  }, [png, analyse.toString(), arg]);
}

// The settings panel's first switch, the sound's: the highest of its bright green
// switches (the scene behind the open panel is dimmed), in CSS pixels.
function firstGreenSwitch(px, w, h, ratio) {
  const green = (x, y) => {
    const i = 4 * (y * w + x);
    return px[i] < 120 && px[i + 1] > 170 && px[i + 2] < 130;
  };
  let top = -1, bottom = -1, left = w, right = -1;
  for (let y = 0; y < h; ++y) {
    let row = 0;
    for (let x = 0; x < w; ++x) {
      if (!green(x, y)) continue;
      ++row;
      left = Math.min(left, x); right = Math.max(right, x);
    }
    if (row > 0 && top < 0) top = y;
    if (row === 0 && top >= 0) { bottom = y; break; }
  }
  return top < 0 ? null : [(left + right) / 2 / ratio, (top + bottom) / 2 / ratio];
}

// The settings button, top left on a 390 x 844 phone's screen, in CSS pixels.
const settingsButton = [32, 32];

test("the sound stays locked until the first touch, then plays under the sound switch", async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(reportAudioAndReady);
  const page = await context.newPage();
  const seen = watchPage(page);
  await page.goto(url + "?stage=1");
  await seen.next("ready");
  assert.equal(seen.lines.filter((l) => l.startsWith("audio ")).pop(), "audio suspended",
    "the sound waited for a touch");

  await tap(page, ...settingsButton);
  await seen.next("audio running");
  await page.evaluate(listenToOutput);
  assert.ok(await loudestOver(page, 1500) > 0.01, "the ready screen's music is heard with the switch on");

  await page.waitForTimeout(500);
  const soundSwitch = await inScreenshot(page, firstGreenSwitch, phone.deviceScaleFactor);
  assert.ok(soundSwitch, "the settings panel shows its switches");
  await tap(page, ...soundSwitch);
  await page.waitForTimeout(300);
  assert.equal(await loudestOver(page, 1500), 0, "nothing is heard with the switch off");
  assert.equal(await page.evaluate(() => window.gameAudio.state), "running");
  await context.close();
});

// The hole on the ready screen: the dark ellipse just below the middle of the picture,
// where nothing else is that dark (the ready screen's words sit lower, the course's far
// end higher).
function holeInPicture(px, w, h) {
  let left = w, right = -1, top = h, bottom = -1;
  for (let y = Math.floor(h * 0.42); y < h * 0.6; ++y)
    for (let x = Math.floor(w * 0.3); x < w * 0.7; ++x) {
      const i = 4 * (y * w + x);
      if (Math.max(px[i], px[i + 1], px[i + 2]) > 70) continue;
      left = Math.min(left, x); right = Math.max(right, x);
      top = Math.min(top, y); bottom = Math.max(bottom, y);
    }
  return { w, h, centreX: (left + right) / 2, width: right - left + 1, height: bottom - top + 1 };
}

test("turning the phone sideways and back keeps the picture sharp, upright and centred", async () => {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(url + "?stage=1");
  await page.waitForFunction(() => window.holeFirstFrameMs !== undefined && window.holeReport().state === "READY",
    null, { timeout: 60000, polling: 100 });
  const ratio = phone.deviceScaleFactor;
  const holes = [];
  for (const [width, height] of [[390, 844], [844, 390], [390, 844]]) {
    await page.setViewportSize({ width, height });
    await page.waitForFunction(([w, h]) => Module.canvas.width === w && Module.canvas.height === h,
      [width * ratio, height * ratio], { timeout: 10000, polling: 50 });
    const box = await page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    assert.deepEqual(box, [0, 0, width, height], "the canvas covers the screen");
    await page.waitForTimeout(500);
    const hole = await inScreenshot(page, holeInPicture);
    assert.deepEqual([hole.w, hole.h], [width * ratio, height * ratio]);
    assert.ok(hole.width > 0, `the hole is in the middle of the ${width}x${height} picture`);
    assert.ok(Math.abs(hole.centreX - hole.w / 2) < hole.w * 0.02, `the hole is centred: ${JSON.stringify(hole)}`);
    holes.push(hole);
  }
  const [upright, sideways, back] = holes;
  const shape = (h) => h.width / h.height;
  const size = (h) => h.width / h.h;
  // Sideways the hole keeps its shape: nothing is stretched to the wider screen.
  assert.ok(Math.abs(shape(sideways) / shape(upright) - 1) < 0.1, `not stretched: ${shape(upright)} ${shape(sideways)}`);
  assert.ok(Math.abs(size(back) / size(upright) - 1) < 0.02, "turned back, the picture is as it was");
  await context.close();
});

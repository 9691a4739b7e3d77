// The web build's figures, side by side in one run: the whole site's gzipped size, the
// time from opening the page to its first drawn frame on loopback, and stage 3's frame
// median in the browser (SwiftShader) against the desktop's offscreen frame (Mesa's
// software rasteriser), and the same browser drawing with Mesa too, which leaves only
// what the web build itself costs: wasm, WebGL's crossing to the GPU process, the page's
// compositing.
//
// Both sides play the same run the same way: stage 3, seed 1, the built-in player, 20 s
// of game time, one fixed step per drawn frame (headless, drawn), a 540x960 surface at
// the same picture quality (shadows, no smoothed edges). A frame is timed from its step
// to the GPU's end of its picture: the step, the draw calls and a glFinish (in the
// browser the calls cross to its GPU process, and the wait covers their rasterising
// there). Runs alternate between the sides, on the cores this process may use (set by
// bench/web-figures), so a load on the machine falls on both alike.
// Run through bench/web-figures, which builds both first.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { availableParallelism, loadavg } from "node:os";
import { gzipSync } from "node:zlib";
import { join, resolve } from "node:path";
import { serve, launch, openGame, swiftShader, mesa } from "../tests/web/site.mjs";

const repo = resolve(import.meta.dirname, "..");
const site = join(repo, "build/web");
const seconds = 20;
const rounds = Number(process.env.HOLE_BENCH_ROUNDS || 3);
const size = { width: 540, height: 960 };
const run = { stage: 3, seed: 1 };

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
};
const load = () => loadavg().map((l) => l.toFixed(1)).join(" ");
const loadAtStart = load();

let gzipped = 0, raw = 0;
for (const name of readdirSync(site)) {
  const data = readFileSync(join(site, name));
  raw += data.length;
  gzipped += gzipSync(data, { level: 9 }).length;
}

const { server, url } = await serve(site);
const browser = await launch(swiftShader);
const browserOnMesa = await launch(mesa);
const firstFrames = [];
for (let i = 0; i < 3; ++i) {
  const context = await browser.newContext({ viewport: size, deviceScaleFactor: 1 });
  const { page } = await openGame(context, url);
  firstFrames.push(await page.evaluate(() => window.holeFirstFrameMs));
  await context.close();
}

// What the page's WebGL draws with, as the browser names it.
async function rendererOf(on) {
  const page = await (await on.newContext()).newPage();
  const name = await page.evaluate(() => {
    const gl = document.createElement("canvas").getContext("webgl2");
    return gl ? gl.getParameter(gl.getExtension("WEBGL_debug_renderer_info").UNMASKED_RENDERER_WEBGL) : "no WebGL2";
  });
  await page.context().close();
  return name;
}
const renderers = [await rendererOf(browser), await rendererOf(browserOnMesa)];

async function browserRun(on) {
  const context = await on.newContext({ viewport: size, deviceScaleFactor: 1 });
  const address = `${url}?headless&render&autoplay&stage=${run.stage}&seed=${run.seed}&seconds=${seconds}`;
  const { page } = await openGame(context, address);
  await page.waitForFunction(() => window.holeExitCode !== undefined, null, { timeout: 600000, polling: 500 });
  const report = await page.evaluate(() => window.holeReport());
  await context.close();
  return report.render;
}

function desktopRun() {
  const out = execFileSync(join(repo, "build/release/hole"), ["--headless", "--render", "--autoplay",
    "--stage", String(run.stage), "--seed", String(run.seed), "--seconds", String(seconds),
    "--window", `${size.width}x${size.height}`, "--report", "json", "--log-level", "warn"]);
  return JSON.parse(out.toString().trim().split("\n").pop()).render;
}

const web = [], webOnMesa = [], desktop = [];
for (let i = 0; i < rounds; ++i) {
  web.push(await browserRun(browser));
  webOnMesa.push(await browserRun(browserOnMesa));
  desktop.push(desktopRun());
}
await browser.close();
await browserOnMesa.close();
server.close();

const mb = (n) => (n / 1e6).toFixed(2) + " MB";
const ms = (n) => n.toFixed(2);
const s = (t) => (t / 1000).toFixed(2);
const frame = (runs) => median(runs.map((r) => r.frameMs.median));
const desktopMs = frame(desktop);
const ratio = (runs) => `${(frame(runs) / desktopMs).toFixed(2)}x`;
const runsOf = (name, runs) => console.log(`  ${name.padEnd(19)}${runs.map((r) => ms(r.frameMs.median)).join(", ")} ms (p99 ` +
  `${runs.map((r) => ms(r.frameMs.p99)).join(", ")}); ${runs.map((r) => r.fps.toFixed(1)).join(", ")} frames/s; ` +
  `${runs[0].drawCalls.median} draw calls, ${runs[0].triangles} triangles`);
console.log(`site size            ${mb(gzipped)} gzipped (${mb(raw)} raw)   goal <= 6 MB`);
console.log(`first drawn frame    ${s(median(firstFrames))} s, median of 3 (${firstFrames.map(s).join(", ")})   goal <= 3 s`);
console.log(`stage 3 frame        browser ${ms(frame(web))} ms, desktop offscreen ${ms(desktopMs)} ms: ${ratio(web)}   goal <= 2x`);
console.log(`  browser on Mesa    ${ms(frame(webOnMesa))} ms: ${ratio(webOnMesa)} (the same rasteriser as the desktop's)`);
runsOf("browser runs", web);
runsOf("on Mesa runs", webOnMesa);
runsOf("desktop runs", desktop);
console.log(`  browser draws with ${renderers[0]}`);
console.log(`  on Mesa, with      ${renderers[1]}`);
console.log(`machine              ${availableParallelism()} cores for this run; load ${loadAtStart} at start, ${load()} at end`);

// The web build's figures, side by side in one run: the whole site's gzipped size, the
// time from opening the page to its first drawn frame on loopback, and stage 3's frame
// median in the browser (SwiftShader) against the desktop's offscreen frame.
// Run through bench/web-figures, which builds both first.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { join, resolve } from "node:path";
import { serve, launch, openGame } from "../tests/web/site.mjs";

const repo = resolve(import.meta.dirname, "..");
const site = join(repo, "build/web");
const seconds = 20;
const size = { width: 540, height: 960 };

let gzipped = 0, raw = 0;
for (const name of readdirSync(site)) {
  const data = readFileSync(join(site, name));
  raw += data.length;
  gzipped += gzipSync(data, { level: 9 }).length;
}

const { server, url } = await serve(site);
const browser = await launch();
const firstFrames = [];
for (let i = 0; i < 3; ++i) {
  const context = await browser.newContext({ viewport: size, deviceScaleFactor: 1 });
  const { page } = await openGame(context, url);
  firstFrames.push(await page.evaluate(() => window.holeFirstFrameMs));
  await context.close();
}
firstFrames.sort((a, b) => a - b);

const context = await browser.newContext({ viewport: size, deviceScaleFactor: 1 });
const { page } = await openGame(context, `${url}?stage=3&seed=1&autoplay&seconds=${seconds}`);
await page.waitForFunction(() => window.holeExitCode !== undefined, null, { timeout: 600000, polling: 500 });
const web = await page.evaluate(() => window.holeReport());
await browser.close();
server.close();

const desktop = JSON.parse(execFileSync(join(repo, "build/release/hole"), ["--headless", "--render", "--stage", "3",
  "--seed", "1", "--autoplay", "--seconds", String(seconds), "--window", `${size.width}x${size.height}`,
  "--report", "json", "--log-level", "warn"]).toString().trim().split("\n").pop());

const mb = (n) => (n / 1e6).toFixed(2) + " MB";
const webMs = web.render.frameMs.median, desktopMs = desktop.render.frameMs.median;
console.log(`site size            ${mb(gzipped)} gzipped (${mb(raw)} raw)          goal <= 6 MB`);
console.log(`first drawn frame    ${(firstFrames[1] / 1000).toFixed(2)} s median of 3 (${firstFrames.map((t) => (t / 1000).toFixed(2)).join(", ")})   goal <= 3 s`);
console.log(`stage 3 frame        browser ${webMs.toFixed(2)} ms, desktop offscreen ${desktopMs.toFixed(2)} ms: ${(webMs / desktopMs).toFixed(2)}x   goal <= 2x`);

// Stages 1 to 10 played by the desktop build's built-in player and recorded, then
// replayed by the web build in Chromium: both builds must tell the same story (result,
// points, level-up moments, end score). The browser replays without drawing, as fast
// as it can, since the simulation is what is compared.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { serve, launch } from "./site.mjs";

const run = promisify(execFile);
const repo = resolve(import.meta.dirname, "../..");
const stages = Array.from({ length: 10 }, (_, i) => i + 1);
const dir = mkdtempSync(join(tmpdir(), "hole-web-table-"));
let server, url, browser;
const desktop = new Map();

before(async () => {
  await Promise.all(stages.map(async (stage) => {
    const file = join(dir, `stage${stage}.rec`);
    const { stdout } = await run(join(repo, "build/release/hole"), ["--headless", "--autoplay", "--stage", String(stage),
      "--seed", "1", "--data", join(dir, `data${stage}`), "--record", file, "--report", "json", "--log-level", "warn"]);
    desktop.set(stage, { file, report: JSON.parse(stdout.trim().split("\n").pop()) });
  }));
  const extra = new Map(stages.map((s) => [`/test/stage${s}.rec`, readFileSync(desktop.get(s).file)]));
  ({ server, url } = await serve(join(repo, "build/web"), extra));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(dir, { recursive: true, force: true });
});

const compared = ["result", "holePoint", "levelUpSeconds", "endScore"];

for (const stage of stages) {
  test(`stage ${stage} replays in the browser as it played on the desktop`, async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${url}?headless&stage=${stage}&seed=1&replay=/test/stage${stage}.rec`);
    await page.waitForFunction(() => window.holeExitCode !== undefined, null, { timeout: 300000, polling: 250 });
    assert.equal(await page.evaluate(() => window.holeExitCode), 0);
    const web = await page.evaluate(() => window.holeReport());
    const pick = (r) => Object.fromEntries(compared.map((k) => [k, r[k]]));
    assert.deepEqual(pick(web), pick(desktop.get(stage).report));
    await context.close();
  });
}

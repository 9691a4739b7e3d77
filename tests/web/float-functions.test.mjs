// The engine's float functions, built by the desktop's toolchain and by the browser's,
// each measured against its own C library: both builds must give the same bits for
// every input, within half an ulp of the exact value and one ulp of either C library.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { resolve } from "node:path";

const run = promisify(execFile);
const repo = resolve(import.meta.dirname, "../..");

async function rows(command, args) {
  const { stdout } = await run(command, args, { maxBuffer: 1 << 20 });
  return stdout.trim().split("\n").map((line) => JSON.parse(line));
}

test("the float functions give the same bits on the desktop and in the browser, within their bounds", async () => {
  const [desktop, web] = await Promise.all([
    rows(resolve(repo, "build/release/float-functions-check"), []),
    rows(process.execPath, [resolve(repo, "build/web-build/float-functions-check.js")]),
  ]);
  assert.ok(desktop.length > 0);
  assert.deepEqual(web.map((r) => [r.function, r.from]), desktop.map((r) => [r.function, r.from]));
  for (const [i, d] of desktop.entries()) {
    const w = web[i];
    const where = `${d.function} over ${d.from}..${d.to}`;
    assert.equal(w.digest, d.digest, `${where}: the builds give different bits`);
    for (const [build, r] of [["desktop", d], ["browser", w]]) {
      assert.ok(r.ulpsFromExact <= 0.501, `${where} (${build}): ${r.ulpsFromExact} ulp from the exact value`);
      assert.ok(r.ulpsFromLibrary <= 1, `${where} (${build}): ${r.ulpsFromLibrary} ulp from the C library`);
    }
  }
});

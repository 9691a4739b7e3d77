// What the browser tests and figures share: a static server for the built site on
// loopback (one that can be told to go away, for offline starts) and Debian's Chromium
// seen as a phone.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
  ".webmanifest": "application/manifest+json", ".json": "application/json", ".rec": "text/plain",
};

// Serves `root`, and any extra files given by address (recordings made for a test).
export async function serve(root, extra = new Map()) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (extra.has(path)) {
      res.writeHead(200, { "content-type": "text/plain" });
      return res.end(extra.get(path));
    }
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    if (!file.startsWith(normalize(root))) { res.writeHead(403); return res.end(); }
    try {
      if (!(await stat(file)).isFile()) throw new Error("not a file");
      res.writeHead(200, { "content-type": types[extname(file)] || "application/octet-stream" });
      res.end(await readFile(file));
    } catch {
      res.writeHead(404); res.end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

export function chromiumPath() {
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
}

// SwiftShader through ANGLE gives WebGL2 with no GPU; GL's own SwiftShader gives none.
// The browser keeps its own rule for sound, as a phone's does: none until a touch.
export const swiftShader = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
// ANGLE over EGL draws with the machine's GL driver instead: Mesa's software rasteriser
// here, the one the desktop build's offscreen frames use. Chromium lists it as unfit for
// WebGL unless told otherwise.
export const mesa = ["--use-angle=gl-egl", "--ignore-gpu-blocklist"];

export async function launch(args = swiftShader) {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

// Opens the page and waits for its first drawn frame; fails with what the page said.
export async function openGame(context, address, timeoutMs = 60000) {
  const page = await context.newPage();
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("page error: " + e.message));
  await page.goto(address);
  try {
    await page.waitForFunction(() => window.holeFirstFrameMs !== undefined || !document.getElementById("message").hidden,
      null, { timeout: timeoutMs, polling: 100 });
  } catch (e) {
    throw new Error("no frame drawn: " + log.slice(-10).join("\n"));
  }
  const message = await page.evaluate(() => document.getElementById("message").hidden ? null : document.getElementById("message-text").textContent);
  if (message) throw new Error("the page stopped: " + message + "\n" + log.slice(-10).join("\n"));
  return { page, log };
}

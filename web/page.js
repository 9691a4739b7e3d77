// The page around the game: checks for WebGL2, shows progress while the code and data
// arrive, keeps the data folder in the browser's storage, unlocks sound on the first
// touch, turns the address into the game's command line, and shows why the game stopped
// if it ever does.
"use strict";

const params = new URLSearchParams(location.search);
const loading = document.getElementById("loading");
const progress = document.getElementById("progress");
const statusText = document.getElementById("status");
let stopped = false;

function showMessage(text, canRetry) {
  stopped = true;
  loading.hidden = true;
  document.getElementById("message-text").textContent = text;
  document.getElementById("message-retry").hidden = !canRetry;
  document.getElementById("message").hidden = false;
}

// The game's command line, from the address: ?stage=3&seed=7&autoplay&replay=run.rec
// (headless plays without drawing, as fast as the machine can, for checks of a whole run;
// with render it draws every step, one a frame, for timing the picture)
function gameArguments() {
  const args = [];
  for (const name of ["stage", "seed", "frames", "seconds", "stages", "log-level"]) {
    if (params.has(name)) args.push("--" + name, params.get(name));
  }
  for (const name of ["autoplay", "headless", "render"]) if (params.has(name)) args.push("--" + name);
  if (params.has("report")) args.push("--report", "json");
  if (params.has("replay")) args.push("--replay", "/replay.rec");
  return args;
}

// Files written under the data folder live in memory until copied to the browser's
// storage; a copy asked for while one runs follows it.
const storage = { usable: true, busy: false, again: false };
function syncData() {
  if (!storage.usable) return;
  if (storage.busy) { storage.again = true; return; }
  storage.busy = true;
  FS.syncfs(false, (err) => {
    storage.busy = false;
    if (err) console.warn("saves: cannot write to the browser's storage:", err);
    if (storage.again) { storage.again = false; syncData(); }
  });
}

function saveNow() {
  if (stopped || !Module.calledRun) return;
  try { Module.ccall("hole_save", null, [], []); } catch (e) { /* the game has stopped */ }
  syncData();
}

function mountData(done) {
  FS.mkdir("/data");
  if (typeof indexedDB === "undefined") {
    storage.usable = false;
    Module.holeStorageProblem = "this browser keeps no storage for pages";
    return done();
  }
  FS.mount(IDBFS, {}, "/data");
  FS.syncfs(true, (err) => {
    if (err) {
      storage.usable = false;
      Module.holeStorageProblem = String(err && err.message || err || "unknown error");
    }
    done();
  });
}

function fetchReplay(done) {
  fetch(params.get("replay"))
    .then((r) => { if (!r.ok) throw new Error("HTTP " + r.status); return r.arrayBuffer(); })
    .then((data) => { FS.writeFile("/replay.rec", new Uint8Array(data)); done(); })
    .catch((e) => showMessage("The recording " + params.get("replay") + " cannot be loaded (" + e.message + ").", false));
}

const output = [];
const errors = [];
var Module = {
  canvas: document.getElementById("canvas"),
  arguments: gameArguments(),
  print: (text) => { output.push(text); console.log(text); },
  printErr: (text) => { errors.push(text); if (errors.length > 20) errors.shift(); console.warn(text); },
  preRun: [() => {
    Module.addRunDependency("data folder");
    mountData(() => Module.removeRunDependency("data folder"));
    if (params.has("replay")) {
      Module.addRunDependency("replay");
      fetchReplay(() => Module.removeRunDependency("replay"));
    }
  }],
  setStatus: (text) => {
    const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
    if (m) progress.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + "%";
    if (text) statusText.textContent = text.replace(/\s*\(.*\)$/, "…");
  },
  holeDataWritten: syncData,
  holeFirstFrame: () => {
    window.holeFirstFrameMs = performance.now();
    progress.style.width = "100%";
    loading.classList.add("gone");
    setTimeout(() => { loading.hidden = true; }, 400);
  },
  holeEnded: (code, message) => {
    window.holeExitCode = code;
    syncData();
    if (code !== 0) showMessage("The game stopped: " + (message || errors.join("\n") || "unknown error"), true);
  },
  onAbort: (what) => showMessage("The game stopped on an error: " + (errors.slice(-3).join(" ") || what), true),
};

window.holeReport = () => JSON.parse(Module.ccall("hole_report", "string", [], []));
window.holeOutput = () => output.slice();

// Browsers keep a page's sound off until the person touches it; resume it on the first
// touch, click or key, whichever element got it.
function unlockAudio() {
  const context = Module.SDL2 && Module.SDL2.audioContext;
  if (context && context.state === "suspended") context.resume();
}
for (const type of ["touchend", "click", "keydown"]) document.addEventListener(type, unlockAudio, true);

// A drag on the page steers the hole; it never scrolls, zooms or reloads the page.
for (const type of ["touchstart", "touchmove"]) {
  document.addEventListener(type, (e) => { if (e.cancelable) e.preventDefault(); }, { passive: false });
}
document.addEventListener("gesturestart", (e) => e.preventDefault());

// Progress kept in memory goes to the browser's storage when the page is hidden or closed.
document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") saveNow(); });
window.addEventListener("pagehide", saveNow);

function start() {
  const probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    showMessage("This browser cannot show the game: it needs WebGL2, which is turned off or missing here. " +
                "Try an up-to-date Chrome, Firefox, Safari or Edge, or turn on hardware acceleration.", false);
    return;
  }
  window.addEventListener("error", (e) => { if (!stopped && !Module.calledRun) showMessage("The game could not start: " + e.message, true); });
  const script = document.createElement("script");
  script.src = "hole.js";
  script.onerror = () => showMessage("The game's code could not be loaded. Check the connection and try again.", true);
  document.body.appendChild(script);
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("offline start unavailable:", e));
  }
}

start();

// The web half of bench/at_rest.sh: the web build and an empty-loop page in headless Chromium on
// the reference phone, each case in a browser of its own, measured over the same window.
//   node bench/at_rest_web.mjs SITE SAVE_FILE SECONDS
// Prints one tab-separated row a case: name, browser CPU %, main-thread busy %, canvas redraws a
// second, first paint ms, first canvas frame ms, RSS MB of all the browser's processes.
import { spawn, execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..");
const [site, saveFile, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 20);
const require = createRequire(join(root, "tests", "web", "package.json"));
const { chromium } = require("playwright-core");

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                hasTouch: true, locale: "en-US", serviceWorkers: "block" };
const tick = 100;  // clock ticks a second in /proc

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("which", [name]).toString().trim();
    } catch {}
  }
  throw new Error("no Chromium on PATH; set CHROMIUM to its path");
}

// Every process below ours but the file server: the browser and its helpers.
function browserTree(exclude) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), { ppid: Number(fields[1]), cpu: Number(fields[11]) +
                                   Number(fields[12]) });
    } catch {}
  }
  const tree = [];
  for (const [pid] of parents) {
    for (let p = pid; p > 1 && parents.has(p); p = parents.get(p).ppid) {
      if (p === exclude) break;
      if (parents.get(p).ppid === process.pid && p !== exclude) {
        tree.push(pid);
        break;
      }
    }
  }
  return tree.map((pid) => ({ pid, cpu: parents.get(pid).cpu }));
}

const cpuTicks = (exclude) => browserTree(exclude).reduce((sum, p) => sum + p.cpu, 0);
function rssMegabytes(exclude) {
  let kb = 0;
  for (const { pid } of browserTree(exclude)) {
    try {
      const m = readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/);
      if (m) kb += Number(m[1]);
    } catch {}
  }
  return kb / 1024;
}

// Counts redraws: canvas calls less than 5 ms apart belong to one picture.
function instrument() {
  window.__redraws = { count: 0, last: -1e9, first: null };
  const proto = CanvasRenderingContext2D.prototype;
  for (const name of ["fillRect", "fill", "fillText", "drawImage", "clearRect", "stroke"]) {
    const original = proto[name];
    proto[name] = function (...args) {
      const now = performance.now();
      const r = window.__redraws;
      if (r.first === null) r.first = now;
      if (now - r.last > 5) r.count++;
      r.last = now;
      return original.apply(this, args);
    };
  }
}

async function measure(name, url, { save = null, taps = false, game = true, shop = false } = {},
                       server) {
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  try {
    const context = await browser.newContext(phone);
    await context.addInitScript(instrument);
    if (save !== null) {
      await context.addInitScript((text) => localStorage.setItem("outpost.save", text), save);
    }
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    await page.goto(url);
    if (game) {
      await page.waitForFunction(() => window.Module && Module.calledRun && Module._outpost_text &&
                                       Module.ccall("outpost_game_time", "number") > 0.5);
    }
    await page.waitForTimeout(2000);  // past the start: the art is loaded, the first save made
    const paint = await page.evaluate(() => {
      const p = performance.getEntriesByName("first-contentful-paint")[0] ||
                performance.getEntriesByName("first-paint")[0];
      return { paint: p ? p.startTime : NaN, frame: window.__redraws.first };
    });
    if (shop) {
      // The shop slides in, then rests.
      const [x, y] = (await page.evaluate(() => Module.ccall("outpost_locate", "string",
                                                            ["string"], ["SHOP_BUTTON"])))
        .split(",").map(Number);
      await page.touchscreen.tap(x, y);
      await page.waitForTimeout(2000);
    }
    let tapAt = null;
    if (taps) {
      const at = game ? await page.evaluate(() => Module.ccall("outpost_locate", "string",
                                                               ["string"], ["TAP_BUTTON"]))
                      : "195,422";
      tapAt = at.split(",").map(Number);
    }
    const metric = async () => {
      const { metrics } = await cdp.send("Performance.getMetrics");
      return metrics.find((m) => m.name === "TaskDuration").value;
    };
    const redraws0 = await page.evaluate(() => window.__redraws.count);
    const busy0 = await metric();
    const cpu0 = cpuTicks(server.pid);
    const t0 = performance.now();
    if (tapAt) {
      const end = t0 + seconds * 1000;
      for (let next = t0; next < end; next += 200) {
        await page.touchscreen.tap(tapAt[0], tapAt[1]);
        const wait = next + 200 - performance.now();
        if (wait > 0) await new Promise((r) => setTimeout(r, wait));
      }
    } else {
      await new Promise((r) => setTimeout(r, seconds * 1000));
    }
    const elapsed = (performance.now() - t0) / 1000;
    const cpu = (cpuTicks(server.pid) - cpu0) / tick / elapsed * 100;
    const busy = (await metric() - busy0) / elapsed * 100;
    const redraws = (await page.evaluate(() => window.__redraws.count) - redraws0) / elapsed;
    const rss = rssMegabytes(server.pid);
    console.log([name, cpu.toFixed(1), busy.toFixed(1), redraws.toFixed(1),
                 paint.paint.toFixed(0), (paint.frame ?? NaN).toFixed(0), rss.toFixed(0)]
                  .join("\t"));
  } finally {
    await browser.close();
  }
}

const servePath = [join(root, "apps", "web", "serve.mjs"), join(root, "web", "serve.mjs")]
  .find(existsSync);
const port = 9000 + (process.pid % 500);
const server = spawn(process.execPath, [servePath, site, String(port)],
                     { stdio: ["ignore", "pipe", "inherit"] });
await new Promise((resolve) => server.stdout.once("data", resolve));
try {
  const game = `http://127.0.0.1:${port}/`;
  const empty = pathToFileURL(join(here, "floor", "empty.html")).href;
  const save = readFileSync(saveFile, "utf8");
  await measure("web new game at rest", game, {}, server);
  await measure("web mid-game at rest", game, { save }, server);
  await measure("web mid-game shop open", game, { save, shop: true }, server);
  await measure("web mid-game tapping 5/s", game, { save, taps: true }, server);
  await measure("web empty loop (floor)", empty, { game: false }, server);
  await measure("web empty loop tapping 5/s", empty, { game: false, taps: true }, server);
} finally {
  server.kill();
}

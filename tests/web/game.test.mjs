// The web build in headless Chromium on a phone-sized screen with touch: taps, a held button's
// look, the save kept across a reload, the Russian locale, and the hidden page pausing the game.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync, execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const site = process.env.OUTPOST_SITE || join(root, "build-web", "site");
const shots = join(root, "build-web", "shots");
const port = 8000 + (process.pid % 1000);
const url = `http://127.0.0.1:${port}/`;
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                hasTouch: true };

let server;
let browser;

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("which", [name]).toString().trim();
    } catch {}
  }
  throw new Error("no Chromium on PATH; set CHROMIUM to its path");
}

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = spawn(process.execPath, [join(root, "apps", "web", "serve.mjs"), site, String(port)],
                 { stdio: ["ignore", "pipe", "inherit"] });
  await new Promise((resolve) => server.stdout.once("data", resolve));
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

// A page of the game, with every console error and page error collected.
async function open(context) {
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  const start = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._outpost_text &&
                                   Module.ccall("outpost_game_time", "number") > 0.5);
  return { page, errors, loadMs: Date.now() - start };
}

const text = (page, name) => page.evaluate((n) => Module.ccall("outpost_text", "string",
                                                                ["string"], [n]), name);
const gameTime = (page) => page.evaluate(() => Module.ccall("outpost_game_time", "number"));

// Where an object's centre is on the page, in CSS pixels.
async function locate(page, name) {
  const at = await page.evaluate((n) => Module.ccall("outpost_locate", "string", ["string"], [n]),
                                 name);
  assert.ok(at, `${name} is on screen`);
  return at.split(",").map(Number);
}

async function tap(page, name) {
  const [x, y] = await locate(page, name);
  await page.touchscreen.tap(x, y);
}

// The colour in the middle of a screenshot, decoded by the page.
const middle = (page, png) => page.evaluate(async (data) => {
  const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
  const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
  const canvas = new OffscreenCanvas(image.width, image.height);
  const ctx = canvas.getContext("2d");
  ctx.drawImage(image, 0, 0);
  return Array.from(ctx.getImageData(image.width >> 1, image.height >> 1, 1, 1).data);
}, png.toString("base64"));

// Two frames of the page, so that what the game drew is on the screen.
const frames = (page) => page.evaluate(() => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(done))));

test("taps and a first buy are kept across a reload, with nothing on the console", async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  const { page, errors, loadMs } = await open(context);
  console.log(`load time: ${loadMs} ms`);
  // Tap until the first upgrade is affordable, as a player would.
  const price = parseFloat(await text(page, "SECURITY_GUARD_COST_TEXT"));
  assert.ok(price > 0 && price < 200, `first price ${price}`);
  for (let i = 0; i < price + 2; i++) await tap(page, "TAP_BUTTON");
  await page.waitForFunction((p) => parseFloat(Module.ccall("outpost_text", "string", ["string"],
                                                            ["CASH_TEXT"])) >= p, price);
  await page.screenshot({ path: join(shots, "home-en.png") });
  await tap(page, "SHOP_BUTTON");
  await page.waitForTimeout(600);
  await page.screenshot({ path: join(shots, "shop-en.png") });
  await tap(page, "SECURITY_GUARD_BUTTON");
  await page.waitForFunction(() => Module.ccall("outpost_text", "string", ["string"],
                                                ["SECURITY_GUARD_LVL_TEXT"]) === "LVL: 1");
  const cash = await text(page, "CASH_TEXT");
  // Past the next save tick, then a reload finds both.
  await page.waitForFunction((c) => (localStorage.getItem("outpost.save") || "")
                                        .includes(`\nCASH f ${c}.0\n`), cash);
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._outpost_text &&
                                   Module.ccall("outpost_game_time", "number") > 0.2);
  assert.equal(await text(page, "SECURITY_GUARD_LVL_TEXT"), "LVL: 1");
  // The guard's income may have reached the save once more before the reload: the cash shown
  // is what the last save held (the new page has not saved yet), and never less than at the buy.
  const saved = await page.evaluate(() =>
    /\nCASH f ([0-9.]+)\n/.exec(localStorage.getItem("outpost.save") || "")?.[1]);
  assert.equal(`${await text(page, "CASH_TEXT")}.0`, saved);
  assert.ok(parseFloat(saved) >= parseFloat(cash), `saved ${saved}, cash at the buy ${cash}`);
  await page.waitForTimeout(1500);
  const frameMs = await page.evaluate(() => Module.ccall("outpost_frame_ms", "number"));
  console.log(`last drawn frame: ${frameMs.toFixed(2)} ms`);
  assert.deepEqual(errors, []);
  await context.close();
});

// The page compiles the game's code as it arrives, which a browser does only for a file served
// as application/wasm; from a host that serves it as plain bytes the game still starts.
test("the game starts from a server that does not say its code is WebAssembly", async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  await context.route("**/outpost.wasm", async (route) => {
    const response = await route.fetch();
    await route.fulfill({ response, headers: { ...response.headers(),
                                               "content-type": "application/octet-stream" } });
  });
  const { page, errors } = await open(context);
  assert.ok(parseFloat(await text(page, "CASH_TEXT")) >= 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a held button looks pressed and taps when it is let go", async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  const { page, errors } = await open(context);
  const [x, y] = await locate(page, "TAP_BUTTON");
  // A spot of the button between its coin and its rim.
  const spot = { x: x - 2, y: y - 72, width: 4, height: 4 };
  const cash = await text(page, "CASH_TEXT");
  const atRest = await middle(page, await page.screenshot({ clip: spot }));
  await page.mouse.move(x, y);
  await page.mouse.down();
  await frames(page);
  await page.screenshot({ path: join(shots, "pressed-en.png") });
  const held = await middle(page, await page.screenshot({ clip: spot }));
  assert.ok(held[2] < atRest[2] - 20, `held ${held}, at rest ${atRest}`);
  assert.equal(await text(page, "CASH_TEXT"), cash, "a press alone earns nothing");
  await page.mouse.up();
  await page.waitForFunction((c) => Module.ccall("outpost_text", "string", ["string"],
                                                 ["CASH_TEXT"]) !== c, cash);
  // Once the "+amount" has risen past it, the button is back as it was.
  await page.waitForTimeout(1000);
  assert.deepEqual(await middle(page, await page.screenshot({ clip: spot })), atRest);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a Russian phone shows a decimal comma", async () => {
  const context = await browser.newContext({ ...phone, locale: "ru-RU" });
  await context.addInitScript(() => {
    if (!localStorage.getItem("outpost.save")) {
      localStorage.setItem("outpost.save", "outpost-save 1\nCASH f 12345.0\n");
    }
  });
  const { page, errors } = await open(context);
  await page.waitForFunction(() => Module.ccall("outpost_text", "string", ["string"],
                                                ["CASH_TEXT"]) !== "");
  assert.equal(await text(page, "CASH_TEXT"), "12,3K");
  assert.equal(await text(page, "TOWER_RU"), "Башня");
  await page.screenshot({ path: join(shots, "home-ru.png") });
  await tap(page, "SHOP_BUTTON");
  await page.waitForTimeout(600);
  await page.screenshot({ path: join(shots, "shop-ru.png") });
  assert.deepEqual(errors, []);
  await context.close();
});

test("sound starts only after the first touch and stops when the page is hidden", async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  const { page, errors } = await open(context);
  const sound = () => page.evaluate(() => ({
    state: Module.sounds.context ? Module.sounds.context.state : "none",
    played: Module.sounds.played,
  }));
  assert.deepEqual(await sound(), { state: "none", played: 0 });
  await tap(page, "TAP_BUTTON");
  await page.waitForFunction(() => Module.sounds.context?.state === "running");
  // The first tap made the context; the next ones are heard.
  await tap(page, "TAP_BUTTON");
  await page.waitForFunction(() => Module.sounds.played > 0);
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await page.waitForFunction(() => Module.sounds.context.state === "suspended");
  const played = (await sound()).played;
  // Hidden, a tap the page still gets makes no sound.
  await page.evaluate(() => Module._outpost_pointer(0, 1, 10, 10));
  assert.equal((await sound()).played, played);
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => false });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await page.waitForFunction(() => Module.sounds.context.state === "running");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a hidden page stops game time and a shown one resumes it", async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  const { page, errors } = await open(context);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true,
                                                         get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  const stopped = await gameTime(page);
  await page.waitForTimeout(700);
  assert.equal(await gameTime(page), stopped);
  await setHidden(false);
  await page.waitForFunction((t) => Module.ccall("outpost_game_time", "number") > t + 0.2,
                             stopped);
  assert.deepEqual(errors, []);
  await context.close();
});

// What the last frame drew, in CSS pixels: [{ kind, tag, rect, clip, alpha, interactive, text,
// px, box }].
const drawList = (page) => page.evaluate(() => window.__outpostDrawList());

const within = (inner, outer, slack = 0.75) =>
  inner[0] >= outer[0] - slack && inner[1] >= outer[1] - slack &&
  inner[0] + inner[2] <= outer[0] + outer[2] + slack &&
  inner[1] + inner[3] <= outer[1] + outer[3] + slack;
const overlap = (a, b) =>
  Math.max(0, Math.min(a[0] + a[2], b[0] + b[2]) - Math.max(a[0], b[0])) *
  Math.max(0, Math.min(a[1] + a[3], b[1] + b[3]) - Math.max(a[1], b[1]));

// Every text at least 12 CSS px, inside its label's box and clear of every other text; every
// object that takes taps at least 44 x 44 (without `sizes`, only the fit and the overlaps). What
// an opaque shape drawn later lies over (a row going under the navigation bar) is not seen.
function checkScreen(list, where, { sizes = true } = {}) {
  const seen = list.filter((c, i) => !list.slice(i + 1).some((d) =>
    d.kind === "shape" && d.alpha === 255 && overlap(c.rect, d.rect) > 0 && !within(d.rect, c.rect, 0)));
  const texts = seen.filter((c) => c.kind === "text" && within(c.rect, c.clip));
  assert.ok(texts.length > 10, `${where}: texts on screen`);
  for (const t of texts) {
    if (sizes) assert.ok(t.px >= 12 - 1e-3, `${where}: "${t.text}" (${t.tag}) is ${t.px.toFixed(1)} px`);
    assert.ok(within(t.rect, t.box), `${where}: "${t.text}" (${t.tag}) is cut: ${t.rect} in ${t.box}`);
  }
  for (let i = 0; i < texts.length; i++) {
    for (let j = i + 1; j < texts.length; j++) {
      assert.ok(overlap(texts[i].rect, texts[j].rect) < 2,
                `${where}: "${texts[i].text}" overlaps "${texts[j].text}"`);
    }
  }
  for (const c of seen.filter((d) => sizes && d.interactive)) {
    assert.ok(c.rect[2] >= 44 - 1e-3 && c.rect[3] >= 44 - 1e-3,
              `${where}: ${c.tag} takes taps at ${c.rect[2].toFixed(1)} x ${c.rect[3].toFixed(1)} px`);
  }
}

// A draw command of `tag` (an object's own shape) and whether it is on screen whole, inside its
// list's frame.
const rectOf = (list, tag) => list.find((c) => c.tag === tag && c.kind === "shape")?.rect;
const shownWhole = (list, tag) =>
  list.some((c) => c.tag === tag && c.kind === "shape" && within(c.rect, c.clip, 0));

// The wheel over a scrolling list: a long turn takes it to an end at once.
async function wheel(page, listName, dy) {
  const [x, y] = await locate(page, listName);
  await page.mouse.move(x, y);
  await page.mouse.wheel(0, dy);
  await frames(page);
}

// A saved game put in place before the page first loads.
const withSave = (context, save) => context.addInitScript((text) => {
  if (!localStorage.getItem("outpost.save")) localStorage.setItem("outpost.save", text);
}, save);

for (const size of [{ width: 390, height: 844 }, { width: 360, height: 640 }]) {
  for (const locale of ["en-US", "ru-RU"]) {
    test(`home, shop and trophies on ${size.width}x${size.height} in ${locale}: sizes a thumb can use, every text in its box`,
         async () => {
      const context = await browser.newContext({ ...phone, viewport: size, locale });
      await withSave(context, "outpost-save 1\nCASH f 123456.0\nRP f 25000.0\nCRYOCHAMBER_LOCKED i 1\n");
      const { page, errors } = await open(context);
      const tag = `${size.width}x${size.height}-${locale}`;
      await frames(page);
      checkScreen(await drawList(page), `${tag} home`);
      await page.screenshot({ path: join(shots, `home-${tag}.png`) });
      await tap(page, "SHOP_BUTTON");
      await page.waitForTimeout(600);
      await frames(page);
      checkScreen(await drawList(page), `${tag} upgrades`);
      await page.screenshot({ path: join(shots, `shop-upgrades-${tag}.png`) });
      await wheel(page, "UPGRADES_LIST", 10000);
      checkScreen(await drawList(page), `${tag} upgrades at the end`);
      await wheel(page, "UPGRADES_LIST", -10000);
      await tap(page, "RESEARCH_TAB");
      await frames(page);
      checkScreen(await drawList(page), `${tag} research`);
      await page.screenshot({ path: join(shots, `shop-research-${tag}.png`) });
      await wheel(page, "RESEARCH_LIST", 10000);
      checkScreen(await drawList(page), `${tag} research at the end`);
      await tap(page, "TROPHY_BUTTON");
      await page.waitForTimeout(600);
      await frames(page);
      checkScreen(await drawList(page), `${tag} trophies`);
      await page.screenshot({ path: join(shots, `trophies-${tag}.png`) });
      await tap(page, "SHOP_BUTTON");
      await page.waitForTimeout(600);
      // A tap on a row buys that row.
      await tap(page, "UPGRADES_TAB");
      await frames(page);
      await tap(page, "TOOL_KIT_BUTTON");
      await page.waitForFunction(() => Module.ccall("outpost_text", "string", ["string"],
                                                    ["TOOL_KIT_LVL_TEXT"]) === "LVL: 1");
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
}

// A new game's first offer asks more than the player has: its OK is greyed and says what is
// missing, every text of the screen fits its box, and a tap there changes nothing.
for (const locale of ["en-US", "ru-RU"]) {
  test(`a launch the player cannot pay yet says what is missing, in ${locale}`, async () => {
    const context = await browser.newContext({ ...phone, locale });
    const { page, errors } = await open(context);
    const shown = (name) => page.evaluate((n) => Module.ccall("outpost_locate", "string",
                                                              ["string"], [n]) !== "", name);
    // The offer slides in 5 s after the start (its cover is there from the first frame, with
    // the panel parked off the screen).
    await page.waitForFunction(() => Module.ccall("outpost_game_time", "number") > 5.5, null,
                               { timeout: 20000 });
    await frames(page);
    const [x] = await locate(page, "OK_BUTTON_1");
    assert.ok(x > 0 && x < 390, `the offer is on the screen (OK at x ${x})`);
    assert.equal(await text(page, "LAUNCH_SHORT_TEXT"),
                 locale === "en-US" ? "5000 $ and 200 RP needed" : "Нужно ещё 5000 $ и 200 RP");
    checkScreen(await drawList(page), `${locale} first offer`);
    await page.screenshot({ path: join(shots, `offer-short-${locale}.png`) });
    await tap(page, "OK_BUTTON_1");
    await frames(page);
    assert.ok(await shown("LAUNCH_SHORT_TEXT"), "the offer is still up, still out of reach");
    assert.equal(await text(page, "CASH_TEXT"), "0");
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// Early in a game few rows can be bought, late many are, some unlocked and some researches done.
const stages = {
  early: "outpost-save 1\nCASH f 1200.0\nRP f 40.0\n",
  late: "outpost-save 1\nCASH f 450000000.0\nRP f 2000000.0\nSECURITY_GUARD_LVL i 10\n" +
        "PISTOL_LVL i 4\nFIGHTER_PLANE_LOCKED i 1\nBANK_LOCKED i 1\nCRYOCHAMBER_LOCKED i 1\n" +
        "RADAR_LOCKED i 1\nISS_LOCKED i 1\nNEW_ELEMENT_LOCKED i 2\n",
};

for (const [stage, save] of Object.entries(stages)) {
  for (const locale of ["en-US", "ru-RU"]) {
    test(`the shop ${stage} in a game in ${locale}: each list at its top and at its end`, async () => {
      const context = await browser.newContext({ ...phone, locale });
      await withSave(context, save);
      const { page, errors } = await open(context);
      await tap(page, "SHOP_BUTTON");
      await page.waitForTimeout(600);
      await frames(page);
      const late = stage === "late";
      // Each end: the list's first or last row on screen whole, and what can be bought now lit.
      const ends = [
        ["UPGRADES_LIST", "top", "SECURITY_GUARD_BUTTON", { TOOL_KIT_HINT: true, COMPUTER_HINT: late }],
        ["UPGRADES_LIST", "end", "PORTAL_GUN_BUTTON", { PORTAL_GUN_HINT: late, ROVER_HINT: late }],
        ["RESEARCH_LIST", "top", "FINANCIAL_MANAGER_BUTTON", { CRYOCHAMBER_DONE: late }],
        ["RESEARCH_LIST", "end", "TELEPORT_BUTTON", { ISS_HINT: late, NEW_ELEMENT_DONE: late,
                                                       TELEPORT_HINT: false }],
      ];
      for (const [listName, end, row, lit] of ends) {
        if (listName === "RESEARCH_LIST" && end === "top") {
          await tap(page, "RESEARCH_TAB");
          await frames(page);
        }
        if (end === "end") await wheel(page, listName, 10000);
        const where = `${stage} ${locale} ${listName} at its ${end}`;
        const list = await drawList(page);
        checkScreen(list, where);
        assert.ok(shownWhole(list, row), `${where}: ${row} is on screen whole`);
        for (const [name, on] of Object.entries(lit)) {
          assert.equal(list.some((c) => c.tag === name), on, `${where}: ${name} ${on ? "shown" : "not shown"}`);
        }
        await page.screenshot({ path: join(shots, `shop-${stage}-${listName.toLowerCase()}-${end}-${locale}.png`) });
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
}

// A finger on the touch screen, through the browser's own touch input: down at (x, y0), moved to
// y1 a frame at a time, held there while `held` runs, then lifted.
async function drag(page, x, y0, y1, held, steps = 10) {
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, y) => cdp.send("Input.dispatchTouchEvent",
                                      { type, touchPoints: y === undefined ? [] : [{ x, y }] });
  await touch("touchStart", y0);
  for (let i = 1; i <= steps; i++) {
    await touch("touchMove", y0 + ((y1 - y0) * i) / steps);
    await frames(page);
  }
  await frames(page);
  await held();
  // Held still until the finger's speed has died away, so the lift does not fling the list.
  await page.waitForTimeout(500);
  await touch("touchEnd");
  await cdp.detach();
}

test("the shop follows a finger: a drag that starts on a row buys nothing, a tap after it buys the row now there",
     async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  await withSave(context, "outpost-save 1\nCASH f 5000000.0\nRP f 100.0\n");
  const { page, errors } = await open(context);
  await tap(page, "SHOP_BUTTON");
  await page.waitForTimeout(600);
  await frames(page);
  const rows = ["SECURITY_GUARD", "TOOL_KIT", "PISTOL", "COMPUTER", "CONTAINMENT_CHAMBER", "DRONE",
                "OBSERVATORY", "TANK", "LASER_RIFLE", "HELICOPTER"];
  const state = async () => ({
    cash: await text(page, "CASH_TEXT"), rp: await text(page, "RP_TEXT"),
    levels: await Promise.all(rows.map((r) => text(page, `${r}_LVL_TEXT`))),
  });
  const before = await state();
  let list = await drawList(page);
  // The first row below the fold, which the drag brings up.
  const below = rows.find((r) => !shownWhole(list, `${r}_BUTTON`));
  assert.ok(rows.indexOf(below) > 0, "some row starts below the fold");
  // The finger goes down on the row above it, which can be bought, and pushes the list up.
  const on = `${rows[rows.indexOf(below) - 1]}_BUTTON`;
  const start = rectOf(list, on);
  const x = start[0] + start[2] / 2;
  const y = start[1] + start[3] / 2;
  await drag(page, x, y, y - 300, async () => {
    const moved = start[1] - rectOf(await drawList(page), on)[1];
    assert.ok(Math.abs(moved - 300) < 8, `the list moved ${moved.toFixed(1)} px under a 300 px drag`);
  });
  await page.waitForTimeout(300);
  await frames(page);
  assert.deepEqual(await state(), before, "the drag bought nothing");
  list = await drawList(page);
  assert.ok(shownWhole(list, `${below}_BUTTON`), `${below} came into view`);
  const r = rectOf(list, `${below}_BUTTON`);
  await page.touchscreen.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
  await page.waitForFunction((n) => Module.ccall("outpost_text", "string", ["string"],
                                                 [`${n}_LVL_TEXT`]) === "LVL: 1", below);
  const after = await state();
  assert.deepEqual(after.levels.filter((_, i) => rows[i] !== below),
                   before.levels.filter((_, i) => rows[i] !== below), "only that row was bought");
  assert.deepEqual(errors, []);
  await context.close();
});

// The store's sheet is up once its Buy or OK control is drawn.
const sheetUp = (page) => page.waitForFunction(() => Module.ccall(
  "outpost_locate", "string", ["string"], ["PURCHASE_PRIMARY"]) !== "");
const sheetGone = (page) => page.waitForFunction(() => Module.ccall(
  "outpost_locate", "string", ["string"], ["PURCHASE_PRIMARY"]) === "");

test("a boost is bought on the store's sheet, delivered once, with the store's own record",
     async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  const { page, errors } = await open(context);
  await tap(page, "SHOP_BUTTON");
  await page.waitForTimeout(600);
  assert.equal(await text(page, "FINANCIAL_MANAGER_PRICE_EN"), "$0.99");
  // The boosts lead the research list.
  await tap(page, "RESEARCH_TAB");
  await frames(page);
  await tap(page, "FINANCIAL_MANAGER_BUTTON");
  await sheetUp(page);
  await frames(page);
  await page.screenshot({ path: join(shots, "purchase-en.png") });
  // The game stands still behind the sheet.
  const stopped = await gameTime(page);
  await page.waitForTimeout(400);
  assert.equal(await gameTime(page), stopped);
  assert.equal(await text(page, "FINANCIAL_MANAGER_LVL_TEXT"), "0");
  await tap(page, "PURCHASE_PRIMARY");
  await sheetGone(page);
  await page.waitForFunction(() => Module.ccall("outpost_text", "string", ["string"],
                                                ["FINANCIAL_MANAGER_LVL_TEXT"]) === "1");
  // Delivered and acknowledged: the record keeps only its counter, and the save has none of it.
  const record = await page.evaluate(() => localStorage.getItem("outpost.purchases"));
  assert.match(record, /^outpost-save 2\nnext-transaction i 2\nend 1 [0-9a-f]{8}\n$/);
  const save = await page.evaluate(() => localStorage.getItem("outpost.save"));
  assert.ok(save.includes("\nFINANCIAL_MANAGER_LVL i 1\n"), save);
  assert.ok(!save.includes("transaction"), save);
  await page.reload();
  await page.waitForFunction(() => window.Module && Module._outpost_text &&
                                   Module.ccall("outpost_game_time", "number") > 0.2);
  assert.equal(await text(page, "FINANCIAL_MANAGER_LVL_TEXT"), "1");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the sheet speaks Russian on a Russian phone, and a cancel buys nothing", async () => {
  const context = await browser.newContext({ ...phone, locale: "ru-RU" });
  const { page, errors } = await open(context);
  await tap(page, "SHOP_BUTTON");
  await page.waitForTimeout(600);
  assert.equal(await text(page, "FAST_TIMER_PRICE_RU"), "299 ₽");
  // The boosts lead the research list.
  await tap(page, "RESEARCH_TAB");
  await frames(page);
  await tap(page, "FAST_TIMER_PANEL");
  await sheetUp(page);
  await frames(page);
  await page.screenshot({ path: join(shots, "purchase-ru.png") });
  await tap(page, "PURCHASE_SECONDARY");
  // The sheet says it is cancelled; its one control puts it away.
  await page.waitForFunction(() => Module.ccall("outpost_locate", "string", ["string"],
                                                ["PURCHASE_SECONDARY"]) === "");
  await frames(page);
  await page.screenshot({ path: join(shots, "purchase-cancelled-ru.png") });
  await tap(page, "PURCHASE_PRIMARY");
  await sheetGone(page);
  const record = await page.evaluate(() => localStorage.getItem("outpost.purchases"));
  assert.equal(record, null);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a phone held sideways shows the whole column and asks to be turned, in its language", async () => {
  for (const [locale, word] of [["en-US", "Turn"], ["ru-RU", "Поверните"]]) {
    const context = await browser.newContext({ ...phone, viewport: { width: 844, height: 390 },
                                               locale });
    const { page, errors } = await open(context);
    await frames(page);
    const hint = () => page.evaluate(() => Module.ccall("outpost_drawn", "number", ["string"],
                                                        ["turn_hint"]));
    assert.ok(await hint() >= 2, "the hint's box and its text are drawn");
    const said = await page.evaluate(() => Module.ccall("outpost_drawn_text", "string", ["string"],
                                                        ["turn_hint"]));
    assert.ok(said.startsWith(word), `the hint says "${said}"`);
    // The column keeps the canvas's shape at the page's full height, centred.
    const [x] = await locate(page, "TAP_BUTTON");
    assert.ok(Math.abs(x - 422) < 2, `the tap button at ${x}`);
    await page.screenshot({ path: join(shots, `sideways-${locale}.png`) });
    // The shop in the column: every text in its box, none over another, each list at both ends,
    // and the hint beside it as readable as on an upright phone.
    await tap(page, "SHOP_BUTTON");
    await page.waitForTimeout(600);
    for (const listName of ["UPGRADES_LIST", "RESEARCH_LIST"]) {
      if (listName === "RESEARCH_LIST") await tap(page, "RESEARCH_TAB");
      for (const dy of [0, 10000]) {
        if (dy) await wheel(page, listName, dy);
        await frames(page);
        const list = await drawList(page);
        const where = `sideways ${locale} ${listName}${dy ? " at its end" : ""}`;
        checkScreen(list, where, { sizes: false });
        const hintText = list.filter((c) => c.tag === "turn_hint" && c.kind === "text");
        assert.ok(hintText.length > 0, `${where}: the hint is shown`);
        for (const t of hintText) {
          assert.ok(t.px >= 12 - 1e-3 && within(t.rect, t.box), `${where}: the hint's "${t.text}" at ${t.px} px`);
        }
      }
    }
    await page.screenshot({ path: join(shots, `sideways-shop-${locale}.png`) });
    // Held upright again, the hint goes.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForFunction(() => Module.ccall("outpost_drawn", "number", ["string"],
                                                  ["turn_hint"]) === 0);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// The desktop's runner and the web read and write the same save codes. The code below is the
// desktop's (tests/scenarios/settings_save_code.sim), with every key stored.
const desktopCode = "OUTPOST1-JL77777777777777APG4ZTB5YILACAGVZTGD6PBT6M75DTAMIADQAAAAAAAABAABAAAABHUZLFAACAAAAAAQAAAAAIAAAAACAAAAAAYAAAAGSZVGIACQAAAATSM3SQAHAAAABT6MZRAASAAAAABABYCAAEAAAABWGPZUAAYAAAADKMYDIECQAAAAZ3GAYQIHAAAAA2DGCZAQSAAAAAAQAICBAEAAAAE3TEUUCAYAAAADKMZTIEAQAAAAAYAAAAE3TFAUCAAAAAAASAAAAAAQAUCBAEAAAAACAAAAA2DGLZAQAAAAAACQAAAAZ3GGYQIBAAAAACAAAAADKM33IEAAAAAAAEAAAAGOZSCECAIAAAAAIAAAAAAQBDCBAAAAAAAHAAAAANJTSNAQCAAAAAAAAAAANBTJUQIAAAAAAAIAAAAAAAAAAAAQAAAAAAAAAAABAAAAAAAAAAAACAAAAAAAAAAAAEAAAAAAAAAAAAIAAAADWIGFBY";
const sim = join(root, "build", "outpost-sim");

test("a save code moves from the desktop to the web and back, and a damaged one is refused", async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  const { page, errors } = await open(context);
  const before = await page.evaluate(() => localStorage.getItem("outpost.save"));
  const damaged = desktopCode.slice(0, 30) + (desktopCode[30] === "A" ? "B" : "A") +
                  desktopCode.slice(31);
  const problem = await page.evaluate((c) => Module.ccall("outpost_import", "string", ["string"],
                                                          [c]), damaged);
  assert.match(problem, /damaged/);
  assert.equal(await page.evaluate(() => localStorage.getItem("outpost.save")), before);

  const reloaded = page.waitForEvent("load");
  assert.equal(await page.evaluate((c) => Module.ccall("outpost_import", "string", ["string"],
                                                       [c]), desktopCode), "");
  await reloaded;
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._outpost_text &&
                                   Module.ccall("outpost_game_time", "number") > 0.2);
  // The desktop's level 3 guard, read by the rules at start-up.
  assert.equal(await text(page, "SECURITY_GUARD_LVL_TEXT"), "LVL: 3");
  const webCode = await page.evaluate(() => Module.ccall("outpost_export", "string"));
  assert.match(webCode, /^OUTPOST1-/);
  // The desktop takes the web's code and finds what the web played on from.
  const checked = spawnSync(sim, ["-"], { input: `import ${webCode}
expect store SECURITY_GUARD_LVL == 3
expect store SECURITY_GUARD_COST == 5.2000012
expect store LANGUAGE == 2
expect Shop.SECURITY_GUARD_LVL == 3
` });
  assert.equal(checked.status, 0, String(checked.stderr));
  assert.deepEqual(errors, []);
  await context.close();
});

test("the settings and the save survive a reload", async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  const { page, errors } = await open(context);
  for (let i = 0; i < 3; i++) await tap(page, "TAP_BUTTON");
  await tap(page, "SETTINGS_BUTTON");
  await frames(page);
  await tap(page, "SOUND_BUTTON");
  await tap(page, "VOLUME_DOWN_BUTTON");
  await tap(page, "VOLUME_DOWN_BUTTON");
  assert.equal(await text(page, "SOUND_TEXT"), "Off");
  // The settings' own item, never the save.
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem("outpost.settings"))),
                   { sound: false, volume: 0.8 });
  await page.waitForFunction(() => /\nCASH f 3\.0\n/.test(localStorage.getItem("outpost.save") || ""));
  assert.doesNotMatch(await page.evaluate(() => localStorage.getItem("outpost.save")), /sound|volume/);
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._outpost_text &&
                                   Module.ccall("outpost_game_time", "number") > 0.2);
  assert.equal(await text(page, "CASH_TEXT"), "3");
  // Muted from the start: the first touch makes the page's audio, which stays asleep, and taps
  // are not heard.
  await tap(page, "TAP_BUTTON");
  await tap(page, "TAP_BUTTON");
  await page.waitForFunction(() => Module.sounds.context);
  await frames(page);
  assert.deepEqual(await page.evaluate(() => [Module.sounds.context.state, Module.sounds.played]),
                   ["suspended", 0]);
  await tap(page, "SETTINGS_BUTTON");
  await frames(page);
  assert.equal(await text(page, "SOUND_TEXT"), "Off");
  assert.equal(await text(page, "VOLUME_TEXT"), "80%");
  assert.deepEqual(errors, []);
  await context.close();
});

for (const size of [{ width: 390, height: 844 }, { width: 360, height: 640 }]) {
  for (const locale of ["en-US", "ru-RU"]) {
    test(`the settings on ${size.width}x${size.height} in ${locale}: a code out and a code in, every text in its box`,
         async () => {
      const context = await browser.newContext({ ...phone, viewport: size, locale,
                                                 permissions: ["clipboard-read", "clipboard-write"] });
      const { page, errors } = await open(context);
      const tag = `${size.width}x${size.height}-${locale}`;
      await tap(page, "SETTINGS_BUTTON");
      await frames(page);
      checkScreen(await drawList(page), `${tag} settings`);
      await page.screenshot({ path: join(shots, `settings-${tag}.png`) });
      // Export: the code on the clipboard and as a file, its ends on the screen.
      const download = page.waitForEvent("download");
      await tap(page, "EXPORT_BUTTON");
      const file = await download;
      const code = readFileSync(await file.path(), "utf8").trim();
      assert.match(code, /^OUTPOST1-[A-Z2-7]+$/);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), code);
      await frames(page);
      assert.ok((await text(page, "SETTINGS_MESSAGE_TEXT")).includes(code.slice(0, 17)));
      checkScreen(await drawList(page), `${tag} export`);
      await page.screenshot({ path: join(shots, `settings-export-${tag}.png`) });
      // Import: the page asks for the code; a damaged one is refused and changes nothing.
      page.once("dialog", (d) => d.accept(desktopCode.slice(0, 60)));
      await tap(page, "IMPORT_BUTTON");
      await frames(page);
      assert.equal(await page.evaluate(() => Module.ccall("outpost_locate", "string", ["string"],
                                                          ["IMPORT_CONFIRM"])), "");
      // The save ticks on as ever, and holds nothing of the code's (its level 3 guard).
      assert.doesNotMatch(await page.evaluate(() => localStorage.getItem("outpost.save")),
                          /SECURITY_GUARD_LVL/);
      assert.match(await text(page, "SETTINGS_MESSAGE_TEXT"), /cannot be used|не подходит/);
      page.once("dialog", (d) => d.accept(desktopCode));
      await tap(page, "IMPORT_BUTTON");
      await frames(page);
      checkScreen(await drawList(page), `${tag} import`);
      await page.screenshot({ path: join(shots, `settings-import-${tag}.png`) });
      const reloaded = page.waitForEvent("load");
      await tap(page, "CONFIRM_BUTTON");
      await reloaded;
      await page.waitForFunction(() => window.Module && Module.calledRun && Module._outpost_text &&
                                       Module.ccall("outpost_game_time", "number") > 0.2);
      assert.equal(await text(page, "SECURITY_GUARD_LVL_TEXT"), "LVL: 3");
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
}

for (const locale of ["en-US", "ru-RU"]) {
  test(`a new player's first minute in ${locale}: the hand, the pulse and the shop's hint, each once`,
       async () => {
    const context = await browser.newContext({ ...phone, locale });
    const { page, errors } = await open(context);
    const shown = (name) => page.evaluate((n) => Module.ccall("outpost_locate", "string",
                                                              ["string"], [n]) !== "", name);
    await frames(page);
    assert.equal(await shown("POINTING_HAND"), true);
    await page.screenshot({ path: join(shots, `first-minute-hand-${locale}.png`) });
    for (let i = 0; i < 5; i++) await tap(page, "TAP_BUTTON");
    await page.waitForFunction(() => Module.ccall("outpost_locate", "string", ["string"],
                                                  ["SHOP_PULSE"]) !== "");
    assert.equal(await shown("POINTING_HAND"), false);
    await page.screenshot({ path: join(shots, `first-minute-pulse-${locale}.png`) });
    // The taps' rising amounts gone, so that the shop's texts are checked alone.
    await page.waitForTimeout(1500);
    await tap(page, "SHOP_BUTTON");
    await page.waitForTimeout(600);
    await frames(page);
    assert.equal(await shown("SHOP_HINT"), true);
    assert.equal(await shown("SHOP_PULSE"), false);
    checkScreen(await drawList(page), `first minute ${locale}`);
    await page.screenshot({ path: join(shots, `first-minute-shop-${locale}.png`) });
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem("outpost.settings"))),
                     { hint_hand_seen: true, hint_shop_pulse_seen: true, hint_shop_seen: true });
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.calledRun && Module._outpost_text &&
                                     Module.ccall("outpost_game_time", "number") > 0.5);
    await frames(page);
    assert.equal(await shown("POINTING_HAND"), false);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// How many pixels of a screenshot are near each of `colours` ([r, g, b], within 24 a channel).
const inks = (page, png, colours) => page.evaluate(async ({ data, colours }) => {
  const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
  const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
  const canvas = new OffscreenCanvas(image.width, image.height);
  const ctx = canvas.getContext("2d");
  ctx.drawImage(image, 0, 0);
  const px = ctx.getImageData(0, 0, image.width, image.height).data;
  return colours.map((c) => {
    let n = 0;
    for (let i = 0; i < px.length; i += 4) {
      if (Math.abs(px[i] - c[0]) <= 24 && Math.abs(px[i + 1] - c[1]) <= 24 &&
          Math.abs(px[i + 2] - c[2]) <= 24) n++;
    }
    return n;
  });
}, { data: png.toString("base64"), colours });

const tagged = (list, tag) => list.filter((c) => c.tag === tag);
const effectTags = ["TAP_PRESS", "TAP_SQUASH", "TAP_BURST", "TAP_AMOUNT", "PURCHASE_FLASH",
                    "CELEBRATION", "REWARD_FLIGHT"];

// The effects on the phone, mid-flight, in both languages: quick taps (coins, the amounts side by
// side and below the balances, outlined), a purchase lighting up its row, and an event's result
// bursting with its amount flying up; once they end nothing of them is drawn or redrawn.
for (const locale of ["en-US", "ru-RU"]) {
  test(`effects mid-flight on the phone in ${locale}`, async () => {
    const language = locale.slice(0, 2);
    const context = await browser.newContext({ ...phone, locale });
    await context.addInitScript(() => {
      if (!localStorage.getItem("outpost.save")) {
        localStorage.setItem("outpost.save", "outpost-save 1\nCASH f 12345.0\nRP f 500.0\n");
        // A player past the first minute's guide, whose hand and pulse would keep the picture
        // from resting.
        localStorage.setItem("outpost.settings", JSON.stringify(
            { hint_hand_seen: true, hint_shop_pulse_seen: true, hint_shop_seen: true }));
      }
    });
    const { page, errors } = await open(context);
    const [x, y] = await locate(page, "TAP_BUTTON");
    for (let i = 0; i < 3; i++) {
      await page.touchscreen.tap(x + 10 * i, y);
      await page.waitForTimeout(60);
    }
    await frames(page);
    const tapShot = await page.screenshot({ path: join(shots, `effects-tap-${language}.png`) });
    let list = await drawList(page);
    const amounts = tagged(list, "TAP_AMOUNT");
    assert.ok(amounts.length >= 2, `${amounts.length} amounts rising`);
    const centres = amounts.map((a) => Math.round(a.rect[0] + a.rect[2] / 2));
    assert.equal(new Set(centres).size, centres.length, `side by side: ${centres}`);
    const readouts = ["CASH_TEXT", "RP_TEXT", "CASH_SEC_TEXT", "RP_SEC_TEXT"]
        .flatMap((t) => tagged(list, t)).map((c) => c.box[1] + c.box[3]);
    for (const a of amounts) {
      assert.ok(a.rect[1] >= Math.max(...readouts) - 0.5, `"${a.text}" over the balances`);
      assert.ok(a.px >= 12, `"${a.text}" is ${a.px} px`);
    }
    assert.ok(tagged(list, "TAP_BURST").length > 0, "coins burst");
    // The letters' light colour and the dark ring round them, both there.
    const [light, ring] = await inks(page, await page.screenshot({
      clip: { x: amounts[0].rect[0], y: amounts[0].rect[1], width: amounts[0].rect[2],
              height: amounts[0].rect[3] } }), [[255, 244, 200], [28, 18, 0]]);
    assert.ok(light > 20 && ring > 20, `letters ${light}, ring ${ring}`);
    assert.ok(tapShot.length > 0);
    // Once they have ended, nothing of them is drawn and the picture rests.
    await page.waitForTimeout(1200);
    await frames(page);
    list = await drawList(page);
    assert.deepEqual(list.filter((c) => effectTags.includes(c.tag)).map((c) => c.tag), []);
    const redraws = () => page.evaluate(() => Module.ccall("outpost_redraws", "number"));
    const rest = await redraws();
    await page.waitForTimeout(1000);
    assert.ok(await redraws() - rest <= 2, "at rest once the effects are over");

    // A purchase lights up its row.
    await tap(page, "SHOP_BUTTON");
    await page.waitForTimeout(700);
    const row = tagged(await drawList(page), "SECURITY_GUARD_BUTTON")[0].rect;
    const spot = { x: row[0] + row[2] / 2, y: row[1] + row[3] - 6, width: 4, height: 4 };
    const before = await middle(page, await page.screenshot({ clip: spot }));
    // The flash is short and a busy machine takes its time over a screenshot: the brightest
    // look at the spot while it lasts (the whole screen is kept from the first).
    await tap(page, "SECURITY_GUARD_BUTTON");
    let lit = before;
    for (const start = Date.now(); Date.now() - start < 500;) {
      const now = await middle(page, await page.screenshot({ clip: spot }));
      if (now[0] > lit[0]) lit = now;
    }
    assert.ok(lit[0] > before[0] + 20, `lit ${lit}, before ${before}`);
    await tap(page, "TOOL_KIT_BUTTON");
    await page.screenshot({ path: join(shots, `effects-purchase-${language}.png`) });
    await tap(page, "HOME_BUTTON");

    // An event's result: a game one second from the end of its first event, from the runner.
    const made = spawnSync(sim, ["--system-language", language, "-"], { input: `set Clicker.CASH 5000
set Clicker.RP 200
wait 5
tap OK_BUTTON_1
set Event.TIMER_MIN 0
set Event.TIMER_SEC 2
wait 1.5
export
` });
    assert.equal(made.status, 0, String(made.stderr));
    const code = /OUTPOST1-[A-Z0-9]+/.exec(String(made.stdout))[0];
    const reloaded = page.waitForEvent("load");
    assert.equal(await page.evaluate((c) => Module.ccall("outpost_import", "string", ["string"],
                                                         [c]), code), "");
    await reloaded;
    await page.waitForFunction(() => window.Module && Module.calledRun && Module._outpost_text &&
                                     Module.ccall("outpost_locate", "string", ["string"],
                                                  ["OK_BUTTON_2"]) !== "", null,
                               { timeout: 20000 });
    await page.waitForTimeout(700);
    await tap(page, "OK_BUTTON_2");
    await page.waitForTimeout(250);
    await page.screenshot({ path: join(shots, `effects-result-${language}.png`) });
    list = await drawList(page);
    assert.ok(tagged(list, "CELEBRATION").length > 5, "a burst");
    assert.equal(tagged(list, "REWARD_FLIGHT").length, 1, "the amount on its way");
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// A damaged save in localStorage, put there before the game starts; `fill` then takes every byte
// of the quota that is left. Returns what the page logged.
async function openOver(context, item, fill = false) {
  await context.addInitScript(({ item, fill }) => {
    if (sessionStorage.getItem("planted")) return;
    sessionStorage.setItem("planted", "1");
    localStorage.setItem("outpost.save", item);
    if (!fill) return;
    let n = 0;
    for (let size = 1 << 22; size >= 1; size >>= 1) {
      try {
        for (;;) localStorage.setItem(`filler-${n++}`, "x".repeat(size));
      } catch (e) {}
    }
  }, { item, fill });
  const page = await context.newPage();
  const logged = [];
  const errors = [];
  page.on("console", (m) => (m.type() === "error" ? errors : logged).push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._outpost_text &&
                                   Module.ccall("outpost_game_time", "number") > 1.5);
  return { page, logged, errors };
}

const stored = (page, name) => page.evaluate((n) => localStorage.getItem(n), name);

test("a save cut short at a line end is kept aside whole, and a new save has its end line",
     async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  const cut = "outpost-save 2\nCASH f 500\nEVENT i 3\n";
  const { page, logged, errors } = await openOver(context, cut);
  assert.equal(await stored(page, "outpost.save.unreadable-1"), cut);
  assert.equal(logged.filter((l) => l.includes("could not be read")).length, 1, logged.join("\n"));
  assert.notEqual(await text(page, "CASH_TEXT"), "500");
  assert.match(await stored(page, "outpost.save"), /^outpost-save 2\n(.+\n)+end \d+ [0-9a-f]{8}\n$/);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the copy kept aside is the exact string, NUL and lone surrogate included", async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US" });
  const odd = "outpost-save 2\nCASH f 1\u0000\ud800x\nRP f 2\n";
  const { page, errors } = await openOver(context, odd);
  assert.equal(await page.evaluate(() => localStorage.getItem("outpost.save.unreadable-1") ===
                                          "outpost-save 2\nCASH f 1\u0000\ud800x\nRP f 2\n"),
               true);
  assert.deepEqual(errors, []);
  await context.close();
});

test("with no room to keep a damaged save, it is never saved over and can be downloaded",
     async () => {
  const context = await browser.newContext({ ...phone, locale: "en-US", acceptDownloads: true });
  const damaged = "outpost-save 2\nCASH f 123456\nTOOL_KIT_LVL i 4\n\ud800" + "#".repeat(2000);
  const { page, logged, errors } = await openOver(context, damaged, true);
  await page.waitForTimeout(1500);  // save ticks come and go
  assert.equal(await page.evaluate((d) => localStorage.getItem("outpost.save") === d, damaged),
               true);
  assert.equal(await stored(page, "outpost.save.unreadable-1"), null);
  const told = logged.filter((l) => l.includes("no room to keep it aside"));
  assert.equal(told.length, 1, logged.join("\n"));
  // The notice along the bottom offers it.
  await page.screenshot({ path: join(shots, "unkept-save.png") });
  const download = page.waitForEvent("download");
  await tap(page, "notice");
  const file = await download;
  const bytes = readFileSync(await file.path());
  assert.equal(bytes.readUInt16LE(0), 0xfeff);
  const units = [];
  for (let i = 2; i < bytes.length; i += 2) units.push(bytes.readUInt16LE(i));
  assert.equal(String.fromCharCode(...units) === damaged, true);
  assert.deepEqual(errors, []);
  await context.close();
});

// Writes precache.js for the service worker: every file of the site and a version made from
// their contents, so a new build replaces the cached game.
import { createHash } from "node:crypto";
import { readdir, readFile, writeFile } from "node:fs/promises";
import { join, relative } from "node:path";

const site = process.argv[2];
async function walk(dir) {
  const out = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) out.push(...await walk(path));
    else if (entry.name !== "precache.js") out.push(path);
  }
  return out;
}
const files = (await walk(site)).sort();
const hash = createHash("sha256");
for (const file of files) hash.update(relative(site, file)).update(await readFile(file));
const list = ["./", ...files.map((f) => "./" + relative(site, f).split("\\").join("/"))];
await writeFile(join(site, "precache.js"),
  `const OUTPOST_CACHE = "outpost-${hash.digest("hex").slice(0, 16)}";\n` +
  `const OUTPOST_FILES = ${JSON.stringify(list, null, 1)};\n`);

// node web/pack_assets.mjs DIST/assets: writes pack.bin (every file that manifest.json lists,
// one after another) and pack.json (each file's path and size, in the same order), so the page
// loads its data files in one download instead of one request per file. The files stay beside
// them: a host that edits one deletes pack.json, and the page fetches each file of the manifest.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
if (!dir) {
  console.error('usage: node web/pack_assets.mjs DIST/assets');
  process.exit(2);
}
const list = JSON.parse(readFileSync(join(dir, 'manifest.json'), 'utf8'));
const parts = [];
const files = [];
for (const path of list) {
  const bytes = readFileSync(join(dir, path));
  parts.push(bytes);
  files.push([path, bytes.length]);
}
writeFileSync(join(dir, 'pack.bin'), Buffer.concat(parts));
writeFileSync(join(dir, 'pack.json'), JSON.stringify({ files }) + '\n');

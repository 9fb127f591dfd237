// Adds a folder of real pictures to the built pages, under the paths the pages ask for (/hry/,
// /ikony-*/, /podpora/; /ikony-nastroju/ holds the tools' own icons). Only those folders and picture
// files are taken, so the folder can never replace a page or a script.
// Usage: node obrazky.mjs <pictures folder> <built pages folder>
import { copyFileSync, lstatSync, mkdirSync, readdirSync } from 'node:fs';
import { extname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

export const SLOZKY = ['hry', 'ikony-nastroju', 'ikony-skillu', 'ikony-petu', 'ikony-buffu', 'ikony-trid', 'ikony-men', 'ikony-mapy', 'podpora'];
const PRIPONY = new Set(['.webp', '.png', '.jpg', '.jpeg', '.svg']);
const JMENO = /^[A-Za-z0-9][A-Za-z0-9._@-]*$/;

// The files that would be copied, as paths relative to both folders; anything else is named in `vynechane`.
export function vyberObrazky(zdroj) {
  const soubory = [];
  const vynechane = [];
  for (const polozka of readdirSync(zdroj)) {
    const slozka = join(zdroj, polozka);
    if (!SLOZKY.includes(polozka) || !lstatSync(slozka).isDirectory()) {
      vynechane.push(polozka);
      continue;
    }
    for (const jmeno of readdirSync(slozka)) {
      const cesta = join(slozka, jmeno);
      const ok = JMENO.test(jmeno) && PRIPONY.has(extname(jmeno).toLowerCase()) && lstatSync(cesta).isFile();
      (ok ? soubory : vynechane).push(`${polozka}/${jmeno}`);
    }
  }
  return { soubory: soubory.sort(), vynechane: vynechane.sort() };
}

export function pridejObrazky(zdroj, cil) {
  const { soubory, vynechane } = vyberObrazky(zdroj);
  for (const s of soubory) {
    const [slozka] = s.split('/');
    mkdirSync(join(cil, slozka), { recursive: true });
    copyFileSync(join(zdroj, s), join(cil, s));
  }
  return { soubory, vynechane };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const [zdroj, cil] = process.argv.slice(2);
  if (!zdroj || !cil) {
    console.error('usage: obrazky.mjs <pictures folder> <built pages folder>');
    process.exit(2);
  }
  const { soubory, vynechane } = pridejObrazky(zdroj, cil);
  if (vynechane.length) console.warn(`obrazky: left out (not a picture of a known folder): ${vynechane.join(', ')}`);
  console.log(`obrazky: ${soubory.length} pictures added`);
}

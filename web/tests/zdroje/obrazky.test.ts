import { mkdtempSync, readdirSync, rmSync, symlinkSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, expect, test } from 'vitest';
// @ts-expect-error: a plain build script without type declarations
import { pridejObrazky, vyberObrazky } from '../../scripts/obrazky.mjs';
import { WEB } from './soubory';

const docasne: string[] = [];
afterEach(() => docasne.splice(0).forEach((d) => rmSync(d, { recursive: true, force: true })));
const slozka = () => {
  const d = mkdtempSync(join(tmpdir(), 'zv-obrazky-'));
  docasne.push(d);
  return d;
};

test('the fixture folder: only pictures of the known folders are taken', () => {
  const { soubory, vynechane } = vyberObrazky(join(WEB, 'tests/fixtures/obrazky'));
  expect(soubory).toEqual(['hry/aion2-dlazdice.webp']);
  expect(vynechane).toEqual(['hry/poznamka.txt', 'index.html']);
});

test('links, hidden files and unknown folders never reach the pages', () => {
  const zdroj = slozka();
  mkdirSync(join(zdroj, 'hry'));
  mkdirSync(join(zdroj, '_app'));
  writeFileSync(join(zdroj, '_app/start.png'), 'x');
  writeFileSync(join(zdroj, 'hry/.skryty.png'), 'x');
  writeFileSync(join(zdroj, 'hry/poe2-hero.WEBP'), 'x');
  symlinkSync('/etc/passwd', join(zdroj, 'hry/odkaz.png'));
  const cil = slozka();
  const { soubory } = pridejObrazky(zdroj, cil);
  expect(soubory).toEqual(['hry/poe2-hero.WEBP']);
  expect(readdirSync(cil)).toEqual(['hry']);
  expect(readdirSync(join(cil, 'hry'))).toEqual(['poe2-hero.WEBP']);
});

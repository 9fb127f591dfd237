import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { inject } from 'vitest';
import { chybyStranky, otevri, snimek, spustProhlizec } from './prohlizec';

let prohlizec: Browser;
beforeAll(async () => {
  prohlizec = await spustProhlizec();
});
afterAll(async () => {
  await prohlizec?.close();
});

const TED = new Date('2026-12-16T09:55:00Z');
const nastaveni = (jazyk: string) => ({ 'nastaveni.json': { nastaveni: { jazyk, region: 'global-eu', uvodHotovo: true } } });
const pet = (id: number, nazev: string | null, level: number | null, souly = 0, prah: number | null = null, do_max: number | null = null, rod = 'Fera') => ({
  id, nazev, ikona: null, rod, level, souly, prah, do_max
});

// A collection of 120 with 100 owned and 15 named missing pets: five of the twenty missing are not known by name.
const chybi = [
  { id: 1001, nazev: 'Black Dragon', ikona: null, rod: 'Fera' },
  { id: 1002, nazev: 'Wise Owl', ikona: null, rod: 'Natura' },
  ...Array.from({ length: 13 }, (_, i) => ({ id: 1100 + i, nazev: `Sand Crab ${String.fromCharCode(65 + i)}`, ikona: null, rod: i % 2 ? 'Cogni' : null }))
];
const POHLED = {
  znama: true,
  z_pameti: false,
  mam: 100,
  sbirka_celkem: 120,
  na_max: 64,
  chybi,
  ne_max: [pet(1001, 'Black Dragon', 0, 3, 10, 90), pet(1002, 'Wise Owl', 2, 12, 25, 60)],
  obchod: [
    { pet: pet(1002, 'Wise Owl', 2, 12, 25, 60), nakupu: 3 },
    { pet: pet(1003, 'Stone Turtle', 5, 0, null, 0), nakupu: null },
    { pet: pet(1001, 'Black Dragon', 0, 3, 10, 90), nakupu: 5 },
    { pet: pet(1004, null, null, 0), nakupu: 2 }
  ],
  obchod_cislo: 1,
  okoli: [{ pet: pet(1001, 'Black Dragon', 0, 3, 10, 90), monster: 3 }],
  posledni: [pet(1002, 'Wise Owl', 2, 12, 25, 60)],
  mapa: 1010
};

async function naPety(stranka: Page) {
  await stranka.locator('[data-menu="domu"]').click();
  await stranka.locator('[data-hra-karta="aion2"]').click();
  await stranka.locator('[data-rychly="mapa"]').click();
  await stranka.locator('[data-zalozka="pety"]').click();
  await stranka.locator('[data-pohled="pety"]').waitFor();
}

test('the pets page from the game pets view, with the way to a missing pet on the map; three languages', async () => {
  for (const jazyk of ['cs', 'en', 'de']) {
    const { kontext, stranka } = await otevri(prohlizec, { setup: { uloziste: nastaveni(jazyk) } });
    await naPety(stranka);
    // Before the game has given anything the page waits for the collection.
    expect(await stranka.locator('[data-posledni]').textContent()).toContain(jazyk === 'en' ? 'Waiting for the collection' : '…');
    // The published maps know where the Black Dragon lives.
    await expect.poll(() => stranka.evaluate(() => 'mapy' in (window.__fake.uloziste()['mapy.json'] ?? {}))).toBe(true);
    await stranka.evaluate((p) => window.__fake.posli('boj-pety', p), POHLED);
    await expect.poll(() => stranka.locator('[data-mam]').textContent()).toBe('100/120');
    await stranka.locator('[data-chybejici] button').first().click();
    if (jazyk === 'en') {
      expect(await stranka.locator('[data-sbirka]').textContent()).toContain('20 missing · 2 of them on a map');
      expect(await stranka.locator('[data-obchod] h2').textContent()).toBe('Pet shop · 1 of 4 maxed');
      expect(await stranka.locator('[data-nabidka]').evaluateAll((e) => e.map((x) => x.getAttribute('data-nabidka')))).toEqual(['ma', 'max', 'nemas', 'neznamy']);
      // Missing first: the pet not owned leads, the unknown and maxed ones trail; the choice is kept for the overlay.
      await stranka.locator('[data-razeni]').selectOption('chybi');
      expect(await stranka.locator('[data-nabidka]').evaluateAll((e) => e.map((x) => x.getAttribute('data-nabidka')))).toEqual(['nemas', 'ma', 'neznamy', 'max']);
      expect(await stranka.evaluate(() => localStorage.getItem('zv-pety-obchod-razeni'))).toBe('chybi');
      expect(await stranka.locator('[data-okoli]').textContent()).toContain('You lack it · 3/10 to summon · 3 monsters');
      expect(await stranka.locator('[data-posledni]').textContent()).toContain('Lv 2 · 12/25 · 60 to max');
      expect(await stranka.locator('[data-katalog]').textContent()).toBe('5 of 20 missing pets are not known by name yet.');
    }
    await snimek(stranka, `pety-${jazyk}`);
    if (jazyk === 'en') {
      await stranka.locator('[data-chybejici]').getByRole('button', { name: 'Verteron' }).first().click();
      await stranka.locator('[data-pohled="mapa"] [data-zamereni]').waitFor();
      expect(await stranka.locator('[data-zamereni]').textContent()).toContain('Highlighted: Black Dragon (1×)');
      await expect.poll(() => stranka.locator('.znacka.zvyraznena').count()).toBe(1);
      expect(await stranka.locator('[data-souhrn-petu] strong').textContent()).toBe('On this map: 2 pets to max, 1 missing.');
      await snimek(stranka, 'mapa-pet-en');
    }
    expect(chybyStranky(stranka)).toEqual([]);
    await kontext.close();
  }
});

test('the pets overlay shows the shop offer for two minutes after it changed', async () => {
  const { kontext, stranka: main } = await otevri(prohlizec, { cas: TED, setup: { uloziste: nastaveni('en') } });
  await main.locator('[data-zv-stranka="hlavni"]').waitFor();
  const overlay = await main.context().newPage();
  await overlay.setViewportSize({ width: 360, height: 300 });
  await overlay.goto(`${inject('adresaStranek')}/overlay?id=pety`);
  await overlay.locator('[data-panel="pety"]').waitFor();
  await overlay.evaluate((p) => window.__fake.posli('boj-pety', p), POHLED);
  await overlay.locator('[data-overlay-obchod]').waitFor();
  expect(await overlay.locator('[data-overlay-obchod]').textContent()).toContain('Black Dragon · Not owned · 5 purchases');
  await snimek(overlay, 'overlay-pety-en');
  // The same offer again does not restart the two minutes.
  await overlay.clock.runFor(100_000);
  await overlay.evaluate((p) => window.__fake.posli('boj-pety', p), POHLED);
  await overlay.clock.runFor(21_000);
  await expect.poll(() => overlay.locator('[data-overlay-obchod]').count()).toBe(0);
  expect(await overlay.locator('[data-panel="pety"]').textContent()).toContain('Wise Owl · Lv 2 · 12/25');
  // A new offer shows again.
  await overlay.evaluate((p) => window.__fake.posli('boj-pety', { ...p, obchod_cislo: 2 }), POHLED);
  await overlay.locator('[data-overlay-obchod]').waitFor();
  await kontext.close();
});

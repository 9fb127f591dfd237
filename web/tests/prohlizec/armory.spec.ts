// Character lookups against the fake publisher: search, add, the card, the live equipment, a stale
// cache, the hand-off from the meter, combat power in the meter's rows, and names shown as text.
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { MeterStatus } from '../../src/lib/boj/zaznamy';
import { spustVydavatele, type FakeVydavatel } from '../fake-service/vydavatel';
import { chybyStranky, otevri, snimek, spustProhlizec } from './prohlizec';
import { fixture, otevriNastroj, posli, setup, volani } from './boj-pomoc';

let prohlizec: Browser;
let vydavatel: FakeVydavatel;
beforeAll(async () => {
  prohlizec = await spustProhlizec();
  vydavatel = await spustVydavatele();
});
afterAll(async () => {
  await prohlizec?.close();
  await vydavatel?.zavri();
});

const boss = fixture<MeterStatus>('boj/stav-boss.json');
const data = fixture<{ postavy: { characterId: string; info: unknown; equipment: unknown }[] }>('armory/vydavatel.json');

describe('character lookup', () => {
  test('search, add, card; marking the own character tells the program and merges the live equipment', async () => {
    vydavatel.selhat(false);
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ vydavatel: vydavatel.adresa }) });
    await otevriNastroj(stranka, 'armory');
    await stranka.locator('[data-hledat-jmeno]').fill('hrdi');
    await stranka.locator('[data-hledat]').click();
    const vysledky = stranka.locator('[data-vysledky] li');
    await expect.poll(() => vysledky.count()).toBe(2);
    expect(await vysledky.locator('[data-jmeno]').allTextContents()).toEqual(['Hrdina', 'Hrdinka']);
    await snimek(stranka, 'armory-hledani-cs');
    await stranka.locator('[data-pridat="hrdina/1305="]').click();
    const karta = stranka.locator('[data-karta="Hrdina"]');
    await karta.locator('[data-cp]').waitFor();
    expect(await karta.locator('[data-cp]').textContent()).toBe(new Intl.NumberFormat('cs').format(1234567));
    expect(await karta.locator('[data-vybava] li').count()).toBe(3);
    expect(await stranka.locator('[data-moje-postava="Hrdina"]').count()).toBe(1);
    const ulozene = await stranka.evaluate(() => window.__fake.uloziste()['postavy.json']);
    expect(ulozene).toEqual({ moje: [{ region: 'global-eu', serverId: 1305, characterId: 'hrdina/1305=', jmeno: 'Hrdina', serverNazev: 'Yustiel' }] });

    await karta.locator('[data-moje]').check();
    await expect.poll(() => volani(stranka, 'boj_moje_postava')).toContainEqual({ jmeno: 'Hrdina' });
    expect(await stranka.evaluate(() => localStorage.getItem('zv-armory-moje-postava'))).toBe('global-eu|1305|hrdina/1305=');
    await posli(stranka, 'boj-vybava', fixture('boj/vybava.json'));
    await karta.locator('[data-zmeny] li').waitFor();
    expect(await karta.locator('[data-zmeny] li').first().textContent()).toBe('Hlavní zbraň: +16 → +17');
    expect(await karta.locator('[data-zive]').textContent()).toContain('Výbava živě ze hry');
    await snimek(stranka, 'armory-karta-cs');
    await stranka.locator('[data-zalozka-zlepsit]').click();
    await karta.locator('[data-zlepsit]').waitFor();
    expect(chybyStranky(stranka)).toEqual([]);
    await kontext.close();
  });

  test('a name the publisher sends escaped is shown as text, never as markup', async () => {
    vydavatel.selhat(false);
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ vydavatel: vydavatel.adresa }) });
    await otevriNastroj(stranka, 'armory');
    await stranka.locator('[data-hledat-jmeno]').fill('script');
    await stranka.locator('[data-hledat]').click();
    const jmeno = stranka.locator('[data-vysledky] [data-jmeno]');
    await jmeno.waitFor();
    expect(await jmeno.textContent()).toBe('<script>alert(1)</script>');
    expect(await stranka.locator('[data-vysledky] script, [data-vysledky] em').count()).toBe(0);
    await stranka.locator('[data-pridat="skript-1306"]').click();
    const karta = stranka.locator('[data-karta="<script>alert(1)</script>"] [data-jmeno]');
    await karta.waitFor();
    expect(await karta.textContent()).toBe('<script>alert(1)</script>');
    await snimek(stranka, 'armory-jmeno-text');
    await kontext.close();
  });

  test('when the publisher fails, the cached card is shown and says it is old', async () => {
    vydavatel.selhat(true);
    const hrdina = data.postavy[0];
    const stare = Date.now() - 2 * 3_600_000;
    const kmen = 'postava-global-eu-1305-hrdina/1305=';
    const { kontext, stranka } = await otevri(prohlizec, {
      setup: setup({
        vydavatel: vydavatel.adresa,
        uloziste: {
          'postavy.json': { moje: [{ region: 'global-eu', serverId: 1305, characterId: 'hrdina/1305=', jmeno: 'Hrdina', serverNazev: 'Yustiel' }] },
          'cache.json': { [`${kmen}-info`]: { kdy: stare, data: hrdina.info }, [`${kmen}-vybava`]: { kdy: stare, data: hrdina.equipment } }
        }
      })
    });
    await otevriNastroj(stranka, 'armory');
    await stranka.locator('[data-z-cache]').waitFor();
    expect(await stranka.locator('[data-karta="Hrdina"] [data-jmeno]').textContent()).toBe('Hrdina');
    expect(vydavatel.dotazy.some((d) => d.includes('/character/info'))).toBe(true);
    await snimek(stranka, 'armory-z-cache-cs');
    vydavatel.selhat(false);
    await kontext.close();
  });

  test("the meter's rows get combat power from the publisher, and a row's lookup opens the search", async () => {
    vydavatel.selhat(false);
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ vydavatel: vydavatel.adresa, stav: boss }) });
    await otevriNastroj(stranka, 'boj');
    await posli(stranka, 'boj-stav', boss);
    const cp = stranka.locator('tr[data-radek="Čaroděj"] .cp');
    await expect.poll(() => cp.textContent(), { timeout: 10_000 }).toBe('254,3k');
    await expect.poll(() => stranka.locator('tr[data-radek="Kněžka"] .cp').textContent(), { timeout: 10_000 }).toBe('98\u00a0700');
    await snimek(stranka, 'boj-cp-cs');
    await stranka.locator('tr[data-radek="Štítonoš"] [data-hledat-postavu]').click();
    await stranka.locator('[data-obrazovka="armory"]').waitFor();
    expect(await stranka.locator('[data-hledat-jmeno]').inputValue()).toBe('Štítonoš');
    await expect.poll(() => stranka.locator('[data-vysledky] [data-jmeno]').allTextContents()).toEqual(['Štítonoš']);
    await kontext.close();
  });
});

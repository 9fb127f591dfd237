import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { chybyStranky, otevri, snimek, spustProhlizec } from './prohlizec';
import { hotovyUzivatel, pohled, ulozeneNastaveni, volani } from './spolecne';

let prohlizec: Browser;
beforeAll(async () => {
  prohlizec = await spustProhlizec();
});
afterAll(async () => {
  await prohlizec?.close();
});

describe('start screens', () => {
  test('loading while the settings are read, then the introduction for a new user', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: { zpozdeni: { 'plugin:store|load': 1500 } } });
    await stranka.locator('[data-pohled="nacitani"]').waitFor();
    expect(await stranka.locator('[data-pohled="nacitani"]').textContent()).toBe('Načítám…');
    await snimek(stranka, 'start-nacitani-cs');
    await stranka.locator('[data-pohled="uvod"]').waitFor();
    // The introduction's title bar has no logo.
    expect(await stranka.locator('.lista .logo').count()).toBe(0);
    await snimek(stranka, 'start-uvod-cs');
    expect(chybyStranky(stranka)).toEqual([]);
    await kontext.close();
  });

  test('a user who finished the introduction gets the main layout, with the tray labels and shortcuts set', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel('en') });
    await stranka.locator('[data-rozlozeni]').waitFor();
    expect(await pohled(stranka)).toBe('hra');
    expect(await volani(stranka, 'nastav_listu')).toContainEqual({ otevrit: 'Open ZV App', overlaye: 'Overlays on/off', konec: 'Quit' });
    const registrovane = (await volani(stranka, 'plugin:global-shortcut|register')).flatMap((a) => (a as { shortcuts: string[] }).shortcuts);
    expect(registrovane).toEqual(['Alt+G', 'Alt+E', 'Alt+1', 'Alt+2', 'Alt+M', 'Alt+3', 'Alt+4', 'Alt+5', 'Alt+6', 'Alt+7', 'Alt+8']);
    expect(await stranka.locator('[data-paticka]').textContent()).toContain('ZV App 0.5.11');
    await snimek(stranka, 'start-hlavni-en');
    expect(chybyStranky(stranka)).toEqual([]);
    await kontext.close();
  });

  test('overlays that were on when the program closed start off', async () => {
    const setup = hotovyUzivatel('cs', { overlaye: { timer: { zapnuto: true }, boj: { zapnuto: true } } });
    const { kontext, stranka } = await otevri(prohlizec, { setup });
    await stranka.locator('[data-rozlozeni]').waitFor();
    await expect.poll(async () => ((await ulozeneNastaveni(stranka)).overlaye as Record<string, { zapnuto: boolean }>).timer.zapnuto).toBe(false);
    expect(await volani(stranka, 'otevri_overlay')).toEqual([]);
    await kontext.close();
  });
});

describe('the introduction', () => {
  test('games, region with the timer tried out, then finished: the choices are saved and the frame appears', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { locale: 'de-DE' });
    await stranka.locator('[data-pohled="uvod"]').waitFor();
    expect(await stranka.locator('h1').textContent()).toBe('Willkommen bei ZV App');
    await stranka.click('[data-uvod-hra="poe2"]');
    await stranka.click('[data-uvod-hra="aion2"]');
    await stranka.click('[data-uvod-dale]');
    expect(await stranka.locator('[data-uvod-dale]').isDisabled()).toBe(true);
    await stranka.click('[data-uvod-region="kr"]');
    await snimek(stranka, 'uvod-krok2-de');
    await stranka.click('[data-uvod-dale]');
    await stranka.click('[data-uvod-vyzkouset]');
    await expect.poll(() => volani(stranka, 'otevri_overlay')).toEqual([{ id: 'timer', x: 40, y: 40, sirka: 280, vyska: 160 }]);
    await snimek(stranka, 'uvod-krok3-de');
    await stranka.click('[data-uvod-hotovo]');
    await stranka.locator('[data-rozlozeni]').waitFor();
    const n = await ulozeneNastaveni(stranka);
    expect(n).toMatchObject({ jazyk: 'de', region: 'kr', mojeHry: ['poe2'], uvodHotovo: true });
    expect(chybyStranky(stranka)).toEqual([]);
    await kontext.close();
  });

  test('skipping without a game gives AION 2 and the region global-eu', async () => {
    const { kontext, stranka } = await otevri(prohlizec);
    await stranka.locator('[data-pohled="uvod"]').waitFor();
    await stranka.click('[data-uvod-hra="aion2"]');
    expect(await stranka.locator('[data-uvod-dale]').isDisabled()).toBe(true);
    await stranka.click('[data-uvod-preskocit]');
    await stranka.locator('[data-rozlozeni]').waitFor();
    expect(await ulozeneNastaveni(stranka)).toMatchObject({ region: 'global-eu', mojeHry: ['aion2'], uvodHotovo: true });
    await kontext.close();
  });

  test('the settings page brings the introduction back', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel() });
    await stranka.click('[data-menu="nastaveni"]');
    await stranka.click('[data-uvod-znovu]');
    await stranka.locator('[data-pohled="uvod"]').waitFor();
    // The introduction starts from the user's games and region.
    expect(await stranka.locator('[data-uvod-hra="poe2"]').getAttribute('aria-pressed')).toBe('true');
    await kontext.close();
  });
});

test('a real picture of the build replaces its placeholder; pictures the build lacks keep theirs', async () => {
  const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel() });
  await stranka.locator('[data-rozlozeni]').waitFor();
  const dlazdice = stranka.locator('[data-nedavna="aion2"] [data-obrazek="/hry/aion2-dlazdice.webp"]');
  await expect.poll(() => dlazdice.getAttribute('data-nacteno')).toBe('1');
  expect(await dlazdice.locator('.inicialy').count()).toBe(0);
  const jina = stranka.locator('[data-nedavna="poe2"] [data-obrazek="/hry/poe2-dlazdice.webp"]');
  expect(await jina.getAttribute('data-nacteno')).toBe('0');
  expect(await jina.locator('.inicialy').textContent()).toBe('P2');
  await snimek(stranka, 'obrazky-skutecne');
  await kontext.close();
});

import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { otevri, snimek, spustProhlizec } from './prohlizec';
import { hotovyUzivatel, ulozeneNastaveni, volani } from './spolecne';

let prohlizec: Browser;
beforeAll(async () => {
  prohlizec = await spustProhlizec();
});
afterAll(async () => {
  await prohlizec?.close();
});

const stiskni = (stranka: Page, zkratka: string) =>
  stranka.evaluate((z) => window.__fake.posli('global-shortcut', { shortcut: z, state: 'Pressed' }), zkratka);

const overlayeVolani = async (stranka: Page) =>
  stranka.evaluate(() =>
    window.__fake.volani
      .filter((v) => v.name === 'otevri_overlay' || v.name === 'zavri_overlay')
      .map((v) => `${v.name === 'otevri_overlay' ? '+' : '-'}${(v.args as { id: string }).id}`)
  );

async function pripravena(stranka: Page) {
  await stranka.locator('[data-rozlozeni]').waitFor();
  // The shortcuts count once the start's update check has given the free start state.
  await expect.poll(() => volani(stranka, 'boj_buffy').then((v) => v.length)).toBe(1);
  await stranka.waitForTimeout(100);
}

describe('overlays from shortcuts and the tray', () => {
  test('a shortcut toggles its overlay; a released key does nothing; the map cycles off, interactive, off', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel() });
    await pripravena(stranka);
    await stiskni(stranka, 'Alt+1');
    await stranka.evaluate(() => window.__fake.posli('global-shortcut', { shortcut: 'Alt+2', state: 'Released' }));
    await stiskni(stranka, 'alt + M');
    await expect.poll(() => overlayeVolani(stranka)).toEqual(['+timer', '+mapa']);
    await stiskni(stranka, 'Alt+1');
    await stiskni(stranka, 'Alt+M');
    await expect.poll(() => overlayeVolani(stranka)).toEqual(['+timer', '+mapa', '-timer', '-mapa']);
    const o = (await ulozeneNastaveni(stranka)).overlaye as Record<string, { zapnuto: boolean }>;
    expect([o.timer.zapnuto, o.mapa.zapnuto]).toEqual([false, false]);
    await kontext.close();
  });

  test('an overlay whose reading feature is off only shows the toast, also as a notification while hidden, once per key', async () => {
    const setup = { ...hotovyUzivatel('cs'), lokalni: { 'zv-funkce-cteni': '{"pety":false}' }, okno: { viditelne: false } };
    const { kontext, stranka } = await otevri(prohlizec, { setup });
    await pripravena(stranka);
    await stranka.evaluate(() => window.__fake.odpovez('plugin:notification|is_permission_granted', true));
    await stiskni(stranka, 'Alt+4');
    await stranka.locator('[data-toast]').waitFor();
    expect(await stranka.locator('[data-toast]').textContent()).toBe('Nejdřív zapni čtení „Peti“ v Nastavení.');
    await snimek(stranka, 'toast-cs');
    await stiskni(stranka, 'Alt+4');
    await stranka.waitForTimeout(300);
    expect(await overlayeVolani(stranka)).toEqual([]);
    // Only the toast's own notifications: the Path of Exile 2 tools announce their patch at start.
    const oznameni = (await volani(stranka, 'plugin:notification|notify')) as { options: { title: string } }[];
    expect(oznameni.filter((o) => o.options.title === 'ZV App')).toEqual([
      { options: { title: 'ZV App', body: 'Nejdřív zapni čtení „Peti“ v Nastavení.' } }
    ]);
    await kontext.close();
  });

  test("the tray's switch turns the available AION 2 overlays on in edit mode, then all off", async () => {
    const setup = { ...hotovyUzivatel(), lokalni: { 'zv-funkce-cteni': '{"buffy":false}' } };
    const { kontext, stranka } = await otevri(prohlizec, { setup });
    await pripravena(stranka);
    await stranka.evaluate(() => window.__fake.posli('prepni-overlaye', null));
    await expect.poll(() => overlayeVolani(stranka)).toEqual(['+timer', '+checklist', '+mapa', '+boj', '+pety']);
    const stav = await stranka.evaluate(() => {
      const posledni = window.__fake.volani.filter((v) => v.name === 'plugin:event|emit' && (v.args as { event: string }).event === 'stav').pop();
      return (posledni?.args as { payload: Record<string, unknown> }).payload;
    });
    expect(stav).toMatchObject({ jazyk: 'cs', region: 'global-eu', rezimUprav: true, zkratkaUprav: 'Alt+E', pocetEventu: 4 });
    expect((stav.rozlozeni as Record<string, { meritko: number }>)['poe2-kurzy'].meritko).toBe(1);
    await stranka.evaluate(() => window.__fake.posli('prepni-overlaye', null));
    await expect.poll(async () => (await overlayeVolani(stranka)).filter((v) => v.startsWith('-'))).toEqual(['-timer', '-checklist', '-mapa', '-boj', '-pety']);
    await kontext.close();
  });

  test('an overlay reports its layout; the rectangle is normalised and saved', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel() });
    await pripravena(stranka);
    await stranka.evaluate(() => window.__fake.posli('rozlozeni', { id: 'boj', x: 500, y: 60, sirka: 90.4, vyska: 300.6 }));
    await expect.poll(async () => ((await ulozeneNastaveni(stranka)).overlaye as Record<string, unknown>).boj).toEqual({
      x: 500,
      y: 60,
      sirka: 160,
      vyska: 301,
      meritko: 1,
      pruhlednost: 0.85,
      zapnuto: false
    });
    await kontext.close();
  });
});

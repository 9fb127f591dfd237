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

const nastaveni = (extra: Record<string, unknown> = {}) => ({
  'nastaveni.json': { nastaveni: { jazyk: 'en', region: 'global-eu', uvodHotovo: true, ...extra } }
});

async function otevriOverlay(main: Page, id: string, geometrie?: Record<string, unknown>) {
  const stranka = await main.context().newPage();
  // The context's fake bridge is already installed; this page only gets its own window geometry.
  if (geometrie) await stranka.addInitScript((g) => ((window as unknown as { __fakeGeometrie: unknown }).__fakeGeometrie = g), geometrie);
  await stranka.goto(`${inject('adresaStranek')}/overlay?id=${id}`);
  return stranka;
}

async function naOverlaye(stranka: Page) {
  await stranka.locator('[data-menu="domu"]').click();
  await stranka.locator('[data-hra-karta="aion2"]').click();
  await stranka.locator('[data-rychly="timery"]').click();
  await stranka.locator('[data-zalozka="overlaye"]').click();
  await stranka.locator('[data-pohled="overlaye"]').waitFor();
}

test('the overlay page draws from the main window state and its edit mode moves and resizes the window', async () => {
  const { kontext, stranka: main } = await otevri(prohlizec, { setup: { uloziste: nastaveni() } });
  await main.locator('[data-zv-stranka="hlavni"]').waitFor();
  const overlay = await otevriOverlay(main, 'checklist', { x: 100, y: 120, sirka: 280, vyska: 160 });
  // The overlay says it is ready; the main window answers with the state, whose checklist the panel lists.
  await overlay.locator('[data-panel="checklist"]').waitFor();
  expect(await overlay.locator('[data-panel="checklist"]').textContent()).toContain('Duty missions');
  // Outside edit mode clicks pass through to the game.
  const pruchod = () => overlay.evaluate(() => window.__fake.volani.filter((v) => v.name === 'plugin:window|set_ignore_cursor_events').map((v) => (v.args as { value: boolean }).value));
  await expect.poll(pruchod).toEqual([true]);

  await naOverlaye(main);
  await main.locator('[data-rezim-uprav]').click();
  await overlay.locator('[data-uprava="true"]').waitFor();
  await expect.poll(pruchod).toEqual([true, false]);
  await snimek(overlay, 'overlay-uprava');
  // The user drags and resizes the window, then ends edit mode from the overlay's bar.
  await overlay.evaluate(() => window.__fake.geometrie({ x: 400, y: 300, sirka: 90, vyska: 250 }));
  await overlay.getByRole('button', { name: 'Done' }).click();
  await expect
    .poll(() => main.evaluate(() => (window.__fake.uloziste()['nastaveni.json']?.nastaveni as { overlaye?: Record<string, unknown> } | undefined)?.overlaye?.checklist))
    .toMatchObject({ x: 400, y: 300, sirka: 160, vyska: 250 });
  await expect.poll(pruchod).toEqual([true, false, true]);

  // The opacity slider of the overlay's edit bar is saved by the main window.
  await main.locator('[data-rezim-uprav]').click();
  await overlay.locator('[data-uprava="true"]').waitFor();
  await overlay.locator('input[type="range"]').first().fill('0.3');
  await expect.poll(() => main.evaluate(() => (window.__fake.uloziste()['nastaveni.json']?.nastaveni as { overlaye?: Record<string, { pruhlednost: number }> } | undefined)?.overlaye?.checklist?.pruhlednost)).toBe(0.3);
  expect(chybyStranky(main)).toEqual([]);
  await kontext.close();
});

test('an overlay outside every monitor comes back and reports where it went', async () => {
  const { kontext, stranka: main } = await otevri(prohlizec, { setup: { uloziste: nastaveni() } });
  await main.locator('[data-zv-stranka="hlavni"]').waitFor();
  await otevriOverlay(main, 'timer', { x: 5000, y: 40, sirka: 280, vyska: 160 });
  await expect
    .poll(() => main.evaluate(() => (window.__fake.uloziste()['nastaveni.json']?.nastaveni as { overlaye?: Record<string, unknown> } | undefined)?.overlaye?.timer))
    .toMatchObject({ x: 1640, y: 40 });
  await kontext.close();
});

test('the look editor gives one overlay its own theme, shown in its window', async () => {
  const { kontext, stranka: main } = await otevri(prohlizec, { setup: { uloziste: nastaveni() } });
  await main.locator('[data-zv-stranka="hlavni"]').waitFor();
  const overlay = await otevriOverlay(main, 'timer');
  await overlay.locator('[data-overlay="timer"]').waitFor();
  await naOverlaye(main);
  await main.locator('[data-cil]').selectOption('timer');
  await main.locator('[data-nastavit-vlastni]').click();
  await main.locator('[data-tema="neon"]').click();
  await expect.poll(() => overlay.locator('[data-overlay="timer"]').getAttribute('style')).toContain('--ov-akcent: #00e5ff');
  await snimek(main, 'overlaye-editor-en');
  await snimek(overlay, 'overlay-neon');
  await kontext.close();
});

test('a switch the controller refuses shows its box unticked: during the start-up check and with its feature off', async () => {
  const { kontext, stranka } = await otevri(prohlizec, {
    setup: {
      uloziste: nastaveni(),
      lokalni: { 'zv-funkce-cteni': JSON.stringify({ dps: false, pety: false }) },
      // The start-up update check does not answer; the start waits for it at most 8 s.
      zpozdeni: { 'plugin:updater|check': 60_000 }
    }
  });
  await stranka.locator('[data-zv-stranka="hlavni"]').waitFor();
  await naOverlaye(stranka);
  const spinac = (id: string) => stranka.locator(`[data-overlay-karta="${id}"] input[role="switch"]`);
  const otevrene = () =>
    stranka.evaluate(() => window.__fake.volani.filter((v) => v.name === 'otevri_overlay').map((v) => (v.args as { id: string }).id));
  const ulozene = (id: string) =>
    stranka.evaluate(
      (id) => (window.__fake.uloziste()['nastaveni.json']?.nastaveni as { overlaye?: Record<string, { zapnuto: boolean }> } | undefined)?.overlaye?.[id]?.zapnuto ?? false,
      id
    );

  await spinac('timer').click();
  await expect.poll(() => spinac('timer').isChecked()).toBe(false);
  await snimek(stranka, 'overlaye-spinac-pri-kontrole-en');
  expect(await otevrene()).toEqual([]);
  expect(await ulozene('timer')).toBe(false);
  // The meter's overlay with the meter switched off: a notice, and the box unticked.
  await spinac('boj').click();
  await expect.poll(() => spinac('boj').isChecked()).toBe(false);

  // Once the start is over the same switch opens the overlay and stays ticked.
  await expect
    .poll(
      async () => {
        if (!(await spinac('timer').isChecked())) await spinac('timer').click();
        return otevrene();
      },
      { timeout: 20_000, interval: 1_000 }
    )
    .toEqual(['timer']);
  expect(await spinac('timer').isChecked()).toBe(true);
  expect(await ulozene('timer')).toBe(true);

  // The switch beside a tool page's heading: the pets' overlay with reading pets off.
  await stranka.locator('[data-menu="domu"]').click();
  await stranka.locator('[data-hra-karta="aion2"]').click();
  await stranka.locator('[data-rychly="mapa"]').click();
  await stranka.locator('[data-zalozka="pety"]').click();
  const petySpinac = stranka.locator('[data-overlay-prepinac="pety"] input');
  await petySpinac.click();
  await expect.poll(() => petySpinac.isChecked()).toBe(false);
  expect(await otevrene()).toEqual(['timer']);
  expect(chybyStranky(stranka)).toEqual([]);
  await kontext.close();
}, 60_000);

test('the main window sends no stav whose content did not change, but a new overlay gets it all the same', async () => {
  const { kontext, stranka } = await otevri(prohlizec, { setup: { uloziste: nastaveni() } });
  await stranka.locator('[data-zv-stranka="hlavni"]').waitFor();
  const stavy = () =>
    stranka.evaluate(() => window.__fake.volani.filter((v) => v.name === 'plugin:event|emit' && (v.args as { event: string }).event === 'stav').length);
  // The start's own broadcasts are over once the count holds still.
  let pred = -1;
  await expect
    .poll(async () => {
      const ted = await stavy();
      const klid = ted === pred;
      pred = ted;
      return klid;
    }, { timeout: 15_000, interval: 700 })
    .toBe(true);
  // Ending an edit mode that is not on changes nothing: nothing is sent.
  await stranka.evaluate(() => window.__fake.posli('rezim-uprav-konec', null));
  await stranka.evaluate(() => window.__fake.posli('rezim-uprav-konec', null));
  await stranka.waitForTimeout(500);
  expect(await stavy()).toBe(pred);
  // A new overlay asks for the state and gets it, unchanged as it is.
  await stranka.evaluate(() => window.__fake.posli('overlay-pripraven', 'timer'));
  await expect.poll(stavy).toBe(pred + 1);
  // A moved overlay is a change.
  await stranka.evaluate(() => window.__fake.posli('rozlozeni', { id: 'timer', x: 300, y: 200 }));
  await expect.poll(stavy).toBe(pred + 2);
  await kontext.close();
});

test('a mandatory update: the screen stays after a failed install and a good one restarts the program', async () => {
  const aktualizace = { rid: 7, currentVersion: '0.5.11', version: '0.6.0', date: null, body: '', rawJson: {} };
  const { kontext, stranka } = await otevri(prohlizec, {
    setup: { uloziste: nastaveni(), odpovedi: { 'plugin:updater|check': aktualizace, 'plugin:updater|download': { chyba: 'kod:podpis|the signature does not match' } } }
  });
  await stranka.locator('[data-pohled="povinna"]').waitFor();
  expect(await stranka.locator('[data-pohled="povinna"] h1').textContent()).toContain('0.6.0');
  await stranka.locator('[data-instalovat]').click();
  await stranka.locator('[data-selhalo]').waitFor();
  await stranka.locator('[data-rucne]').waitFor();
  await snimek(stranka, 'povinna-selhalo-en');
  const volani = () => stranka.evaluate(() => window.__fake.volani.map((v) => v.name).filter((n) => n.startsWith('plugin:updater|') || n === 'plugin:process|restart' || n === 'boj_stav'));
  expect(await volani()).not.toContain('plugin:updater|install');
  await stranka.evaluate(() => window.__fake.odpovez('plugin:updater|download', null));
  await stranka.locator('[data-instalovat]').click();
  await expect.poll(volani).toContain('plugin:process|restart');
  const poradi = (await volani()).slice(-4);
  expect(poradi).toEqual(['plugin:updater|download', 'boj_stav', 'plugin:updater|install', 'plugin:process|restart']);
  await kontext.close();
});

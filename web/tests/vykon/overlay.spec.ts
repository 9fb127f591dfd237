// Figures of the overlays: the script time an idle timer overlay costs over 60 s (its one-second clock and
// nothing else), and what one `stav` broadcast with the biggest map (1000 markers, a 1600 px picture) costs the
// map overlay that receives it, whole and when only the own position moved. Run: npm run vykon
import type { CDPSession, Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { inject } from 'vitest';
import { otevri, spustProhlizec } from '../prohlizec/prohlizec';

async function metriky(cdp: CDPSession): Promise<Record<string, number>> {
  const { metrics } = (await cdp.send('Performance.getMetrics')) as { metrics: { name: string; value: number }[] };
  return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
}

async function overlay(main: Page, id: string): Promise<{ stranka: Page; cdp: CDPSession }> {
  const stranka = await main.context().newPage();
  await stranka.goto(`${inject('adresaStranek')}/overlay?id=${id}`);
  await stranka.locator(`[data-overlay="${id}"]`).waitFor();
  const cdp = await main.context().newCDPSession(stranka);
  await cdp.send('Performance.enable');
  return { stranka, cdp };
}

function velkaMapa() {
  const znacky = Array.from({ length: 1000 }, (_, i) => ({ id: `z${i}`, x: (i % 40) / 40, y: Math.floor(i / 40) / 25, ikona: 'ruda', nazev: `Ruda ${i}` }));
  // A picture of the size an own map may have: a data address of about the size of a 1600 px JPEG.
  const obrazek = `data:image/jpeg;base64,${'A'.repeat(600_000)}`;
  // Calibrated, so that a position in thousandths of the picture in zone 999 shows on it.
  const kalibrace = { zona: 999, a: 0.001, b: 0, c: 0, d: 0, e: 0.001, f: 0 };
  return { id: 'velka', nazev: 'Velká', obrazek, zdroj: 'vlastni', kalibrace, vrstvy: [{ id: 'v', nazev: 'V', zdroj: 'vlastni', viditelna: true, znacky }] };
}

test('idle timer overlay over 60 s, and one stav broadcast with a 1000-marker map', async () => {
  const prohlizec = await spustProhlizec();
  const { kontext, stranka: main } = await otevri(prohlizec, {
    setup: { uloziste: { 'nastaveni.json': { nastaveni: { jazyk: 'en', region: 'global-eu', uvodHotovo: true } }, 'mapy.json': { mapy: [velkaMapa()], aktivni: 'velka' } } }
  });
  await main.locator('[data-zv-stranka="hlavni"]').waitFor();

  const t = await overlay(main, 'timer');
  await t.stranka.waitForTimeout(2_000);
  const pred = await metriky(t.cdp);
  await t.stranka.waitForTimeout(60_000);
  const po = await metriky(t.cdp);
  const skript = (po.ScriptDuration - pred.ScriptDuration) * 1000;
  const ukoly = (po.TaskDuration - pred.TaskDuration) * 1000;
  console.log(`idle timer overlay, 60 s: script ${skript.toFixed(1)} ms, all tasks ${ukoly.toFixed(1)} ms`);

  const m = await overlay(main, 'mapa');
  await m.stranka.waitForTimeout(1_000);
  // Task time of the map overlay per stav that `posli` makes the main window send.
  const zaStav = async (posli: (i: number) => Promise<unknown>) => {
    const casy: number[] = [];
    for (let i = 0; i < 10; i++) {
      const a = await metriky(m.cdp);
      await posli(i);
      await m.stranka.waitForTimeout(500);
      const b = await metriky(m.cdp);
      casy.push((b.TaskDuration - a.TaskDuration) * 1000);
    }
    casy.sort((x, y) => x - y);
    return `median ${casy[5].toFixed(1)} ms of tasks (min ${casy[0].toFixed(1)}, max ${casy[9].toFixed(1)})`;
  };
  // The main window answers every overlay-pripraven with the whole state, changed or not.
  const cela = await zaStav(() => main.evaluate(() => window.__fake.posli('overlay-pripraven', 'mapa')));
  console.log(`map overlay per whole stav with 1000 markers: ${cela}`);
  const poloha = await zaStav((i) =>
    main.evaluate((x) => {
      const s = { bezi: true, npcap: true, mapa: 999, poloha: { x, y: 500, cas_ms: Date.now() }, souboj: null };
      window.__fake.odpovez('boj_stav', s);
      window.__fake.posli('boj-stav', s);
    }, 100 + 10 * i)
  );
  console.log(`map overlay per stav in which only the own position moved, 1000 markers: ${poloha}`);
  expect(await m.stranka.locator('[data-overlay="mapa"] [data-ja]').count()).toBe(1);
  await kontext.close();
  await prohlizec.close();
}, 120_000);

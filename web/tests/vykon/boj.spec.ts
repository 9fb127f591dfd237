// How long the meter view takes per boj-stav of the program's largest record (24 players, five skill
// lists of 40 rows each), from the event to the painted frame, taken from Chromium's performance
// trace: the script and the layout/paint work between two marks around each update. Also the heap
// after 100 and after 3,600 updates, and whether unchanged rows keep their elements (keyed updates).
// Run: npm run vykon (ZV_VYKON_BEZ_PAMETI=1 skips the heap run)
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { otevri, spustProhlizec } from '../prohlizec/prohlizec';
import { fixture, otevriNastroj, setup } from '../prohlizec/boj-pomoc';

const AKTUALIZACI = 200;

interface TraceEvent {
  name: string;
  cat: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
}

const SKRIPT = new Set(['FunctionCall', 'EvaluateScript', 'TimerFire', 'FireAnimationFrame', 'RunMicrotasks', 'V8.Execute', 'EventDispatch']);
const ROZVRZENI = new Set(['Layout', 'UpdateLayoutTree', 'PrePaint', 'Paint', 'Layerize', 'UpdateLayer', 'RecalculateStyles']);

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

// The largest status the program sends: every list at its cap.
function velkyStav(zaklad: Record<string, unknown>): unknown {
  const souboj = zaklad.souboj as Record<string, unknown>;
  const vzor = (souboj.radky as Record<string, unknown>[])[0];
  const skilly = (k: number) =>
    Array.from({ length: 40 }, (_, i) => ({ id: 11_000_000 + k * 1000 + i, nazev: `Skill ${k}-${i}`, ikona: null, poskozeni: 10_000 + i * 37, zasahu: 5 + i, krit_pct: 0.25, podil: 0.025 }));
  const radky = Array.from({ length: 24 }, (_, i) => ({
    ...vzor,
    nazev: `Hráč${String(i).padStart(2, '0')}`,
    ja: i === 0,
    poskozeni: 900_000 - i * 30_000,
    dps: 30_000 - i * 1000,
    skilly_detail: skilly(1),
    skilly_leceni: skilly(2),
    skilly_pohlceno: skilly(3),
    skilly_stity: skilly(4),
    skilly_dt: skilly(5)
  }));
  return { ...zaklad, souboj: { ...souboj, radky, parta: radky.map((r) => r.nazev) } };
}

async function halda(stranka: Page): Promise<number> {
  const cdp = await stranka.context().newCDPSession(stranka);
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number };
  await cdp.detach();
  return usedSize;
}

test('meter view: script and layout per update, memory, keyed rows', async () => {
  const prohlizec = await spustProhlizec();
  const zaklad = fixture('boj/stav-boss.json');
  const stav = velkyStav(zaklad);
  console.log(`status record: ${(JSON.stringify(stav).length / 1024).toFixed(0)} KiB`);
  const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ stav }) });
  await otevriNastroj(stranka, 'boj');
  await stranka.locator('[data-radek]').nth(23).waitFor();
  if (!process.env.ZV_VYKON_BEZ_ROZBALENI) await stranka.locator('tr[data-radek="Hráč03"]').click();
  await stranka.evaluate((s) => {
    const w = window as unknown as { __stav: (i: number) => unknown; __zaklad: unknown };
    w.__zaklad = s;
    // Each update changes every row's numbers, as a live fight does; names and order stay.
    w.__stav = (i: number) => {
      const z = JSON.parse(JSON.stringify(w.__zaklad));
      for (const r of z.souboj.radky) {
        r.poskozeni += i * 100;
        r.dps += i;
      }
      z.souboj.trvani_s = 8.5 + i * 0.5;
      return z;
    };
    const radek = document.querySelector('tr[data-radek="Hráč10"]') as HTMLElement & { __zv?: number };
    radek.__zv = 1;
  }, stav);

  await prohlizec.startTracing(stranka, { categories: ['devtools.timeline', 'blink.user_timing', 'v8.execute', 'disabled-by-default-devtools.timeline'] });
  const steny: number[] = [];
  const rozvrzeni: number[] = [];
  for (let i = 0; i < AKTUALIZACI; i++) {
    const [stena, skriptARozvrzeni] = await stranka.evaluate(async (n) => {
      const w = window as unknown as { __stav: (i: number) => unknown };
      const data = w.__stav(n);
      const t0 = performance.now();
      performance.mark(`zv-start-${n}`);
      window.__fake.posliBezKopie('boj-stav', data);
      // Svelte applies the changes in a microtask; a message task runs after them without a timer's clamp,
      // and reading a box then forces the layout the next frame would do.
      await new Promise<void>((r) => {
        const c = new MessageChannel();
        c.port1.onmessage = () => r();
        c.port2.postMessage(0);
      });
      document.body.getBoundingClientRect();
      const t1 = performance.now();
      await new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      performance.mark(`zv-end-${n}`);
      return [performance.now() - t0, t1 - t0];
    }, i);
    steny.push(stena);
    rozvrzeni.push(skriptARozvrzeni);
  }
  const trace = JSON.parse((await prohlizec.stopTracing()).toString()) as { traceEvents: TraceEvent[] };
  const udalosti = trace.traceEvents;
  const znacky = new Map<string, TraceEvent>();
  for (const e of udalosti) if (e.name.startsWith('zv-')) znacky.set(e.name, e);
  const hlavni = [...znacky.values()][0];
  const vlakno = udalosti.filter((e) => e.ph === 'X' && e.pid === hlavni?.pid && e.tid === hlavni?.tid && e.dur !== undefined);
  const prace: number[] = [];
  for (let i = 0; i < AKTUALIZACI; i++) {
    const a = znacky.get(`zv-start-${i}`);
    const b = znacky.get(`zv-end-${i}`);
    if (!a || !b) continue;
    // Top-level work only (nested slices are inside the ones counted), clipped to the update's window.
    let us = 0;
    let konec = 0;
    for (const e of vlakno) {
      const zacatek = Math.max(e.ts, a.ts);
      const dokud = Math.min(e.ts + e.dur!, b.ts);
      if (dokud <= zacatek || e.ts < konec || !(SKRIPT.has(e.name) || ROZVRZENI.has(e.name))) continue;
      us += dokud - zacatek;
      konec = e.ts + e.dur!;
    }
    prace.push(us / 1000);
  }
  // The event goes to the listeners as one object (posliBezKopie), as the shell parses a payload once.
  console.log(`updates: ${prace.length}, script+layout per update (trace): median ${median(prace).toFixed(2)} ms, p90 ${[...prace].sort((x, y) => x - y)[Math.floor(prace.length * 0.9)].toFixed(2)} ms`);
  console.log(`event to painted frame (wall clock): median ${median(steny).toFixed(2)} ms`);
  console.log(`event to laid-out page (script and layout, in the page): median ${median(rozvrzeni).toFixed(2)} ms`);

  const stejny = await stranka.evaluate(() => (document.querySelector('tr[data-radek="Hráč10"]') as HTMLElement & { __zv?: number }).__zv === 1);
  console.log(`unchanged row kept its element: ${stejny}`);
  expect(stejny).toBe(true);

  if (process.env.ZV_VYKON_BEZ_PAMETI) {
    await kontext.close();
    await prohlizec.close();
    return;
  }

  const opakuj = (od: number, pocet: number) =>
    stranka.evaluate(
      async ([o, p]) => {
        const w = window as unknown as { __stav: (i: number) => unknown };
        for (let i = o; i < o + p; i++) {
          window.__fake.posliBezKopie('boj-stav', w.__stav(i));
          await new Promise<void>((r) => requestAnimationFrame(() => r()));
        }
      },
      [od, pocet] as const
    );
  await opakuj(1000, 100);
  const po100 = await halda(stranka);
  await opakuj(1100, 3500);
  const po3600 = await halda(stranka);
  console.log(`heap after 100 updates: ${(po100 / 1048576).toFixed(1)} MiB, after 3600: ${(po3600 / 1048576).toFixed(1)} MiB (${(((po3600 - po100) / po100) * 100).toFixed(1)} %)`);
  await kontext.close();
  await prohlizec.close();
}, 900_000);

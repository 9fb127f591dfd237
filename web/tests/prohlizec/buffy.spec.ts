import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { otevri, snimek, spustProhlizec } from './prohlizec';

let prohlizec: Browser;
beforeAll(async () => {
  prohlizec = await spustProhlizec();
});
afterAll(async () => {
  await prohlizec?.close();
});

// A recording speech synthesis in place of the system's: what is spoken, in which voice.
function falesnaRec() {
  const reklo: { text: string; voice: string | null; lang: string }[] = [];
  const hlasy = [
    { name: 'Jakub', lang: 'cs-CZ', localService: true, default: false, voiceURI: 'j' },
    { name: 'David', lang: 'en-US', localService: true, default: true, voiceURI: 'd' }
  ];
  class Utterance {
    voice: { name: string } | null = null;
    lang = '';
    volume = 1;
    onend: (() => void) | null = null;
    onerror: (() => void) | null = null;
    constructor(readonly text: string) {}
  }
  const synth = {
    getVoices: () => hlasy,
    speak: (u: Utterance) => {
      reklo.push({ text: u.text, voice: u.voice?.name ?? null, lang: u.lang });
      setTimeout(() => u.onend?.(), 10);
    },
    cancel: () => {},
    addEventListener: () => {}
  };
  Object.defineProperty(window, 'speechSynthesis', { value: synth, configurable: true });
  Object.defineProperty(window, 'SpeechSynthesisUtterance', { value: Utterance, configurable: true });
  (window as unknown as { __reklo: typeof reklo }).__reklo = reklo;
}

const reklo = (s: Page) => s.evaluate(() => (window as unknown as { __reklo: { text: string }[] }).__reklo.map((r) => r.text));
const buff = (konec: number) => ({ id: 22101031, klic: 'p:Speed Scroll', nazev: 'Speed Scroll', ikona: 'Icon_Item_Usable_Scroll_MoveSpeed_A_001.webp', skupina: 'Svitky', konec_ms: konec, trvani_ms: 600_000, vlastni: true, odhad: false });

test('a buff that starts, nears its end and ends is announced', async () => {
  const start = new Date('2026-12-19T10:00:00Z');
  const { kontext, stranka } = await otevri(prohlizec, {
    cas: start,
    setup: {
      uloziste: { 'nastaveni.json': { nastaveni: { jazyk: 'en', region: 'global-eu', uvodHotovo: true } } },
      lokalni: { 'zv-hlasy-buffu': JSON.stringify({ zapnuto: true, predstih: 10, pravidla: { 'p:Speed Scroll': ['start', 'konci', 'konec'] } }) }
    },
    pred: falesnaRec
  });
  await stranka.locator('[data-zv-stranka="hlavni"]').waitFor();
  const posli = (buffy: unknown[]) => stranka.evaluate((b) => window.__fake.posli('boj-buffy', { buffy: b }), buffy);
  await posli([]);
  await posli([buff(start.getTime() + 15_000)]);
  await expect.poll(() => reklo(stranka)).toEqual(['Speed Scroll active.']);
  await stranka.clock.runFor(6_000);
  await expect.poll(() => reklo(stranka)).toEqual(['Speed Scroll active.', 'Speed Scroll ending soon.']);
  await posli([]);
  await stranka.clock.runFor(1_000);
  expect(await reklo(stranka)).toHaveLength(2);
  await stranka.clock.runFor(1_000);
  await expect.poll(() => reklo(stranka)).toEqual(['Speed Scroll active.', 'Speed Scroll ending soon.', 'Speed Scroll has ended.']);
  await kontext.close();
});

test('the buffs page shows tiles and the voice test names the voice', async () => {
  for (const jazyk of ['cs', 'en', 'de']) {
    const now = new Date('2026-12-19T10:00:00Z');
    const { kontext, stranka } = await otevri(prohlizec, {
      cas: now,
      setup: { uloziste: { 'nastaveni.json': { nastaveni: { jazyk, region: 'global-eu', uvodHotovo: true } } }, lokalni: { 'zv-hlasy-buffu': JSON.stringify({ zapnuto: true }) } },
      pred: falesnaRec
    });
    await stranka.locator('[data-menu="domu"]').click();
    await stranka.locator('[data-hra-karta="aion2"]').click();
    await stranka.locator('[data-rychly="timery"]').click();
    await stranka.locator('[data-zalozka="buffy"]').click();
    await stranka.locator('[data-pohled="buffy"]').waitFor();
    await stranka.evaluate((b) => window.__fake.posli('boj-buffy', { buffy: b }), [buff(now.getTime() + 75_000), { id: 7, konec_ms: now.getTime() + 5_000, trvani_ms: 0 }]);
    await stranka.locator('[data-aktivni] [data-buff="p:Speed Scroll"]').waitFor();
    expect(await stranka.locator('[data-aktivni] [data-buff]').count()).toBe(1);
    await stranka.locator('[data-test-hlasu]').click();
    expect(await stranka.locator('[data-vysledek-testu]').textContent()).toContain(jazyk === 'cs' ? 'Jakub' : 'David');
    await snimek(stranka, `buffy-${jazyk}`);
    await kontext.close();
  }
});

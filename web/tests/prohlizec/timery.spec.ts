import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { chybyStranky, nastavSluzbu, otevri, snimek, spustProhlizec } from './prohlizec';

let prohlizec: Browser;
beforeAll(async () => {
  prohlizec = await spustProhlizec();
});
afterAll(async () => {
  await prohlizec?.close();
});
afterEach(async () => {
  await nastavSluzbu.reset();
});

// Wednesday 16 December 2026, 10:55 in Berlin (09:55 UTC): the rift at :20 ran, the 12:00 invasion comes next.
const TED = new Date('2026-12-16T09:55:00Z');
const nastaveni = (jazyk: string, region: string | null = 'global-eu', extra: Record<string, unknown> = {}) => ({
  'nastaveni.json': { nastaveni: { jazyk, region, uvodHotovo: true, ...extra } }
});

async function naNastroj(stranka: Page, nastroj: string) {
  await stranka.locator('[data-menu="domu"]').click();
  await stranka.locator('[data-hra-karta="aion2"]').click();
  await stranka.locator(`[data-rychly="${nastroj}"]`).click();
  await stranka.locator(`[data-pohled="${nastroj}"]`).waitFor();
}
const naTimery = (stranka: Page) => naNastroj(stranka, 'timery');

test('the timers page counts down from the service schedule, in three languages', async () => {
  for (const jazyk of ['cs', 'en', 'de']) {
    const { kontext, stranka } = await otevri(prohlizec, { cas: TED, timezoneId: 'Europe/Berlin', setup: { uloziste: nastaveni(jazyk) } });
    await naTimery(stranka);
    const brzy = stranka.locator('[data-brzy]');
    await expect.poll(() => brzy.textContent()).toContain('Shugo Merchant');
    const pred = await stranka.locator('[data-hero] [data-odpocet]').textContent();
    await stranka.clock.runFor(3_000);
    await expect.poll(() => stranka.locator('[data-hero] [data-odpocet]').textContent()).not.toBe(pred);
    expect(await brzy.textContent()).toContain('Dimensional Invasion');
    await snimek(stranka, `timery-${jazyk}`);
    expect(chybyStranky(stranka)).toEqual([]);
    await kontext.close();
  }
});

test('a notification is sent once the clock reaches the advance notice', async () => {
  const { kontext, stranka } = await otevri(prohlizec, {
    cas: TED,
    timezoneId: 'Europe/Berlin',
    setup: { uloziste: nastaveni('en', 'global-eu', { predstih: { rift: 0, obchodnik: 0, siege: 0, invaze: 10 } }), odpovedi: { 'plugin:notification|is_permission_granted': true } }
  });
  await naTimery(stranka);
  await expect.poll(() => stranka.locator('[data-brzy]').textContent()).toContain('Dimensional Invasion');
  // Only the timers' notifications: the Path of Exile 2 tools announce their patch at start.
  const oznameni = () =>
    stranka.evaluate(() =>
      window.__fake.volani
        .filter((v) => v.name === 'plugin:notification|notify' && (v.args as { options: { title: string } }).options.title === 'Dimensional Invasion')
        .map((v) => v.args)
    );
  expect(await oznameni()).toEqual([]);
  // 11:50 Berlin is ten minutes before the invasion at noon; the loop checks every 30 s.
  await stranka.clock.fastForward('55:30');
  await expect.poll(async () => (await oznameni()).length, { timeout: 10_000 }).toBe(1);
  // The jump lands the check up to one loop turn after the notice time.
  expect((await oznameni())[0]).toMatchObject({ options: { title: 'Dimensional Invasion', body: expect.stringMatching(/^Dimensional Invasion starts in (9|10) min\.$/) } });
  await stranka.clock.runFor(60_000);
  expect(await oznameni()).toHaveLength(1);
  await kontext.close();
});

test('a stale cached schedule is shown as offline; a region without one waits', async () => {
  const kesovany = { kdy: TED.getTime() - 7 * 3_600_000, data: { pravidla: { stary: { type: 'hourly', minute: 30 } }, nazvy: { stary: 'Old Rift' } } };
  await nastavSluzbu('/api/app/rozvrh', 503, {});
  const { kontext, stranka } = await otevri(prohlizec, {
    cas: TED,
    setup: { uloziste: { ...nastaveni('en'), 'cache.json': { 'rozvrh-global-eu': kesovany } } }
  });
  await naTimery(stranka);
  await stranka.locator('[data-offline]').waitFor();
  expect(await stranka.locator('[data-brzy]').textContent()).toContain('Old Rift');
  await snimek(stranka, 'timery-offline');
  await kontext.close();

  const bez = await otevri(prohlizec, { cas: TED, setup: { uloziste: nastaveni('en', 'tw') } });
  await naTimery(bez.stranka);
  await bez.stranka.locator('[data-cekam]').waitFor();
  await bez.kontext.close();
});

test('a ticked task survives a reload and opens again after the reset', async () => {
  // 15:50 in Seoul on Wednesday: ten minutes before the daily and weekly reset of global-eu.
  const { kontext, stranka } = await otevri(prohlizec, { cas: new Date('2026-12-16T06:50:00Z'), setup: { uloziste: nastaveni('en') } });
  await naNastroj(stranka, 'checklist');
  const duty = stranka.locator('[data-ukol="duty"] input[type="checkbox"]');
  await duty.check();
  await expect.poll(() => stranka.evaluate(() => Object.keys(window.__fake.uloziste()['checklist.json']?.stav ?? {}))).toEqual(['duty']);
  await stranka.reload();
  await naNastroj(stranka, 'checklist');
  expect(await duty.isChecked()).toBe(true);
  expect(await stranka.locator('[data-pocet="denni"]').textContent()).toBe('1 of 4 done');
  await snimek(stranka, 'checklist-en');
  await stranka.clock.fastForward('10:05');
  await expect.poll(() => duty.isChecked()).toBe(false);
  await kontext.close();
});

test('the world widget appears only with world data', async () => {
  const { kontext, stranka } = await otevri(prohlizec, { cas: TED, setup: { uloziste: nastaveni('en') } });
  await naTimery(stranka);
  expect(await stranka.locator('[data-svet]').count()).toBe(0);
  await stranka.evaluate((ted) => {
    window.__fake.posli('boj-svet', {
      eventy: [{ id: 1001, faze: 2, pod: 0, od_ms: ted - 600_000, do_ms: ted + 1_200_000, prijato_ms: ted - 60_000 }],
      jadra: [{ id: 1001, vlastnik: 1 }, { id: 1002, vlastnik: 2 }],
      jadra_ms: ted, oznameni: [{ cas_ms: ted - 30_000, sablona: 1, typ: 'zabit', druh: 2000001, nazev: 'Tahabata', frakce: 'light', hrac: '<b>Hrac</b>', server: 1, parametry: [] }],
      odmeny: [], bossove: [], legie: [], posun_serveru_ms: 0, zmeneno_ms: ted
    });
  }, TED.getTime());
  await stranka.locator('[data-svet]').waitFor();
  const text = await stranka.locator('[data-svet]').textContent();
  expect(text).toContain('<b>Hrac</b> killed Tahabata');
  expect(await stranka.locator('[data-svet] b:has-text("Hrac")').count()).toBe(0);
  await snimek(stranka, 'svet-en');
  await kontext.close();
});

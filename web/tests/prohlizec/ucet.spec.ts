import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { inject } from 'vitest';
import { nastavSluzbu, otevri, snimek, spustProhlizec } from './prohlizec';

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

const ucet = async (zmena?: Record<string, unknown>) =>
  (await (await fetch(`${inject('adresaSluzby')}/__ucet`, zmena ? { method: 'POST', body: JSON.stringify(zmena) } : {})).json()) as {
    nahrano: { sekce: string; telo: { data: unknown; verze: number } }[];
  };

async function prihlaseni(stranka: Page) {
  await stranka.locator('[data-prihlasit]').click();
  await expect.poll(() => stranka.evaluate(() => window.__fake.volani.filter((v) => v.name === 'plugin:opener|open_url').length)).toBeGreaterThan(0);
  const url = new URL(await stranka.evaluate(() => (window.__fake.volani.filter((v) => v.name === 'plugin:opener|open_url').pop()!.args as { url: string }).url));
  return { url, state: url.searchParams.get('state')!, challenge: url.searchParams.get('challenge')! };
}

test('sign-in through the browser: a wrong state is refused, the right one exchanges the code and syncs', async () => {
  await ucet({ sekce: { checklist: { data: { vlastni: [{ id: 'u1', nazev: 'Z účtu', typ: 'denni', vlastni: true }], stav: {} }, verze: 3, zmeneno: '2026-12-01T00:00:00Z' } } });
  const { kontext, stranka } = await otevri(prohlizec, {
    cas: new Date('2026-12-19T10:00:00Z'),
    setup: {
      uloziste: { 'nastaveni.json': { nastaveni: { jazyk: 'en', region: 'global-eu', uvodHotovo: true } } },
      odpovedi: { ucet_cekej_na_prihlaseni: 4321, ucet_nacti_token: null, ucet_nazev_pc: 'HERNI-PC', ucet_uloz_token: null, ucet_smaz_token: null }
    }
  });
  await stranka.locator('[data-menu="nastaveni"]').click();
  await stranka.locator('[data-ucet-sekce]').waitFor();
  const prvni = await prihlaseni(stranka);
  expect(prvni.url.pathname).toBe('/en/aplikace/prihlasit');
  expect(prvni.url.searchParams.get('port')).toBe('4321');
  await stranka.evaluate(() => window.__fake.posli('ucet-prihlaseni', { code: 'c1', state: 'not-the-state' }));
  await expect.poll(() => stranka.locator('[data-ucet-sekce]').getAttribute('data-stav')).toBe('odhlasen');

  const druhy = await prihlaseni(stranka);
  expect(druhy.state).not.toBe(prvni.state);
  await ucet({ challenge: druhy.challenge });
  await stranka.evaluate((s) => window.__fake.posli('ucet-prihlaseni', { code: 'c2', state: s }), druhy.state);
  await expect.poll(() => stranka.locator('[data-ucet-sekce]').getAttribute('data-stav')).toBe('ok');
  const volani = await stranka.evaluate(() => window.__fake.volani.map((v) => v.name));
  expect(volani).toContain('ucet_uloz_token');
  // The account's checklist replaced the local one, and the user is told.
  await expect.poll(() => stranka.evaluate(() => JSON.stringify(window.__fake.uloziste()['checklist.json']?.vlastni))).toContain('Z účtu');
  await snimek(stranka, 'ucet-prihlasen-en');
  // The sections the service had none of went up with version 0.
  const nahrano = (await ucet()).nahrano.map((n) => [n.sekce, n.telo.verze]);
  expect(nahrano).toEqual(expect.arrayContaining([['mapy', 0], ['postavy', 0]]));
  await kontext.close();
});

test('a local change goes up 5 s after it; a 401 forgets the sign-in', async () => {
  const { kontext, stranka } = await otevri(prohlizec, {
    cas: new Date('2026-12-19T10:00:00Z'),
    setup: {
      uloziste: { 'nastaveni.json': { nastaveni: { jazyk: 'en', region: 'global-eu', uvodHotovo: true } }, 'ucet.json': { jmeno: 'Jan Novák' } },
      odpovedi: { ucet_nacti_token: 'token-1', ucet_smaz_token: null }
    }
  });
  await stranka.locator('[data-zv-stranka="hlavni"]').waitFor();
  await stranka.clock.runFor(6_000);
  await expect.poll(async () => (await ucet()).nahrano.length).toBe(3);
  await stranka.locator('[data-menu="domu"]').click();
  await stranka.locator('[data-hra-karta="aion2"]').click();
  await stranka.locator('[data-rychly="checklist"]').click();
  await stranka.locator('[data-ukol="duty"] input').check();
  await stranka.clock.runFor(5_000);
  await stranka.clock.runFor(6_000);
  await expect.poll(async () => (await ucet()).nahrano.filter((n) => n.sekce === 'checklist').length).toBe(2);
  await ucet({ stav401: true });
  await stranka.locator('[data-ukol="nightmare"] input').check();
  await stranka.clock.runFor(11_000);
  await expect.poll(() => stranka.evaluate(() => window.__fake.volani.some((v) => v.name === 'ucet_smaz_token'))).toBe(true);
  await kontext.close();
});

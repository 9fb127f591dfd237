import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { inject } from 'vitest';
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

const T0 = 1_797_000_000; // seconds since 1970, the log's time
const level = (postava: string, uroven: number, t: number, cas = T0) => ({ typ: 'Level', postava, trida: 'Monk', uroven, t, cas });
const setup = (jazyk = 'en', poe2Nastaveni: Record<string, unknown> = {}) => ({
  uloziste: {
    'nastaveni.json': { nastaveni: { jazyk, region: 'global-eu', uvodHotovo: true } },
    'poe2-postavy.json': { nastaveni: { sledovat: true, ...poe2Nastaveni } }
  },
  odpovedi: {
    poe2_najdi_client_txt: ['/home/hrac/Client.txt'],
    poe2_sleduj: null,
    poe2_stav: [level('Kaelis', 9, 100), { typ: 'HlasLevelu', t: 200, cas: T0 }, { typ: 'Smrt', postava: 'Kaelis', cas: T0 + 5 }]
  }
});

async function naNastroj(stranka: Page, nastroj: string) {
  await stranka.locator('[data-menu="domu"]').click();
  await stranka.locator('[data-hra-karta="poe2"]').click();
  await stranka.locator('[data-rychly]').first().click();
  await stranka.locator(`[data-zalozka="${nastroj}"]`).click();
  await stranka.locator(`[data-pohled="${nastroj}"]`).waitFor();
}

const udalost = (stranka: Page, e: unknown) => stranka.evaluate((x) => window.__fake.posli('poe2-udalost', x), e);

test('log events make the own character; choosing a variant shows its next step', async () => {
  for (const jazyk of ['en', 'cs', 'de']) {
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup(jazyk) });
    await naNastroj(stranka, 'poe2-postava');
    await expect.poll(() => stranka.locator('[data-jmeno]').textContent()).toBe('Kaelis');
    expect(await stranka.locator('[data-uroven]').textContent()).toBe('9');
    await stranka.locator('[data-varianta="monk-invoker-lightning"]').click();
    await stranka.locator('[data-krok]').waitFor();
    expect(await stranka.locator('[data-nove-gemy]').textContent()).toContain('Wind Blast');
    await udalost(stranka, level('Kaelis', 13, 300, T0 + 60));
    await expect.poll(() => stranka.locator('[data-uroven]').textContent()).toBe('13');
    await expect.poll(() => stranka.locator('[data-nove-gemy]').textContent()).toContain('Herald of Thunder');
    await snimek(stranka, `poe2-postava-${jazyk}`);
    expect(chybyStranky(stranka)).toEqual([]);
    await kontext.close();
  }
});

test('a path typed by hand is followed; the search\'s miss is no longer shown then', async () => {
  const nastaveni = setup('en', { sledovat: false });
  nastaveni.odpovedi.poe2_najdi_client_txt = [];
  const { kontext, stranka } = await otevri(prohlizec, { setup: nastaveni });
  await naNastroj(stranka, 'poe2-nastaveni');
  await stranka.locator('[data-nenalezeno]').waitFor();
  expect(await stranka.locator('[data-zapnout]').isDisabled()).toBe(true);
  await stranka.locator('[data-rucni-cesta]').fill('  /hry/poe2/logs/Client.txt ');
  await stranka.locator('[data-rucni-cesta]').press('Enter');
  await stranka.locator('[data-bezi]').waitFor();
  expect(await stranka.locator('[data-bezi]').textContent()).toContain('/hry/poe2/logs/Client.txt');
  expect(await stranka.locator('[data-nenalezeno]').count()).toBe(0);
  const volani = await stranka.evaluate(() => window.__fake.volani.filter((v) => v.name === 'poe2_sleduj').map((v) => v.args));
  expect(volani).toEqual([{ cesta: '/hry/poe2/logs/Client.txt' }]);
  expect(chybyStranky(stranka)).toEqual([]);
  await kontext.close();
});

test('the guide lists classes, then ascendancies, variants and a detail', async () => {
  const { kontext, stranka } = await otevri(prohlizec, { setup: setup('en') });
  await naNastroj(stranka, 'poe2-pruvodce');
  await stranka.locator('[data-trida="Monk"]').click();
  await stranka.getByText('Invoker').click();
  await stranka.locator('[data-varianta="monk-invoker-lightning"]').click();
  await stranka.locator('[data-detail]').waitFor();
  expect(await stranka.locator('[data-detail]').textContent()).toContain('Tempest Flurry');
  await expect.poll(() => stranka.locator('[data-detail]').textContent()).toContain('"Boots" "increased Movement Speed" "maximum Life"');
  await snimek(stranka, 'poe2-pruvodce-en');
  await kontext.close();
});

test('a whisper becomes a card; the overlay buttons copy to the clipboard and close the card', async () => {
  const { kontext, stranka } = await otevri(prohlizec, { setup: setup('en') });
  await naNastroj(stranka, 'poe2-obchod');
  const overlay = await kontext.newPage();
  await overlay.goto(`${inject('adresaStranek')}/overlay?id=poe2-obchod`);
  await overlay.locator('[data-panel="poe2-obchod"]').waitFor();
  const ted = Math.floor(Date.now() / 1000);
  await udalost(stranka, { typ: 'Septani', od: 'Buyer', text: 'Hi, I would like to buy your <b>Rune</b> Dagger listed for 5 exalted in Standard (stash tab "~price"; position: left 3, top 7)', cas: ted });
  await stranka.locator('[data-karta]').waitFor();
  expect(await stranka.locator('[data-karta]').textContent()).toContain('<b>Rune</b> Dagger');
  await overlay.locator('[data-karta]').waitFor();
  // While the overlay shows a card it takes clicks.
  await expect.poll(() => overlay.evaluate(() => window.__fake.volani.filter((v) => v.name === 'plugin:window|set_ignore_cursor_events').map((v) => (v.args as { value: boolean }).value).pop())).toBe(false);
  await overlay.locator('[data-akce="pozvat"]').click();
  await expect.poll(() => stranka.evaluate(() => window.__fake.schranka.slice(-1)[0])).toBe('/invite Buyer');
  await overlay.locator('[data-akce="septat"]').click();
  await expect.poll(() => stranka.evaluate(() => window.__fake.schranka.slice(-1)[0])).toBe('@Buyer ');
  await snimek(overlay, 'poe2-obchod-overlay');
  await overlay.locator('[data-akce="hotovo"]').click();
  await expect.poll(() => stranka.locator('[data-karta]').count()).toBe(0);
  await expect.poll(() => overlay.locator('[data-karta]').count()).toBe(0);
  await kontext.close();
});

test('the item check judges a copied item; a runaway pattern does not stall the page', async () => {
  const boty = ['Item Class: Boots', 'Rarity: Rare', 'Storm Stride', 'Leather Boots', '--------', '+62(50-70) to maximum Life', '25% increased Movement Speed'].join('\n');
  const { kontext, stranka } = await otevri(prohlizec, { setup: setup('en', { kontrolaPredmetu: true, varianty: { Kaelis: 'monk-invoker-lightning' } }) });
  await naNastroj(stranka, 'poe2-predmet');
  await stranka.evaluate((t) => window.__fake.schranka.push(t), boty);
  await expect.poll(() => stranka.locator('[data-verdikt]').getAttribute('data-verdikt'), { timeout: 10_000 }).toBe('sedi');
  await snimek(stranka, 'poe2-predmet-en');
  await kontext.close();

  await nastavSluzbu('/api/app/v1/vlastnosti', 200, [{ klic: 'ms', nazev: { en: 'x' }, vzor: '^(a+)+$' }, { klic: 'life', nazev: { en: 'y' }, vzor: '^(a|aa)+$' }]);
  const druhy = await otevri(prohlizec, { setup: setup('en', { kontrolaPredmetu: true, varianty: { Kaelis: 'monk-invoker-lightning' } }) });
  await naNastroj(druhy.stranka, 'poe2-predmet');
  await druhy.stranka.evaluate(() => {
    (window as unknown as { __tiky: number }).__tiky = 0;
    setInterval(() => (window as unknown as { __tiky: number }).__tiky++, 100);
  });
  const zla = ['Item Class: Boots', 'Rarity: Rare', 'X', 'Leather Boots', '--------', `${'a'.repeat(40)}!`].join('\n');
  await druhy.stranka.evaluate((t) => window.__fake.schranka.push(t), zla);
  await expect.poll(() => druhy.stranka.locator('[data-verdikt]').getAttribute('data-verdikt'), { timeout: 10_000 }).toBe('bez_dat');
  const tiky = await druhy.stranka.evaluate(() => (window as unknown as { __tiky: number }).__tiky);
  await new Promise((r) => setTimeout(r, 1_000));
  expect(await druhy.stranka.evaluate(() => (window as unknown as { __tiky: number }).__tiky)).toBeGreaterThan(tiky + 5);
  await druhy.kontext.close();
});

test('the party board, campaign, rates and statistics screens draw from the service and the log', async () => {
  const { kontext, stranka } = await otevri(prohlizec, { setup: setup('en') });
  await naNastroj(stranka, 'poe2-vyveska');
  await stranka.locator('[data-inzerat="12"]').waitFor();
  expect(await stranka.locator('[data-inzerat="12"]').textContent()).toContain('<img src=x onerror=alert(1)> friendly guild');
  expect(await stranka.locator('[data-inzerat] img').count()).toBe(0);
  await snimek(stranka, 'poe2-vyveska-en');
  await stranka.locator('[data-zalozka="poe2-kampan"]').click();
  await stranka.locator('[data-polozka="a1-body-1"]').waitFor();
  await snimek(stranka, 'poe2-kampan-en');
  await stranka.locator('[data-zalozka="poe2-kurzy"]').click();
  await stranka.locator('[data-mena="divine"]').waitFor();
  await snimek(stranka, 'poe2-kurzy-en');
  await stranka.locator('[data-zalozka="poe2-statistiky"]').click();
  await stranka.locator('[data-relace]').first().waitFor();
  await snimek(stranka, 'poe2-statistiky-en');
  expect(chybyStranky(stranka)).toEqual([]);
  await kontext.close();
});

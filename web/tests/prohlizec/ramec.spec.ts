import type { Browser, Page } from 'playwright-core';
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

const stiskMysi = (stranka: Page, tlacitko: number) =>
  stranka.evaluate((b) => {
    window.dispatchEvent(new MouseEvent('mousedown', { button: b, bubbles: true }));
    window.dispatchEvent(new MouseEvent('mouseup', { button: b, bubbles: true }));
  }, tlacitko);

describe('navigation', () => {
  test('menu, back and forward by buttons, keys and mouse buttons; recent games follow the game views', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel() });
    await stranka.locator('[data-rozlozeni]').waitFor();
    expect(await stranka.locator('[data-nav="zpet"]').isDisabled()).toBe(true);
    await stranka.click('[data-menu="knihovna"]');
    await stranka.click('[data-menu="nastaveni"]');
    expect(await pohled(stranka)).toBe('nastaveni');
    await stranka.keyboard.press('Alt+ArrowLeft');
    expect(await pohled(stranka)).toBe('knihovna');
    await stiskMysi(stranka, 3);
    expect(await pohled(stranka)).toBe('hra');
    await stiskMysi(stranka, 4);
    expect(await pohled(stranka)).toBe('knihovna');
    await stranka.keyboard.press('Alt+ArrowRight');
    expect(await pohled(stranka)).toBe('nastaveni');
    expect(await stranka.locator('[data-nav="vpred"]').isDisabled()).toBe(true);
    await stranka.click('[data-nav="zpet"]');
    expect(await pohled(stranka)).toBe('knihovna');

    // A Path of Exile 2 tool puts poe2 first among the recent games.
    await stranka.click('[data-hra-karta="poe2"]');
    await stranka.click('[data-nastroj="poe2-kurzy"]');
    expect(await pohled(stranka)).toBe('modul');
    expect(await stranka.locator('[data-paticka]').textContent()).toContain('Path of Exile 2');
    expect(JSON.parse((await stranka.evaluate(() => localStorage.getItem('zv-nedavne')))!)).toEqual([
      { hra: 'poe2', modul: null },
      { hra: 'aion2', modul: null }
    ]);
    // The region picker is only there for AION 2.
    expect(await stranka.locator('[data-region-vyber]').count()).toBe(0);
    expect(chybyStranky(stranka)).toEqual([]);
    await kontext.close();
  });

  test('Ctrl+K focuses the search; arrows and Enter open a result; a region result saves the region', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel('en') });
    await stranka.locator('[data-rozlozeni]').waitFor();
    await stranka.click('[data-menu="domu"]');
    await stranka.keyboard.press('Control+k');
    expect(await stranka.evaluate(() => document.activeElement?.getAttribute('type'))).toBe('search');
    await stranka.keyboard.type('korea');
    await stranka.keyboard.press('Enter');
    expect(await pohled(stranka)).toBe('hra');
    await expect.poll(async () => (await ulozeneNastaveni(stranka)).region).toBe('kr');
    expect(await volani(stranka, 'boj_region')).toContainEqual({ region: 'kr' });

    await stranka.keyboard.press('Control+k');
    await stranka.keyboard.type('rates');
    await stranka.keyboard.press('ArrowDown');
    await stranka.keyboard.press('ArrowUp');
    await stranka.keyboard.press('Enter');
    expect(await stranka.locator('[data-pohled="modul"]').getAttribute('data-modul')).toBe('poe2-kurzy');

    await stranka.keyboard.press('Control+k');
    await stranka.keyboard.type('nothing like this');
    expect(await stranka.locator('.vysledky').textContent()).toContain('Nothing found.');
    await snimek(stranka, 'hledani-nic-en');
    await stranka.keyboard.press('Escape');
    expect(await stranka.locator('.vysledky').count()).toBe(0);
    await kontext.close();
  });

  test('the region picker: groups, a tick at the current region, Escape closes', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel('cs') });
    await stranka.locator('[data-rozlozeni]').waitFor();
    await stranka.click('[data-region-vyber]');
    expect(await stranka.locator('.menu .skupina').allTextContents()).toEqual(['Globální servery', 'Místní servery']);
    expect(await stranka.locator('[role="menuitemradio"][aria-checked="true"]').textContent()).toContain('Evropa');
    await snimek(stranka, 'region-cs');
    await stranka.keyboard.press('Escape');
    expect(await stranka.locator('.menu').count()).toBe(0);
    await stranka.click('[data-region-vyber]');
    await stranka.click('text=Tchaj-wan');
    await expect.poll(async () => (await ulozeneNastaveni(stranka)).region).toBe('tw');
    expect(await stranka.locator('[data-paticka]').textContent()).toContain('Tchaj-wan');
    await kontext.close();
  });

  test('below 1200 pixels the layout is narrow: codes in the language picker, a slim side menu', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel('de'), sirka: 1000, vyska: 680 });
    await stranka.locator('[data-rozlozeni="uzke"]').waitFor();
    expect(await stranka.locator('[data-jazyk] option').allTextContents()).toEqual(['CS', 'EN', 'DE']);
    await snimek(stranka, 'uzke-de');
    await stranka.setViewportSize({ width: 1280, height: 800 });
    await stranka.locator('[data-rozlozeni="siroke"]').waitFor();
    expect(await stranka.locator('[data-jazyk] option').allTextContents()).toEqual(['Čeština', 'English', 'Deutsch']);
    await kontext.close();
  });

  test('the maximise button follows the window state', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel('en') });
    await stranka.locator('[data-okno="maximalizovat"]').waitFor();
    expect(await stranka.locator('[data-okno="maximalizovat"]').getAttribute('title')).toBe('Maximize');
    await stranka.click('[data-okno="maximalizovat"]');
    await stranka.locator('[data-okno="obnovit"]').waitFor();
    expect(await stranka.locator('[data-okno="obnovit"]').getAttribute('title')).toBe('Restore');
    await stranka.click('[data-okno="zavrit"]');
    expect((await stranka.evaluate(() => window.__fake.volani.map((v) => v.name))).filter((n) => n.startsWith('plugin:window|'))).toEqual(
      expect.arrayContaining(['plugin:window|toggle_maximize', 'plugin:window|close'])
    );
    await kontext.close();
  });
});

describe('language and settings', () => {
  test('switching the language redraws the frame, saves it and translates the tray', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel('cs') });
    await stranka.locator('[data-rozlozeni]').waitFor();
    expect(await stranka.locator('[data-menu="knihovna"]').textContent()).toContain('Knihovna her');
    await stranka.selectOption('[data-jazyk]', 'de');
    await expect.poll(() => stranka.locator('[data-menu="knihovna"]').textContent()).toContain('Spielebibliothek');
    expect((await ulozeneNastaveni(stranka)).jazyk).toBe('de');
    expect(await volani(stranka, 'nastav_listu')).toContainEqual({ otevrit: 'ZV App öffnen', overlaye: 'Overlays an/aus', konec: 'Beenden' });
    await kontext.close();
  });

  test('a setting changed on the settings page is read back after a reload', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel('en') });
    await stranka.click('[data-menu="nastaveni"]');
    await stranka.selectOption('[data-nastaveni-region]', 'global-nae');
    await stranka.click('[data-funkce="pety"]');
    await expect.poll(async () => (await ulozeneNastaveni(stranka)).region).toBe('global-nae');
    await stranka.reload();
    await stranka.click('[data-menu="nastaveni"]');
    expect(await stranka.locator('[data-nastaveni-region]').inputValue()).toBe('global-nae');
    expect(await stranka.locator('[data-funkce="pety"]').isChecked()).toBe(false);
    expect(await stranka.locator('[data-funkce="dps"]').isChecked()).toBe(true);
    await kontext.close();
  });

  test('a shortcut captured on the settings page: invalid, colliding, then saved and registered again', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel('en') });
    await stranka.click('[data-menu="nastaveni"]');
    const tlacitko = stranka.locator('[data-zkratka="overlayTimer"] button');
    await tlacitko.click();
    expect(await tlacitko.textContent()).toContain('Press a combination');
    expect(await volani(stranka, 'plugin:global-shortcut|unregister')).toHaveLength(11);
    await stranka.keyboard.press('Shift+KeyQ');
    expect(await stranka.locator('[data-zkratka="overlayTimer"] [data-chyba-zkratky]').textContent()).toContain("won't work");
    await tlacitko.click();
    await stranka.keyboard.press('Alt+KeyG');
    expect(await stranka.locator('[data-zkratka="overlayTimer"] [data-chyba-zkratky]').textContent()).toBe('Open ZV App already uses this combination.');
    await tlacitko.click();
    await stranka.keyboard.press('Control+Alt+KeyT');
    await expect.poll(async () => ((await ulozeneNastaveni(stranka)).zkratky as Record<string, string>).overlayTimer).toBe('Ctrl+Alt+T');
    expect(await volani(stranka, 'plugin:global-shortcut|register')).toContainEqual({ shortcuts: ['Ctrl+Alt+T'] });
    await snimek(stranka, 'nastaveni-zkratky-en');
    await stranka.click('[data-zkratky-vychozi]');
    await expect.poll(async () => ((await ulozeneNastaveni(stranka)).zkratky as Record<string, string>).overlayTimer).toBe('Alt+1');
    await kontext.close();
  });

  test('a shortcut another program holds is reported on its row, the others still register', async () => {
    const setup = { ...hotovyUzivatel('de'), obsazene: ['Alt+3'] };
    const { kontext, stranka } = await otevri(prohlizec, { setup });
    await stranka.locator('[data-rozlozeni]').waitFor();
    await stranka.click('[data-menu="nastaveni"]');
    await stranka.locator('[data-zkratka="overlayTimer"] button').click();
    await stranka.keyboard.press('Escape');
    expect(await stranka.locator('[data-zkratka="overlayBoj"] [data-chyba-zkratky]').textContent()).toBe('Ein anderes Programm verwendet dieses Kürzel.');
    expect(await stranka.locator('[data-chyba-zkratky]').count()).toBe(1);
    await kontext.close();
  });

  for (const [jazyk, text] of [
    ['cs', 'Nečekaná chyba: registry locked'],
    ['en', 'Unexpected error: registry locked'],
    ['de', 'Unerwarteter Fehler: registry locked']
  ] as const)
    test(`a command error shown in ${jazyk}`, async () => {
      const setup = { ...hotovyUzivatel(jazyk), odpovedi: { spusteni_stav: { chyba: 'kod:interni|registry locked' } } };
      const { kontext, stranka } = await otevri(prohlizec, { setup });
      await stranka.click('[data-menu="nastaveni"]');
      expect(await stranka.locator('[data-zprava]').textContent()).toBe(text);
      await snimek(stranka, `chyba-${jazyk}`);
      await kontext.close();
    });
});

describe('screens in three languages', () => {
  for (const jazyk of ['cs', 'en', 'de'] as const)
    test(`every frame screen in ${jazyk}`, async () => {
      const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel(jazyk) });
      await stranka.locator('[data-rozlozeni]').waitFor();
      const obrazovky: [string, string][] = [
        ['hra-aion2', '[data-nedavna="aion2"]'],
        ['domu', '[data-menu="domu"]'],
        ['knihovna', '[data-menu="knihovna"]'],
        ['moje-hry', '[data-menu="mojeHry"]'],
        ['hra-poe2', '[data-nedavna="poe2"]'],
        ['nastroj', '[data-rychly="poe2-pruvodce"]'],
        ['nastaveni', '[data-menu="nastaveni"]']
      ];
      for (const [jmeno, kde] of obrazovky) {
        await stranka.click(kde);
        await stranka.waitForTimeout(150);
        await snimek(stranka, `${jmeno}-${jazyk}`);
      }
      await stranka.click('[data-menu="knihovna"]');
      await stranka.click('[data-filtr="brzy"]');
      await stranka.click('[data-hra-karta="gw3"]');
      await snimek(stranka, `hra-pripravujeme-${jazyk}`);
      // No screen shows a text key instead of its text.
      const text = await stranka.evaluate(() => document.body.innerText);
      expect(text).not.toMatch(/\b(shell|menu|uvod|nastaveni|hry|hero|dnes|okno|region)\.[a-zA-Z_]+/);
      expect(chybyStranky(stranka)).toEqual([]);
      await kontext.close();
    });
});

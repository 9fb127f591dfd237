// The meter page against the records the program's replay sent: rows, shares, names, views, the PvP
// tab, the history; consent and the reading controls.
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { formatCompact, formatShare } from '../../src/lib/boj/formaty';
import type { MeterStatus, Zaznam } from '../../src/lib/boj/zaznamy';
import { chybyStranky, otevri, snimek, spustProhlizec } from './prohlizec';
import { fixture, odpovez, otevriNastroj, posli, setup, volani } from './boj-pomoc';

let prohlizec: Browser;
beforeAll(async () => {
  prohlizec = await spustProhlizec();
});
afterAll(async () => {
  await prohlizec?.close();
});

const boss = fixture<MeterStatus>('boj/stav-boss.json');
const pvp = fixture<MeterStatus>('boj/stav-pvp.json');
const smrt = fixture<MeterStatus>('boj/stav-smrt.json');
const historie = fixture<Zaznam[]>('boj/historie.json');

describe('consent and reading', () => {
  test('without consent the page asks for it, and confirming starts reading', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ souhlas: false }) });
    await otevriNastroj(stranka, 'boj');
    const zapnout = stranka.locator('[data-zapnout-cteni]');
    await expect.poll(() => zapnout.isDisabled()).toBe(true);
    expect(await volani(stranka, 'boj_spust')).toEqual([]);
    await snimek(stranka, 'boj-souhlas-cs');
    await stranka.locator('[data-rozumim]').check();
    await zapnout.click();
    await expect.poll(() => volani(stranka, 'boj_spust')).toHaveLength(1);
    expect(await stranka.evaluate(() => localStorage.getItem('zv-boj-souhlas'))).toBe('1');
    // The start told the program the region, the own character and the switches first.
    const jmena = (await stranka.evaluate(() => window.__fake.volani.map((v) => v.name))).filter((n) => n.startsWith('boj_'));
    const start = jmena.lastIndexOf('boj_spust');
    expect(jmena.slice(0, start)).toEqual(expect.arrayContaining(['boj_region', 'boj_moje_postava', 'boj_funkce', 'boj_buffy']));
    await stranka.locator('[data-lista]').waitFor();
    expect(chybyStranky(stranka)).toEqual([]);
    await kontext.close();
  });

  test('without capture rights the administrator step is offered and its error shown', async () => {
    const { kontext, stranka } = await otevri(prohlizec, {
      setup: setup({ stav: { ...boss, bezi: false, npcap: false }, odpovedi: { restart_jako_spravce: { chyba: 'kod:cteni_spravce' } } })
    });
    await otevriNastroj(stranka, 'boj');
    await stranka.locator('[data-spravce]').click();
    await stranka.locator('[data-souhlas] [data-chyba]').waitFor();
    expect(await stranka.locator('[data-indikator-cteni]').getAttribute('data-indikator-cteni')).toBe('chybiSpravce');
    await snimek(stranka, 'boj-spravce-cs');
    await kontext.close();
  });

  test('a manual stop holds against statuses and switch changes; an overlay switch starts reading again', async () => {
    const bezi = { ...boss, bezi: true };
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ stav: bezi }) });
    await stranka.locator('[data-indikator-cteni="bezi"]').click();
    await odpovez(stranka, 'boj_stav', { ...bezi, bezi: false });
    await stranka.locator('[data-panel-cteni] button').click();
    await expect.poll(() => volani(stranka, 'boj_zastav')).toHaveLength(1);
    expect(await stranka.evaluate(() => sessionStorage.getItem('zv-boj-zastaveno'))).toBe('1');
    await posli(stranka, 'boj-stav', { ...bezi, bezi: false });
    await stranka.locator('[data-indikator-cteni="zastaveno"]').waitFor();

    await stranka.locator('[data-menu="nastaveni"]').click();
    await stranka.locator('[data-funkce="pety"]').uncheck();
    await stranka.locator('[data-funkce="pety"]').check();
    await expect.poll(async () => (await volani(stranka, 'boj_funkce')).length).toBeGreaterThanOrEqual(3);
    await stranka.waitForTimeout(300);
    expect(await volani(stranka, 'boj_spust')).toEqual([]);

    // Alt+3 switches the meter overlay on, which clears the manual stop.
    await posli(stranka, 'global-shortcut', { shortcut: 'Alt+3', state: 'Pressed' });
    await expect.poll(() => volani(stranka, 'boj_spust')).toHaveLength(1);
    expect(await stranka.evaluate(() => sessionStorage.getItem('zv-boj-zastaveno'))).toBeNull();
    expect(await volani(stranka, 'otevri_overlay')).toEqual([expect.objectContaining({ id: 'boj' })]);
    await kontext.close();
  });

  test('a start refused while the previous capture stops is tried again', async () => {
    const { kontext, stranka } = await otevri(prohlizec, {
      setup: setup({ stav: { ...boss, bezi: false }, odpovedi: { boj_spust: { chyba: 'kod:cteni_zastavuje' } } })
    });
    await otevriNastroj(stranka, 'boj');
    // The automatic start at program start made its five tries and only logged.
    await expect.poll(() => volani(stranka, 'boj_spust'), { timeout: 8000 }).toHaveLength(5);
    await odpovez(stranka, 'boj_spust', null);
    await stranka.locator('[data-lista] [data-spustit]').click();
    await expect.poll(() => volani(stranka, 'boj_spust')).toHaveLength(6);
    expect(await stranka.locator('[data-chyba]').count()).toBe(0);
    await kontext.close();
  });
});

describe('the live fight', () => {
  for (const jazyk of ['cs', 'en', 'de'] as const) {
    test(`rows, shares and names as the status says (${jazyk})`, async () => {
      const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ jazyk, stav: boss }) });
      await otevriNastroj(stranka, 'boj');
      await stranka.locator('[data-radek]').first().waitFor();
      const s = boss.souboj!;
      // Real boss: sorted by the boss share, which the replay gives in this order.
      const poradi = [...s.radky].sort((a, b) => (b.pct_boss ?? 0) - (a.pct_boss ?? 0));
      expect(await stranka.locator('[data-radek]').evaluateAll((r) => r.map((x) => x.getAttribute('data-radek')))).toEqual(
        poradi.map((r) => r.nazev)
      );
      for (const r of poradi) {
        const radek = stranka.locator(`tr[data-radek="${r.nazev}"]`);
        expect(await radek.locator('[data-sloupec="dps"]').textContent()).toBe(formatCompact(r.dps, jazyk));
        expect(await radek.locator('[data-sloupec="poskozeni"]').textContent()).toBe(formatCompact(r.poskozeni, jazyk));
        expect(await radek.locator('[data-sloupec="podil"]').textContent()).toBe(formatShare(r.pct_boss, jazyk));
        expect(await radek.getAttribute('data-sirka')).toBe(String(Math.round((r.pct_boss ?? 0) * 100)));
      }
      if (jazyk === 'cs') {
        const caro = stranka.locator('tr[data-radek="Čaroděj"]');
        expect(await caro.locator('[data-sloupec="dps"]').textContent()).toBe('28,9k');
        expect(await caro.locator('[data-sloupec="poskozeni"]').textContent()).toBe('245,5k');
        expect(await caro.locator('[data-sloupec="podil"]').textContent()).toBe('20,5 %');
        expect(await caro.locator('[data-sloupec="krit"]').textContent()).toBe('33 %');
      }
      expect(await stranka.locator('[data-cil]').textContent()).toBe('Neikel of the East');
      expect(await stranka.locator('[data-tym-dps]').first().textContent()).toBe(formatCompact(s.tym_dps, jazyk));
      expect(await stranka.locator('[data-hp]').textContent()).toContain(formatShare(s.boss!.hp_pct, jazyk));
      await snimek(stranka, `boj-souboj-${jazyk}`);
      expect(chybyStranky(stranka)).toEqual([]);
      await kontext.close();
    });
  }

  test('the views sort and show their own columns; a row expands its skills', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ stav: boss }) });
    await otevriNastroj(stranka, 'boj');
    await stranka.locator('[data-pohled-tlacitko="leceni"]').click();
    const prvni = stranka.locator('[data-radek]').first();
    expect(await prvni.getAttribute('data-radek')).toBe('Kněžka');
    expect(await prvni.locator('[data-sloupec="podil"]').textContent()).toBe('100 %');
    await stranka.locator('[data-pohled-tlacitko="stity"]').click();
    expect(await stranka.locator('[data-radek]').first().getAttribute('data-radek')).toBe('Štítonoš');
    await snimek(stranka, 'boj-stity-cs');
    await stranka.locator('[data-pohled-tlacitko="poskozeni"]').click();
    await stranka.locator('tr[data-radek="Hrdina"]').click();
    const detail = stranka.locator('[data-detail="Hrdina"] [data-skilly] tbody tr');
    const hrdina = boss.souboj!.radky.find((r) => r.nazev === 'Hrdina')!;
    expect(await detail.count()).toBe(hrdina.skilly_detail.length);
    expect(await detail.first().locator('td').nth(1).textContent()).toBe(`Schopnost ${hrdina.skilly_detail[0].id}`);
    await snimek(stranka, 'boj-rozbaleno-cs');
    // One at a time: another row closes the first.
    await stranka.locator('tr[data-radek="Kněžka"]').click();
    expect(await stranka.locator('[data-detail]').evaluateAll((d) => d.map((x) => x.getAttribute('data-detail')))).toEqual(['Kněžka']);
    await kontext.close();
  });

  test('a PvP episode switches the tab when no PvE fight runs; enemies, kills and the death card show', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ stav: boss }) });
    await otevriNastroj(stranka, 'boj');
    await stranka.locator('[data-radek]').first().waitFor();
    await posli(stranka, 'boj-stav', pvp);
    await stranka.locator('[data-pvp]').waitFor();
    expect(await stranka.locator('[data-zalozka="pvp"]').getAttribute('class')).toContain('hlavni');
    const p = pvp.souboj!.pvp!;
    expect(await stranka.locator('[data-pvp-dano]').textContent()).toBe(formatCompact(p.celkem, 'cs'));
    expect(await stranka.locator('[data-pvp-prijato]').textContent()).toBe(formatCompact(p.prijato, 'cs'));
    const nepritel = stranka.locator('[data-nepritel="Nepřítel"]');
    expect(await nepritel.locator('[data-server]').textContent()).toBe('Hadala');
    expect(await stranka.locator('[data-kill-feed] li').count()).toBe(p.zabiti.length);
    expect(await stranka.locator('[data-kill-feed] li').first().textContent()).toContain('Hrdina');
    await snimek(stranka, 'boj-pvp-cs');
    await stranka.locator('[data-zalozka="pve"]').click();
    await posli(stranka, 'boj-stav', smrt);
    const karta = stranka.locator('[data-smrt]');
    await karta.waitFor();
    expect(await karta.locator('[data-celkem]').textContent()).toBe(formatCompact(smrt.souboj!.posledni_smrt!.celkem, 'cs'));
    expect(await karta.locator('li').first().textContent()).toContain('NPC 2400000');
    await snimek(stranka, 'boj-smrt-cs');
    await kontext.close();
  });

  test('copying the summary puts the golden lines on the clipboard', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ stav: boss, jazyk: 'en' }) });
    await otevriNastroj(stranka, 'boj');
    await stranka.locator('[data-kopirovat]').click();
    await expect.poll(() => stranka.evaluate(() => window.__fake.schranka.length)).toBe(1);
    const text = await stranka.evaluate(() => window.__fake.schranka[0]);
    expect(text.split('\n')).toEqual([
      '**Neikel of the East** · 0:08 · Abyss (Reshanta)',
      'Team DPS: **72.1k** · Team HPS: **2250**',
      '1. Čaroděj — 28.9k DPS (20.5%)',
      '2. Hrdina — 26.1k DPS (18.5%)',
      '3. Štítonoš — 11.4k DPS (8.1%)',
      '4. Kněžka — 5718 DPS (4.0%) · 2250 HPS',
      '_ZV App · zv-app.example_'
    ]);
    await kontext.close();
  });
});

describe('history', () => {
  const mnoho = (): Zaznam[] =>
    Array.from({ length: 401 }, (_, i) => ({ ...historie[2], cas_ms: historie[2].cas_ms - i * 60_000 }));

  test('shows the newest 400 records and deletes one only on the second click', async () => {
    const list = mnoho();
    const { kontext, stranka } = await otevri(prohlizec, {
      setup: setup({ stav: boss, historie: list, odpovedi: { boj_smaz_zaznam: list.slice(1) } })
    });
    await otevriNastroj(stranka, 'boj');
    const radky = stranka.locator('[data-zaznam]');
    await expect.poll(() => radky.count()).toBe(400);
    expect(await stranka.locator(`[data-zaznam="${list[400].cas_ms}"]`).count()).toBe(0);
    await radky.first().click();
    const smazat = stranka.locator('[data-potvrzeni="smazat"]');
    await smazat.click();
    expect(await smazat.textContent()).toBe('Opravdu?');
    expect(await volani(stranka, 'boj_smaz_zaznam')).toEqual([]);
    // Leaving the button disarms it.
    await stranka.locator('[data-historie] h2').hover();
    expect(await smazat.textContent()).toBe('Smazat');
    await smazat.click();
    await smazat.click();
    await expect.poll(() => volani(stranka, 'boj_smaz_zaznam')).toEqual([{ casMs: list[0].cas_ms }]);
    await expect.poll(() => stranka.locator(`[data-zaznam="${list[0].cas_ms}"]`).count()).toBe(0);
    await kontext.close();
  });

  test('the replayed records with their teams, and a PvP record expands into its panel', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ stav: boss, historie }) });
    await otevriNastroj(stranka, 'boj');
    await stranka.locator('[data-zaznam]').first().waitFor();
    const boj = stranka.locator(`[data-zaznam="${historie[2].cas_ms}"]`);
    expect(await boj.locator('td').nth(1).textContent()).toBe('Neikel of the East ✓');
    expect(await boj.locator('td').nth(2).textContent()).toBe('Čaroděj, Štítonoš, Kněžka');
    await stranka.locator('[data-filtr="pvp"]').click();
    expect(await stranka.locator('[data-zaznam]').count()).toBe(1);
    await stranka.locator('[data-zaznam]').click();
    await stranka.locator('[data-historie] [data-pvp]').waitFor();
    expect(await stranka.locator('[data-historie] [data-pvp-radek]').count()).toBe(historie[1].hraci.length);
    await snimek(stranka, 'boj-historie-pvp-cs');
    await kontext.close();
  });
});

describe('overlay', () => {
  test('the boj panel shows the top rows of the live fight', async () => {
    const { kontext, stranka } = await otevri(prohlizec, { setup: setup({ stav: boss }), cesta: '/overlay?id=boj', sirka: 420, vyska: 260 });
    // The overlay window draws once the main window's state gives it its place.
    const rect = { x: 0, y: 0, sirka: 420, vyska: 260, meritko: 1, pruhlednost: 1, zapnuto: true };
    // It may still be starting its listener, so the state is sent again until the panel is there.
    await expect
      .poll(async () => {
        await posli(stranka, 'stav', { jazyk: 'cs', rezimUprav: false, rozlozeni: { boj: rect }, vzhled: {} });
        return stranka.locator('[data-panel-radek]').count();
      })
      .toBeGreaterThan(0);
    expect(await stranka.locator('[data-panel-radek]').count()).toBe(Math.min(5, boss.souboj!.radky.length));
    expect(await stranka.locator('[data-panel-radek]').first().getAttribute('data-panel-radek')).toBe('Čaroděj');
    await snimek(stranka, 'boj-overlay');
    await kontext.close();
  });
});

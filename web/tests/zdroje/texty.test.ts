// Every key in all three languages, no text showing its own key, and every key the code uses exists.
import { describe, expect, test } from 'vitest';
import { join } from 'node:path';
import { soubory as souboryCs } from '../../src/lib/texty/cs';
import { soubory as souboryDe } from '../../src/lib/texty/de';
import { soubory as souboryEn } from '../../src/lib/texty/en';
import { ZPRAVY_CHYB } from '../../src/lib/texty/chybyPrikazu';
import { KNIHOVNA, sestavKnihovnu } from '../../src/lib/hry/knihovna';
import { VSECHNY_OVERLAYE } from '../../src/lib/overlay/rozlozeni';
import { FUNKCE } from '../../src/lib/ovladac/AppController.svelte';
import { AKCE } from '../../src/lib/zkratky/akcelerator';
import { KOREN, soubory, WEB } from './soubory';

const JAZYKY = { cs: souboryCs, en: souboryEn, de: souboryDe } as Record<string, Record<string, Record<string, string>>>;
const slouceno = (j: string) => Object.assign({}, ...Object.values(JAZYKY[j])) as Record<string, string>;
const cs = slouceno('cs');
const placeholdery = (t: string) => [...t.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((m) => m[1]).sort();

describe('the text table', () => {
  test('the three languages have the same files and the same keys', () => {
    for (const j of ['en', 'de']) {
      expect(Object.keys(JAZYKY[j]).sort()).toEqual(Object.keys(souboryCs).sort());
      expect(Object.keys(slouceno(j)).sort()).toEqual(Object.keys(cs).sort());
    }
  });

  test('no key is defined in two files of a language', () => {
    for (const [j, s] of Object.entries(JAZYKY)) {
      const videno = new Map<string, string>();
      const dvakrat: string[] = [];
      for (const [soubor, texty] of Object.entries(s))
        for (const k of Object.keys(texty)) {
          if (videno.has(k)) dvakrat.push(`${j}: ${k} in ${videno.get(k)} and ${soubor}`);
          videno.set(k, soubor);
        }
      expect(dvakrat).toEqual([]);
    }
  });

  test('no text is empty or equals its key, and each language has the same placeholders', () => {
    const vady: string[] = [];
    for (const j of Object.keys(JAZYKY)) {
      const t = slouceno(j);
      for (const [k, v] of Object.entries(t)) {
        if (typeof v !== 'string' || v.trim() === '' || v === k) vady.push(`${j}: ${k}`);
        if (placeholdery(v).join() !== placeholdery(cs[k] ?? '').join()) vady.push(`${j}: ${k} placeholders differ`);
      }
    }
    expect(vady).toEqual([]);
  });
});

describe('keys used by the code', () => {
  const zdroje = soubory(join(WEB, 'src'), ['.svelte', '.ts']).filter((s) => !s.cesta.includes('/texty/') && !s.cesta.endsWith('.test.ts'));

  test('every literal key passed to preloz or prelozKlic exists', () => {
    const chybi: string[] = [];
    for (const { cesta, text } of zdroje)
      for (const m of text.matchAll(/preloz(?:Klic)?\(\s*'([a-zA-Z0-9_.-]+)'/g)) if (!(m[1] in cs)) chybi.push(`${cesta}: ${m[1]}`);
    expect(chybi).toEqual([]);
  });

  test('literal keys given as data (`as const` key lists) exist', () => {
    const chybi: string[] = [];
    for (const { cesta, text } of zdroje)
      for (const m of text.matchAll(/'((?:region|shell|uvod|menu|nastaveni|app|okno)\.[a-zA-Z0-9_-]+)'/g))
        if (!m[1].endsWith('.json') && !(m[1] in cs)) chybi.push(`${cesta}: ${m[1]}`);
    expect(chybi).toEqual([]);
  });

  test('keys built from the tables exist for every id', () => {
    const klice: string[] = [];
    for (const knihovna of [KNIHOVNA, sestavKnihovnu(true)])
      for (const h of knihovna) {
        klice.push(`hry.${h.id}`);
        for (const m of h.moduly) klice.push(`menu.${m.id}`, `shell.popis_${m.id}`, `shell.kat_${m.kategorie}`, ...(m.stitek ? [`shell.stitek_${m.stitek}`] : []));
      }
    for (const a of AKCE) klice.push(`zkratka.${a}`);
    for (const o of VSECHNY_OVERLAYE) klice.push(`overlay.${o}`);
    for (const f of FUNKCE) klice.push(`funkce.${f}`, `funkce.${f}Popis`);
    for (const k of ['aktualizace', 'kontroluji', 'aktualni', 'chyba', 'nova']) klice.push(`hlavickaTlacitka.${k}`);
    for (const k of [1, 2, 3]) klice.push(`uvod.krok${k}`);
    expect(klice.filter((k) => !(k in cs))).toEqual([]);
  });

  test('every error code the backend sends has its message', () => {
    const kody = new Set<string>();
    for (const { text } of soubory(join(KOREN, 'src'), ['.cpp', '.hpp', '.h'])) {
      for (const m of text.matchAll(/"kod:([a-z0-9_]+)/g)) kody.add(m[1]);
      for (const m of text.matchAll(/(?:kod|code)_[a-z0-9_]+\s*=\s*"([a-z0-9_]+)"/g)) kody.add(m[1]);
      for (const m of text.matchAll(/(?:error_with_detail_text|coded_error_text)\("([a-z0-9_]+)"/g)) kody.add(m[1]);
    }
    expect(kody.size).toBeGreaterThan(3);
    expect([...kody].filter((k) => !(k in ZPRAVY_CHYB))).toEqual([]);
    for (const klic of Object.values(ZPRAVY_CHYB)) expect(cs).toHaveProperty([klic]);
  });
});

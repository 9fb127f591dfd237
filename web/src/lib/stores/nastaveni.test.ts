import { describe, expect, test } from 'vitest';
import { VYCHOZI_VZHLED } from '../overlay/vzhled';
import { VYCHOZI_ZKRATKY } from '../zkratky/akcelerator';
import { normalizujNastaveni } from './nastaveni';

const p = { jazykProhlizece: 'de-AT' };
const n = (u: unknown) => normalizujNastaveni(u, p);

describe('settings defaults', () => {
  test.each([null, undefined, 'text', 42, [], {}])('%j loads as the defaults', (u) => {
    const v = n(u);
    expect(v.jazyk).toBe('de');
    expect(v.region).toBeNull();
    expect(v.uvodHotovo).toBe(false);
    expect(v.zkratky).toEqual(VYCHOZI_ZKRATKY);
    expect(v.mojeHry).toEqual([]);
    expect(v.predstih).toEqual({});
    expect(v.vzhledOverlayu).toEqual(VYCHOZI_VZHLED);
    expect(v.overlaye.mapa).toEqual({ x: 40, y: 400, sirka: 560, vyska: 420, meritko: 1, pruhlednost: 0.85, zapnuto: false });
    expect(Object.keys(v.overlaye)).toHaveLength(9);
  });

  test('unknown members are dropped, malformed members fall back one by one', () => {
    const v = n({ jazyk: 'fr', region: 5, mojeHry: ['aion2', 3, 'poe2'], predstih: { a: 10, b: 'x' }, neco: 1 });
    expect(v).not.toHaveProperty('neco');
    expect(v.jazyk).toBe('de');
    expect(v.region).toBeNull();
    expect(v.mojeHry).toEqual(['aion2', 'poe2']);
    expect(v.predstih).toEqual({ a: 10 });
  });

  test.each([
    [{ region: 'kr' }, true],
    [{}, false],
    [{ region: 'kr', uvodHotovo: false }, false],
    [{ uvodHotovo: true }, true]
  ])('introduction done for %j: %s', (u, hotovo) => {
    expect(n(u).uvodHotovo).toBe(hotovo);
  });
});

describe('shortcut migrations', () => {
  test.each([
    [{ overlayTrasa: 'Alt+T' }, { overlayMapa: 'Alt+T' }],
    [{ overlayTrasa: 'Alt+T', overlayMapa: 'Alt+N' }, { overlayMapa: 'Alt+N' }],
    [{ overlayMapa: 'Alt+3' }, { overlayMapa: 'Alt+M' }],
    [{ overlayTrasa: 'Alt+3' }, { overlayMapa: 'Alt+M' }],
    [{ rezimUprav: 'Alt+Shift+E' }, { rezimUprav: 'Alt+E' }],
    [{ rezimUprav: 'Ctrl+Shift+1' }, { rezimUprav: 'Alt+E' }],
    [{ rezimUprav: 'Ctrl+Shift+2', otevrit: 7 }, { rezimUprav: 'Ctrl+Shift+2', otevrit: 'Alt+G' }]
  ])('%j', (ulozene, ocekavane) => {
    const z = n({ zkratky: ulozene }).zkratky;
    expect(z).toMatchObject(ocekavane);
    expect(z).not.toHaveProperty('overlayTrasa');
  });
});

describe('overlay rectangle migrations', () => {
  test.each([
    ['mapa', { mapa: { sirka: 280, vyska: 160 } }, [560, 420]],
    ['mapa', { mapa: { sirka: 281, vyska: 160 } }, [281, 160]],
    ['mapa', { trasa: { sirka: 280, vyska: 160, x: 5 } }, [560, 420]],
    ['mapa', { trasa: { sirka: 400, vyska: 300 }, mapa: { vyska: 350 } }, [400, 350]],
    ['pety', { pety: { sirka: 260, vyska: 220 } }, [300, 540]],
    ['pety', { pety: { sirka: 300, vyska: 420 } }, [300, 540]],
    ['pety', { pety: { sirka: 300, vyska: 421 } }, [300, 421]],
    ['timer', { timer: { sirka: 100, vyska: 50 } }, [160, 96]],
    ['timer', { timer: { sirka: 'wide', vyska: null } }, [160, 96]],
    ['timer', { timer: { sirka: Number.NaN, vyska: 200.6 } }, [160, 201]],
    ['boj', { boj: 'broken' }, [340, 230]]
  ] as const)('%s from %j', (id, overlaye, [sirka, vyska]) => {
    const r = n({ overlaye }).overlaye[id];
    expect([r.sirka, r.vyska]).toEqual([sirka, vyska]);
  });

  test('scale and opacity are clamped, the trasa position carries over', () => {
    const o = n({ overlaye: { trasa: { x: 5, y: 6 }, timer: { meritko: 9, pruhlednost: -1, zapnuto: true } } }).overlaye;
    expect(o.mapa).toMatchObject({ x: 5, y: 6 });
    expect(o.timer).toMatchObject({ meritko: 2, pruhlednost: 0, zapnuto: true });
  });
});

describe('looks', () => {
  test('per-overlay looks keep known ids only, normalised', () => {
    const v = n({ vzhledPrepsat: { boj: { pozadi: '#ABCDEF', velikost: 99, pismo: 'comic' }, neznamy: {} } });
    expect(Object.keys(v.vzhledPrepsat)).toEqual(['boj']);
    expect(v.vzhledPrepsat.boj).toMatchObject({ pozadi: '#ABCDEF', velikost: 20, pismo: 'inter' });
  });

  test.each([
    [{ motiv: 'tmavy', pruhlednost: 0.85, pismo: 1 }, null],
    [{}, null],
    [{ motiv: 'svetly' }, { pozadi: '#e9edf3', ramStyl: 'plny', velikost: 14, velikostCisel: 13, pruhlednost: 0.85 }],
    [{ motiv: 'pruhledny', pismo: 1.5, pruhlednost: 0.5 }, { pozadi: '#060912', ramStyl: 'zadny', velikost: 20, velikostCisel: 20, pruhlednost: 0 }],
    [{ motiv: 'tmavy', pruhlednost: 0.4, pismo: 0.5 }, { pozadi: '#060912', velikost: 11, velikostCisel: 10, pruhlednost: 0.4 }]
  ] as const)('older Path of Exile 2 look %j', (stary, ocekavane) => {
    const v = n({ vzhledPoe2: stary });
    if (!ocekavane) {
      expect(v.vzhledPrepsat).toEqual({});
      return;
    }
    const { pruhlednost, ...vzhled } = ocekavane;
    for (const id of ['poe2-krok', 'poe2-obchod', 'poe2-kurzy'] as const) {
      expect(v.vzhledPrepsat[id]).toMatchObject(vzhled);
      expect(v.overlaye[id].pruhlednost).toBe(pruhlednost);
    }
    expect(v).not.toHaveProperty('vzhledPoe2');
  });

  test('the older look does not replace a look a Path of Exile 2 overlay already has', () => {
    const v = n({ vzhledPoe2: { motiv: 'svetly' }, vzhledPrepsat: { 'poe2-kurzy': { pozadi: '#111111' } } });
    expect(v.vzhledPrepsat['poe2-krok']).toBeUndefined();
    expect(v.vzhledPrepsat['poe2-kurzy']?.pozadi).toBe('#111111');
  });
});

test('a normalised record normalises to itself', () => {
  const v = n({ region: 'kr', vzhledPoe2: { motiv: 'svetly' }, zkratky: { overlayTrasa: 'Alt+T' }, overlaye: { pety: { sirka: 260, vyska: 220 } } });
  expect(n(JSON.parse(JSON.stringify(v)))).toEqual(v);
});

import { describe, expect, it } from 'vitest';
import { Poe2DataClient, POE2_NO_DATA, type Poe2CacheEntry } from './dataClient';
import { addSearch, applyToCharacters, keepsHandChoice, ownCharacter, readCharacters, readSettings, storedCharacters, variantSlug } from './nastaveni';
import { computeStep, gemLink, gemSlug, groupBuilds, groupNodes, phaseOf, progressBar, stashSearchText, stars, treeLink, type BuildDetail } from './krok';
import type { Poe2Event } from './udalosti';

function client(answers: ({ status: number; etag?: string; body?: unknown } | Error)[], cache: Record<string, Poe2CacheEntry> = {}) {
  const requests: { url: string; headers: Record<string, string> }[] = [];
  const c = new Poe2DataClient('https://poe2.example/api/app/v1', {
    nacti: async (p) => cache[p] ?? null,
    uloz: async (p, e) => void (cache[p] = e),
    fetch: async (url, o) => {
      requests.push({ url, headers: o.headers });
      const a = answers.shift()!;
      if (a instanceof Error) throw a;
      return { status: a.status, headers: { etag: a.etag }, body: async () => a.body };
    },
    ted: () => Date.parse('2026-12-19T10:00:00.000Z')
  });
  return { c, cache, requests };
}

describe('data client', () => {
  it('revalidates with the ETag; 304 refreshes the time and answers the old data', async () => {
    const t = client([{ status: 304 }], { liga: { etag: 'v1', data: { liga: 'A' }, stazeno: '2026-01-01T00:00:00.000Z' } });
    const a = await t.c.nactiLigu();
    expect(t.requests[0]).toEqual({ url: 'https://poe2.example/api/app/v1/liga', headers: { 'If-None-Match': 'v1' } });
    expect(a).toEqual({ data: { liga: 'A' }, stazeno: '2026-12-19T10:00:00.000Z', zCache: false });
    expect(t.cache.liga.stazeno).toBe('2026-12-19T10:00:00.000Z');
  });

  it('stores a new answer with its ETag and picks the build list', async () => {
    const t = client([{ status: 200, etag: 'e2', body: { buildy: [{ slug: 'a' }] } }]);
    const a = await t.c.nactiSeznam();
    expect(a.data).toEqual([{ slug: 'a' }]);
    expect(t.cache.buildy).toEqual({ etag: 'e2', data: { buildy: [{ slug: 'a' }] }, stazeno: '2026-12-19T10:00:00.000Z' });
    expect(t.requests[0].headers).toEqual({});
  });

  it('serves the cache on failure and fails with poe2_bez_dat without one', async () => {
    const entry = { etag: null, data: { x: 1 }, stazeno: 'then' };
    const t = client([{ status: 500 }], { 'kurzy?liga=': entry });
    expect(await t.c.nactiKurzy()).toEqual({ data: { x: 1 }, stazeno: 'then', zCache: true });
    expect(t.cache['kurzy?liga=']).toBe(entry);
    await expect(client([new Error('offline')]).c.nactiKampan()).rejects.toThrow(POE2_NO_DATA);
  });

  it('normalises a detail and encodes its slug', async () => {
    const t = client([{ status: 200, body: { predmety: [{ slot: 'helma', vlastnosti: 'x' }] } }]);
    const a = await t.c.nactiDetail('a b/c');
    expect(t.requests[0].url).toBe('https://poe2.example/api/app/v1/buildy/a%20b%2Fc');
    expect(a.data).toEqual({ predmety: [{ slot: 'helma', vlastnosti: [] }] });
  });
});

describe('characters', () => {
  const lvl = (postava: string, t: number, uroven = 5): Poe2Event => ({ typ: 'Level', postava, trida: 'Monk', uroven, t, cas: t });
  it('detects the own character by the voice line; two candidates keep it', () => {
    const c = readCharacters(undefined);
    applyToCharacters(c, lvl('A', 100));
    applyToCharacters(c, { typ: 'HlasLevelu', t: 10_100, cas: 1 });
    expect(c.ja).toBe('A');
    applyToCharacters(c, lvl('A', 20_000));
    applyToCharacters(c, lvl('B', 20_001));
    applyToCharacters(c, { typ: 'HlasLevelu', t: 20_002, cas: 2 });
    expect(c.ja).toBe('A');
    expect(c.levelyOdHlasu).toEqual([]);
  });

  it('new characters start with no deaths; unknown deaths change nothing; replayed deaths count once', () => {
    const c = readCharacters(undefined);
    applyToCharacters(c, { typ: 'Smrt', postava: 'Nobody', cas: 5 });
    applyToCharacters(c, lvl('A', 10));
    const tail: Poe2Event[] = [{ typ: 'Smrt', postava: 'A', cas: 20 }, { typ: 'Smrt', postava: 'A', cas: 30 }];
    tail.forEach((e) => applyToCharacters(c, e));
    expect(c.postavy.A.smrti).toBe(2);
    const restarted = readCharacters(JSON.parse(JSON.stringify(storedCharacters(c))));
    [lvl('A', 10), ...tail, { typ: 'Smrt', postava: 'A', cas: 40 } as Poe2Event].forEach((e) => applyToCharacters(restarted, e));
    expect(restarted.postavy.A).toMatchObject({ smrti: 3, uroven: 5 });
    expect(Object.keys(restarted.postavy)).toEqual(['A']);
  });

  it('own character, its variant and the hand choice', () => {
    const s = readSettings({ jaRucne: 'B', varianty: { B: 'slug-b', C: 5 }, kurzy: ['a', 'a', 3, 'b'] });
    const c = readCharacters({ postavy: { B: { postava: 'B', trida: 'X', uroven: 1, smrti: 0 } }, ja: 'A' });
    expect(ownCharacter(c, s)?.postava).toBe('B');
    expect(variantSlug(c, s)).toBe('slug-b');
    expect(s.kurzy).toEqual(['a', 'b']);
    expect(s.obchod).toEqual({ zapnuto: true, zvuk: true, upozorneni: true });
    expect(keepsHandChoice(s, null, 'A')).toBe(true);
    expect(keepsHandChoice(s, 'A', 'C')).toBe(false);
    expect(keepsHandChoice(s, 'A', 'B')).toBe(true);
    expect(addSearch(Array.from({ length: 10 }, (_, i) => `s${i}`), 'x')).toHaveLength(10);
    expect(addSearch(['a'], '  a ')).toEqual(['a']);
  });
});

describe('build guide', () => {
  const detail: BuildDetail = {
    skilly: [
      { nazev: 'Bolt', od_urovne: 10, role: 'hlavni', supporty: [{ nazev: 'Haste', od_urovne: 13 }, { nazev: 'Far', od_urovne: 14 }] },
      { nazev: 'Bolt', od_urovne: 9, role: 'hlavni' }
    ],
    faze: [{ id: '1-30', uzly: [1, 2, 3], nazvy_uzlu: ['Zeal', 'Zeal'], typy_uzlu: [0, 0, 2], tip: { cs: 'tip' } }]
  };
  it.each([[29, '1-30'], [30, '30-60'], [89, '60-90'], [90, 'endgame'], [100, 'endgame']])('level %i is phase %s', (l, f) => expect(phaseOf(l)).toBe(f));

  it('new and soon gems around the level', () => {
    const s = computeStep(detail, 11, 2);
    expect(s.noveGemy.map((g) => g.nazev)).toEqual(['Bolt']);
    expect(s.brzyGemy.map((g) => g.nazev)).toEqual(['Haste', 'Far']);
    expect(computeStep(detail, 10, null).brzyGemy.map((g) => g.nazev)).toEqual(['Haste']);
    expect(s.uzly).toEqual(['Zeal', 'Zeal', '3']);
    expect(s.tip).toEqual({ cs: 'tip' });
    expect(groupNodes(detail.faze![0])).toEqual([
      { nazev: '3', pocet: 1, druh: 'keystone' }, { nazev: 'Zeal', pocet: 2, druh: 'maly' }
    ]);
  });

  it('stash search texts stay within 50 characters', () => {
    const defs = [
      { klic: 'life', nazev: { en: '+# to maximum Life' } },
      { klic: 'res', nazev: { en: '#% to Fire Resistance' } },
      { klic: 'none', nazev: { en: '+# added' } },
      { klic: 'long', nazev: { en: 'increased Critical Damage Bonus for Attack Damage' } }
    ];
    expect(stashSearchText({ typ: 'Iron Greaves', vlastnosti: [{ klic: 'res', vaha: 1 }, { klic: 'life', vaha: 2 }, { klic: 'none', vaha: 3 }] }, defs))
      .toBe('"Iron Greaves" "to maximum Life" "Fire Resistance"');
    const long = stashSearchText({ typ: 'Ring', vlastnosti: [{ klic: 'long', vaha: 1 }] }, defs);
    expect(long).toBe('"Ring" "Critical Damage Bonus for Attack Damage"');
    expect(long.length).toBeLessThanOrEqual(50);
  });

  it('groups, stars, the level bar and links', () => {
    const g = groupBuilds([
      { slug: 'a', trida: 'Monk', ascendance: 'Invoker', obtiznost: 3 },
      { slug: 'b', trida: 'Witch', ascendance: 'Lich', obtiznost: 1 },
      { slug: 'c', trida: 'Monk', ascendance: 'Invoker', obtiznost: 1 },
      { slug: 'd', trida: 'Monk', ascendance: 'Acolyte', obtiznost: 2 }
    ], 'en');
    expect(g.map((c) => [c.trida, c.ascendance.map((a) => [a.nazev, a.varianty.map((v) => v.slug)])])).toEqual([
      ['Monk', [['Acolyte', ['d']], ['Invoker', ['c', 'a']]]], ['Witch', [['Lich', ['b']]]]
    ]);
    expect([0, 1.6, 9, NaN, 'x'].map(stars)).toEqual([1, 2, 3, 1, 1]);
    const bar = progressBar(45);
    expect(bar.segments.map((s) => s.stav)).toEqual(['hotovo', 'aktualni', 'budouci', 'budouci']);
    expect(bar.znacka).toBeCloseTo(25 + 12.5);
    expect(gemSlug("Herald of Ash's Fury!")).toBe('herald-of-ashs-fury');
    expect(gemLink('https://site', 'de', 'Bolt')).toBe('https://site/de/gemmen/bolt/');
    expect(treeLink('https://site', 'en', 'K1', true)).toBe('https://site/en/passive-tree/vlozeny/#k=K1');
  });
});

import { describe, expect, it } from 'vitest';
import {
  actProgress, bestActTimes, checkBoard, durationText, filterBoard, itemsOfArea, leagueState, listingLink, missedOnLeaving,
  newStamp, patchToAnnounce, readCampaign, readLeague, readListings, safeLink, toggleTickFor
} from './liga';
import { emptyStats } from './statistiky';

const T = Date.parse('2026-12-10T12:00:00Z');

describe('league', () => {
  const league = readLeague({ liga: { nazev: 'Dawn', start: '2026-12-10T12:00:00Z', konec: '2027-03-01T00:00:00Z' }, patch: { url: 'https://x/p1' } });
  it.each([
    [T - 1500, { stav: 'pred_startem', zbyvaS: 2, den: null }],
    [T, { stav: 'bezi', den: 1 }],
    [T + 86_400_000, { stav: 'bezi', den: 2 }],
    [Date.parse('2027-03-01T00:00:00Z'), { stav: 'skoncila', zbyvaS: null }]
  ])('state at %d', (now, expected) => expect(leagueState(league, now)).toMatchObject(expected));

  it('unknown league and texts', () => {
    expect(leagueState(readLeague({ liga: { nazev: 'X', start: 'soon' } }), T).stav).toBe('neznamo');
    expect(leagueState(null, T).stav).toBe('neznamo');
    expect(durationText(90_061)).toBe('1 d 01:01:01');
    expect(durationText(59)).toBe('00:00:59');
    expect(league.patch).toEqual({ titulek: 'https://x/p1', url: 'https://x/p1', datum: null });
    expect(patchToAnnounce(league, null)?.url).toBe('https://x/p1');
    expect(patchToAnnounce(league, 'https://x/p1')).toBeNull();
  });
});

const listing = (id: number, vytvoreno: string, over: Record<string, unknown> = {}) => ({
  id, typ: 'parta', vytvoreno, autor: 'a', liga: 'Dawn', trida: 't', asc: 'x', jazyk: 'cs', kontakt_hra: '', kontakt_discord: '',
  popis: 'p'.repeat(200), trida_nazev: 'Monk', asc_nazev: 'Invoker', asc_id: '1', datum: 'd', aktivita: ['x', 1], url: {}, ...over
});

describe('party board', () => {
  it('keeps valid listings, the first of a repeated id', () => {
    const list = readListings({ inzeraty: [listing(1, '2026-12-01T00:00:00Z'), listing(1, '2026-12-02T00:00:00Z'), listing(2, 'x'), listing(3, '2026-12-01T00:00:00Z', { typ: 'jiny' }), listing(4, '2026-12-01T00:00:00Z', { popis: 5 })] });
    expect(list.map((l) => [l.id, l.vytvoreno])).toEqual([[1, '2026-12-01T00:00:00Z']]);
    expect(list[0].aktivita).toEqual(['x']);
    expect(readListings({ inzeraty: 'no' })).toEqual([]);
  });

  it('the first check is silent, a later newer listing is announced', () => {
    const list = readListings({ inzeraty: [listing(1, '2026-12-01T00:00:00Z'), listing(2, '2026-12-02T00:00:00Z', { liga: 'HC' })] });
    const first = checkBoard(list, { liga: 'Dawn', typ: null, upozorneno: null });
    expect(first).toEqual({ oznameni: null, upozorneno: '2026-12-01T00:00:00Z' });
    const later = readListings({ inzeraty: [...list, listing(3, '2026-12-03T00:00:00Z')] });
    const second = checkBoard(later, { liga: 'Dawn', typ: null, upozorneno: first.upozorneno });
    expect(second.oznameni).toEqual({ klic: 'poe2-vyveska-3', n: 1, text: 'p'.repeat(120) });
    expect(second.upozorneno).toBe('2026-12-03T00:00:00Z');
  });

  it('filters by league and kind, newest first by confirmation stamp', () => {
    const list = readListings({ inzeraty: [listing(1, '2026-12-01T00:00:00Z', { potvrzeno: '2026-12-05T00:00:00Z' }), listing(2, '2026-12-02T00:00:00Z'), listing(3, '2026-12-03T00:00:00Z', { typ: 'guilda' })] });
    expect(filterBoard(list, { liga: null, typ: 'parta' }).map((l) => l.id)).toEqual([1, 2]);
    expect(newStamp('garbage', list)).toBe('2026-12-05T00:00:00Z');
    expect(newStamp('2027-01-01T00:00:00Z', list)).toBe('2027-01-01T00:00:00Z');
  });

  it('opens only https links', () => {
    const l = readListings({ inzeraty: [listing(1, '2026-12-01T00:00:00Z', { url: { en: 'javascript:alert(1)', cs: 'https://ok/cs' } })] })[0];
    expect(listingLink(l, 'en', 'https://site')).toBe('https://ok/cs');
    expect(listingLink({ ...l, url: {} }, 'de', 'https://site')).toBe('https://site/de/gruppensuche/');
    expect(safeLink('file:///etc/passwd')).toBeNull();
  });
});

describe('campaign', () => {
  const c = readCampaign({ akty: [
    { id: 'a1', polozky: [{ id: 'p1', druh: 'body', oblast: 'G1_2', cs: 'Body' }, { id: 'b1', druh: 'boss', oblast: 'G1_2', cs: 'Boss' }, { id: 'x', cs: 5 }] },
    { id: 'a1', polozky: [] },
    { id: 'a2', nazev: { cs: 'Akt 2', en: 'Act 2' }, polozky: [{ id: 'p1', cs: 'dup' }, { id: 't1', druh: 'trial', oblast: 'G2_1', cs: 'Zkouška', en: 'Trial' }] }
  ] });
  it('reads acts and items, dropping repeats', () => {
    expect(c.akty.map((a) => [a.id, a.nazev, a.polozky.map((p) => p.id)])).toEqual([
      ['a1', { cs: 'a1' }, ['p1', 'b1']], ['a2', { cs: 'Akt 2', en: 'Act 2' }, ['t1']]
    ]);
  });
  it('warns only about points and bonuses left behind', () => {
    expect(missedOnLeaving(c, 'G1_2', new Set()).map((p) => p.id)).toEqual(['p1']);
    expect(missedOnLeaving(c, 'G1_2', new Set(['p1']))).toEqual([]);
    expect(missedOnLeaving(c, 'G2_1', new Set())).toEqual([]);
    expect(itemsOfArea(c, null, new Set())).toEqual([]);
    const ticks = toggleTickFor({}, 'Me', 'p1');
    expect(actProgress(c, new Set(ticks.Me))).toEqual([{ id: 'a1', hotovo: 1, celkem: 2 }, { id: 'a2', hotovo: 0, celkem: 1 }]);
    expect(toggleTickFor(ticks, 'Me', 'p1')).toEqual({ Me: [] });
  });
  it('best act times exclude the act in progress', () => {
    const stats = { ...emptyStats(),
      relace: [{ od: 0, do: 100, postava: 'A', levely: 0, smrti: 0, akty: [{ akt: 1, od: 0, do: 50 }, { akt: 2, od: 50, do: 100 }], mapy: [] }],
      aktualni: { od: 200, do: 400, postava: 'B', levely: 0, smrti: 0, akty: [{ akt: 1, od: 200, do: 230 }, { akt: 2, od: 230, do: 240 }], mapy: [] },
      kde: 'akt' as const };
    expect(bestActTimes(stats)).toEqual([{ akt: 1, nejlepsiS: 30 }, { akt: 2, nejlepsiS: 50 }]);
  });
});

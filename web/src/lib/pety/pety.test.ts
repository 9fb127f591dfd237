import { describe, expect, it } from 'vitest';
import { collectionSummary, missingByFamily, nearbyText, petProgress, petProgressText, shopRecentlyOpened, shopSummary, shopText, sortShop, type PetEntry, type ShopEntry } from './pety';

const t = (k: string, p?: Record<string, string | number>) => (p ? `${k}${JSON.stringify(p)}` : k);
const pet = (over: Partial<PetEntry> = {}): PetEntry => ({ id: 1001, nazev: 'Owl', level: 2, souly: 12, prah: 25, do_max: 60, ...over });

describe('pets page texts', () => {
  it('progress of a pet at level 2 with 12/25 souls and 60 to the max', () => {
    expect(petProgressText(pet(), t)).toBe('Lv 2 · 12/25 · pety.doMax{"n":60}');
    expect(petProgress(pet())).toBe(0.48);
    expect(petProgressText(pet({ level: null, souly: 4, do_max: 0 }), t)).toBe('pety.prirustek{"n":4}');
    expect(petProgressText(pet({ level: 0, prah: null, do_max: null }), t)).toBe('pety.privolaniBez{"souly":12}');
    expect(petProgress(pet({ prah: 0 }))).toBeNull();
  });

  it('shop states and texts', () => {
    expect(shopText({ pet: pet({ level: 3 }), nakupu: null }, t)).toBe('pety.obchodMax');
    expect(shopText({ pet: pet({ level: null }), nakupu: 2 }, t)).toBe('pety.obchodNeznamy');
    expect(shopText({ pet: pet({ level: 0 }), nakupu: 3 }, t)).toBe('pety.obchodNemas{"nakupu":"pety.nakup2{\\"n\\":3}"}');
    expect(shopText({ pet: pet(), nakupu: 1 }, t)).toBe('pety.obchodMa{"lv":2,"souly":60,"nakupu":"pety.nakup1{\\"n\\":1}"}');
  });

  it('the missing-first order and the summary', () => {
    const list: ShopEntry[] = [
      { pet: pet({ id: 1, level: 5 }), nakupu: null },
      { pet: pet({ id: 2, level: 0 }), nakupu: 3 },
      { pet: pet({ id: 3, level: null }), nakupu: 9 },
      { pet: pet({ id: 4, level: 0 }), nakupu: 5 },
      { pet: pet({ id: 5, level: 1 }), nakupu: 2 },
      { pet: pet({ id: 6, level: 0 }), nakupu: 3 }
    ];
    expect(sortShop(list, 'chybi').map((e) => e.pet.id)).toEqual([4, 2, 6, 5, 3, 1]);
    expect(sortShop(list, 'hra')).toBe(list);
    expect(shopSummary(list)).toEqual({ naMax: 1, celkem: 6, nakupu: 22 });
    expect(shopRecentlyOpened(list, 0, 119_999)).toBe(true);
    expect(shopRecentlyOpened(list, 0, 120_000)).toBe(false);
    expect(shopRecentlyOpened([], 0, 1)).toBe(false);
  });

  it('summary, nearby and families', () => {
    expect(collectionSummary({ mam: 100, sbirka_celkem: 120, chybi: Array(15).fill({}) })).toEqual({ mam: 100, celkem: 120, chybi: 20, jmenZname: 15 });
    expect(collectionSummary({ mam: 5 })).toMatchObject({ celkem: null, chybi: null });
    expect(nearbyText({ pet: pet({ level: 0, souly: 2, prah: 10 }), monster: 5 }, t)).toBe('pety.chybiTi · pety.kPrivolani{"souly":2,"prah":10} · pety.monster5{"n":5}');
    const groups = missingByFamily([{ nazev: 'b', rod: 'Fera' }, { nazev: null, rod: 'Fera' }, { nazev: 'a', rod: 'Fera' }, { nazev: 'z', rod: 'Cogni' }, { nazev: 'q', rod: 'Other' }]);
    expect(groups.map((g) => [g.rod, g.peti.map((p) => p.nazev)])).toEqual([['Cogni', ['z']], ['Fera', ['a', 'b', null]], [null, ['q']]]);
  });
});

import { describe, expect, it } from 'vitest';
import { damageSkills, sortRows, teamTotals } from './radky';
import type { HracZaznamu } from './zaznamy';

const rows = [
  { nazev: 'A', poskozeni: 900, leceni: 10, stity: 0, pct_boss: 0.1 },
  { nazev: 'B', poskozeni: 500, leceni: 300, pct_boss: 0.3 },
  { nazev: 'C', poskozeni: 500, leceni: 300, stity: 50, pct_boss: null },
  { nazev: 'D', poskozeni: 100, leceni: 0, stity: 80 }
];

describe('sortRows', () => {
  it.each([
    ['poskozeni', true, ['B', 'A', 'C', 'D']],
    ['poskozeni', false, ['A', 'B', 'C', 'D']],
    ['leceni', true, ['B', 'C', 'A', 'D']],
    ['stity', false, ['D', 'C', 'A', 'B']]
  ] as const)('view %s, real boss %s', (view, boss, order) => {
    expect(sortRows(rows, boss, view).map((r) => r.nazev)).toEqual(order);
  });

  it('keeps equal rows in the order they came', () => {
    const same = [1, 2, 3, 4].map((i) => ({ nazev: String(i), poskozeni: 5, leceni: 0 }));
    expect(sortRows(same, false, 'poskozeni').map((r) => r.nazev)).toEqual(['1', '2', '3', '4']);
  });
});

const hrac = (h: Partial<HracZaznamu> & { nazev: string }): HracZaznamu => ({ ja: false, poskozeni: 0, dps: 0, ...h });

describe('teamTotals', () => {
  it('sums the players dps when every player has an active time, and finds the own row', () => {
    const t = teamTotals({
      trvani_s: 10,
      hraci: [
        hrac({ nazev: 'Ja', ja: true, poskozeni: 1000, dps: 200, aktivni_s: 5, hps: 3, stity: 40, dt: 7 }),
        hrac({ nazev: 'Ona', poskozeni: 500, dps: 50, aktivni_s: 10, pohlceno: 9 })
      ]
    });
    expect(t).toEqual({
      tymDps: 250,
      tymHps: 3,
      tymPohlceno: 9,
      tymStity: 40,
      tymDt: 7,
      mojeDps: 200,
      mojeHps: 3,
      mojePohlceno: 0,
      mojeStity: 40,
      mojeDt: 7,
      spoluhraci: ['Ona']
    });
  });

  it('falls back to damage over duration when an active time is missing, and 0 for no duration', () => {
    const hraci = [hrac({ nazev: 'X', poskozeni: 1000, dps: 999, aktivni_s: 2 }), hrac({ nazev: 'Y', poskozeni: 500, dps: 1 })];
    expect(teamTotals({ trvani_s: 10, hraci }).tymDps).toBe(150);
    expect(teamTotals({ trvani_s: 0, hraci }).tymDps).toBe(0);
    expect(teamTotals({ trvani_s: 10, hraci: [] }).tymDps).toBe(0);
  });

  it('gives null own values without an own row', () => {
    const t = teamTotals({ trvani_s: 1, hraci: [hrac({ nazev: 'X', aktivni_s: 1 })] });
    expect([t.mojeDps, t.mojeHps, t.mojeStity, t.mojeDt, t.mojePohlceno]).toEqual([null, null, null, null, null]);
  });
});

describe('damageSkills', () => {
  it('reads the short pairs when no detailed list came', () => {
    expect(damageSkills({ skilly_detail: [], skilly: [[11, 300], [12, 100]], poskozeni: 400 })).toEqual([
      { id: 11, nazev: null, ikona: null, poskozeni: 300, zasahu: 0, krit_pct: 0, podil: 0.75 },
      { id: 12, nazev: null, ikona: null, poskozeni: 100, zasahu: 0, krit_pct: 0, podil: 0.25 }
    ]);
    expect(damageSkills({ skilly_detail: [], skilly: [[11, 300]], poskozeni: 0 })[0].podil).toBe(0);
  });
});

import { describe, expect, it } from 'vitest';
import { summaryFromRecord, summaryText, type FightSummaryInput } from './souhrn';

const texts: Record<string, string> = {
  'boj.souboj': 'Souboj',
  'boj.tymDps': 'DPS týmu',
  'boj.tymHps': 'HPS týmu',
  'boj.ty': 'Ty (já)',
  'boj.figurina': 'Cvičná figurína',
  'boj.zona': 'Zóna {id}'
};
const t = (k: string, p?: Record<string, string | number>) =>
  (texts[k] ?? k).replace(/\{(\w+)\}/g, (_, n) => String(p?.[n] ?? ''));
const c = { t, jazyk: 'cs', domena: 'zv.example' };

const boss: FightSummaryInput = {
  boss: 'Tiamat',
  druh: 'boss',
  zabit: true,
  trvani_s: 125.4,
  mapa: 20,
  hraci: [
    { nazev: 'Ty', ja: true, dps: 12_000, poskozeni: 1_500_000, hps: 0, leceni: 0, pct_boss: 0.25 },
    { nazev: 'Kněžka', ja: false, dps: 4_000, poskozeni: 500_000, hps: 2_500, leceni: 300_000, pct_boss: 0.6 },
    { nazev: 'Bojovník', ja: false, dps: 20_000, poskozeni: 2_500_000, hps: 0, leceni: 0, pct_boss: null }
  ]
};

describe('summaryText', () => {
  it('writes the golden text of a killed boss', () => {
    expect(summaryText(boss, c)).toBe(
      [
        '**Tiamat** ✓ · 2:05 · Abyss (Reshanta)',
        'DPS týmu: **36,0k** · HPS týmu: **2500**',
        '1. Kněžka — 4000 DPS (60,0 %) · 2500 HPS',
        '2. Ty (já) — 12,0k DPS (25,0 %)',
        '3. Bojovník — 20,0k DPS (0 %)',
        '_ZV App · zv.example_'
      ].join('\n')
    );
  });

  it('without a boss share, sorts by damage and shares the damage; without a boss it says Souboj', () => {
    const input: FightSummaryInput = {
      ...boss,
      boss: null,
      mapa: 77,
      hraci: boss.hraci.map((h) => ({ ...h, pct_boss: null, hps: 0 }))
    };
    expect(summaryText(input, { ...c, jazyk: 'en' }, 2)).toBe(
      [
        '**Souboj** ✓ · 2:05 · Zóna 77',
        'DPS týmu: **36.0k**',
        '1. Bojovník — 20.0k DPS (55.6%)',
        '2. Ty (já) — 12.0k DPS (33.3%)',
        '_ZV App · zv.example_'
      ].join('\n')
    );
  });

  it('never marks a training dummy as killed', () => {
    const first = summaryText({ ...boss, druh: 'figurina', mapa: null }, c).split('\n')[0];
    expect(first).toBe('**Cvičná figurína** · 2:05');
  });

  it('reads a stored record with its defaults', () => {
    const s = summaryFromRecord({
      cas_ms: 1,
      boss: 'X',
      sablona: 1,
      trvani_s: 1,
      zabit: false,
      celkem: 1,
      max_hp: 1,
      hraci: [{ nazev: 'A', ja: false, poskozeni: 1, dps: 1 }]
    });
    expect(s).toEqual({
      boss: 'X',
      druh: 'boss',
      zabit: false,
      trvani_s: 1,
      mapa: null,
      hraci: [{ nazev: 'A', ja: false, dps: 1, poskozeni: 1, hps: 0, leceni: 0, pct_boss: null }]
    });
  });
});

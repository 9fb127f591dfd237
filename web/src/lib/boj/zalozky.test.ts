import { describe, expect, it } from 'vitest';
import { chooseFightTab, initialTabs, nextTabs } from './zalozky';
import type { FightSummary, PvpSummary } from './zaznamy';

const pvp = (probiha: boolean, zacatek_ms = 100): PvpSummary =>
  ({ probiha, zacatek_ms, strana: [], nepratele: [], zabiti: [], smrti: [] }) as unknown as PvpSummary;
const souboj = (probiha: boolean, rows: number, p: PvpSummary | null): FightSummary =>
  ({ probiha, radky: Array.from({ length: rows }, () => ({})), pvp: p }) as unknown as FightSummary;

describe('chooseFightTab', () => {
  it.each([
    ['no pvp block', souboj(true, 2, null), 'pve'],
    ['pvp while a PvE fight runs', souboj(true, 2, pvp(true)), 'pve'],
    ['pvp running, PvE over', souboj(false, 2, pvp(true)), 'pvp'],
    ['pvp over, no PvE rows', souboj(false, 0, pvp(false)), 'pvp'],
    ['pvp over, PvE rows', souboj(false, 3, pvp(false)), 'pve']
  ])('%s', (_, s, tab) => {
    expect(chooseFightTab(s)).toBe(tab);
  });
});

describe('tab rules over a run of statuses', () => {
  it('switches once per new episode and back to PvE when a fight starts', () => {
    let m = initialTabs();
    m = nextTabs(m, souboj(false, 0, null));
    expect(m.zalozka).toBe('pve');
    m = nextTabs(m, souboj(false, 0, pvp(true, 500)));
    expect(m.zalozka).toBe('pvp');
    // The user goes back to PvE while the same episode runs: it stays there.
    m = { ...m, zalozka: 'pve' };
    m = nextTabs(m, souboj(false, 0, pvp(true, 500)));
    expect(m.zalozka).toBe('pve');
    m = nextTabs({ ...m, zalozka: 'pvp' }, souboj(true, 1, pvp(true, 500)));
    expect(m.zalozka).toBe('pve');
  });

  it('an episode that starts during a PvE fight leaves the tab on PvE', () => {
    let m = nextTabs(initialTabs(), souboj(true, 2, null));
    m = nextTabs(m, souboj(true, 2, pvp(true, 900)));
    expect(m.zalozka).toBe('pve');
  });
});

import { describe, expect, it } from 'vitest';
import {
  bossesWithKills, coreList, coreOwner, factionOf, nextTerm, phaseState, recentNotices, respawnEstimate,
  rewardItemsText, worldHasData, type SvetSnimek
} from './svet';

const MIN = 60_000;
const empty = (): SvetSnimek => ({ eventy: [], jadra: [], oznameni: [], odmeny: [], bossove: [], legie: [] });

describe('world readings', () => {
  const now = 1_800_000_000_000;
  it.each([
    [{ id: 1001, faze: 1, do_ms: now + MIN }, 'zacinaZa'],
    [{ id: 1001, faze: 2, do_ms: now + MIN }, 'konciZa'],
    [{ id: 1001, faze: 3, do_ms: now + MIN }, 'dalsiZa'],
    [{ id: 1001, faze: 2, do_ms: now - 59 * MIN }, 'probehl'],
    [{ id: 1001, faze: 2, do_ms: now - 61 * MIN }, 'neznamo'],
    [{ id: 1001, faze: 2, do_ms: 0 }, 'neznamo'],
    [undefined, 'neznamo']
  ])('phase %j -> %s', (e, klic) => expect(phaseState(e, now).klic).toBe(klic));

  it('next term only in phase 3 and ahead', () => {
    expect(nextTerm({ id: 1001, faze: 3, do_ms: now + 1 }, now)).toBe(now + 1);
    expect(nextTerm({ id: 1001, faze: 2, do_ms: now + 1 }, now)).toBeNull();
    expect(nextTerm({ id: 1001, faze: 3, do_ms: now }, now)).toBeNull();
  });

  it('cores, owners and factions', () => {
    const s = { ...empty(), jadra: [{ id: 1003, vlastnik: 2 }, { id: 5, vlastnik: 1 }, { id: 1001, vlastnik: 1 }, { id: 2000, vlastnik: 1 }] };
    expect(coreList(s).map((j) => j.id)).toEqual([1001, 1003]);
    expect([1, 2, 0, 7].map(coreOwner)).toEqual(['light', 'dark', 'nikdo', 'nikdo']);
    expect(['LIGHT', 'Dark', 'x', null].map(factionOf)).toEqual(['light', 'dark', 'nikdo', 'nikdo']);
  });

  it('recent notices skip "jine" and keep the 60 s window', () => {
    const s = { ...empty(), oznameni: [
      { cas_ms: now + 1, typ: 'zabit' }, { cas_ms: now, typ: 'zabit' }, { cas_ms: now - 59_999, typ: 'objevil' },
      { cas_ms: now - 60_000, typ: 'zabit' }, { cas_ms: now - 10, typ: 'jine' }
    ] };
    expect(recentNotices(s, now).map((n) => n.cas_ms)).toEqual([now, now - 59_999]);
  });

  it('respawn estimate', () => {
    expect(respawnEstimate({ druh: 1, nazev: 'B', zabit_ms: [100], objevil_ms: [50], interval_ms: 1000 })).toBe(1100);
    expect(respawnEstimate({ druh: 1, nazev: 'B', zabit_ms: [100], objevil_ms: [150], interval_ms: 1000 })).toBeNull();
    expect(respawnEstimate({ druh: 1, nazev: 'B', zabit_ms: [100], interval_ms: null })).toBeNull();
    expect(respawnEstimate({ druh: 1, nazev: 'B', zabit_ms: [], interval_ms: 5 })).toBeNull();
  });

  it('reward items and the boss list', () => {
    const r = { cas_ms: 0, druh: 1, predmety: [{ id: 7, pocet: 1, nazev: 'Kámen' }, { id: 8, pocet: 1500 }] };
    expect(rewardItemsText(r, 'en')).toBe('Kámen · #8 ×1,500');
    const s = { ...empty(), bossove: [
      { druh: 1, nazev: 'A', zabit_ms: [2] }, { druh: 2, nazev: 'A', zabit_ms: [1] }, { druh: 3, nazev: 'C', zabit_ms: [] }
    ] };
    expect(bossesWithKills(s).map((b) => b.druh)).toEqual([1]);
    expect(worldHasData(empty())).toBe(false);
    expect(worldHasData(s)).toBe(true);
    expect(worldHasData(null)).toBe(false);
  });
});

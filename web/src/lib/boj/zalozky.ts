// Which tab the fight view shows, and when it switches by itself.

import type { FightSummary, Zalozka } from './zaznamy';

export function chooseFightTab(s: FightSummary | null | undefined): Zalozka {
  if (!s || !s.pvp) return 'pve';
  if ((s.pvp.probiha && !s.probiha) || (s.radky ?? []).length === 0) return 'pvp';
  return 'pve';
}

export interface TabMemory {
  zalozka: Zalozka;
  pvpZacatek: number;
  probihalo: boolean | null;
}

export function initialTabs(): TabMemory {
  return { zalozka: 'pve', pvpZacatek: 0, probihalo: null };
}

// A new PvP episode picks the tab once; a PvE fight that starts goes back to PvE.
export function nextTabs(m: TabMemory, s: FightSummary | null | undefined): TabMemory {
  if (!s) return m;
  let { zalozka, pvpZacatek } = m;
  if (s.pvp?.probiha && s.pvp.zacatek_ms !== pvpZacatek) {
    pvpZacatek = s.pvp.zacatek_ms;
    zalozka = chooseFightTab(s);
  }
  if (m.probihalo === false && s.probiha) zalozka = 'pve';
  return { zalozka, pvpZacatek, probihalo: s.probiha };
}

// The history list of the page and the PvP rows of a stored record.

import type { FiltrHistorie, RadekPvp, SkillRadek, Zaznam } from './zaznamy';

export const HISTORIE_NA_STRANCE = 400;

export function filterHistory(list: readonly Zaznam[], filter: FiltrHistorie): Zaznam[] {
  if (filter === 'pvp') return list.filter((z) => z.druh === 'pvp');
  if (filter === 'pve') return list.filter((z) => z.druh !== 'pvp');
  return [...list];
}

export function newestFirst(list: readonly Zaznam[]): Zaznam[] {
  return [...list].sort((a, b) => b.cas_ms - a.cas_ms).slice(0, HISTORIE_NA_STRANCE);
}

// A record from boj-historie goes on top; the page keeps the newest 400.
export function addRecord(list: readonly Zaznam[], z: Zaznam): Zaznam[] {
  return [z, ...list].slice(0, HISTORIE_NA_STRANCE);
}

export function recordKey(z: Pick<Zaznam, 'cas_ms'>, index: number): string {
  return `${z.cas_ms}-${index}`;
}

export type HistoryPvpRow = Omit<RadekPvp, 'skilly_detail'> & { skilly_detail: SkillRadek[] };

export function historyPvpRows(z: Zaznam): HistoryPvpRow[] {
  const zabiti = z.pvp?.zabiti ?? [];
  return (z.hraci ?? []).map((h) => ({
    nazev: h.nazev,
    ja: h.ja,
    trida: h.trida ?? null,
    server_id: h.server_id ?? null,
    poskozeni: h.poskozeni,
    dps: h.dps,
    aktivni_s: h.aktivni_s ?? z.trvani_s,
    podil: z.celkem ? h.poskozeni / z.celkem : 0,
    leceni: h.leceni ?? 0,
    hps: h.hps ?? 0,
    pohlceno: h.pohlceno ?? 0,
    stity: h.stity ?? 0,
    stity_sobe: h.stity_sobe ?? 0,
    stity_ostatnim: h.stity_ostatnim ?? 0,
    sps: h.sps ?? 0,
    dt: h.dt ?? 0,
    dt_sobe: h.dt_sobe ?? 0,
    dt_ostatnim: h.dt_ostatnim ?? 0,
    zasahu: (h.skilly ?? []).reduce((s, k) => s + (k.zasahu ?? 0), 0),
    krit_pct: 0,
    zabiti: zabiti.filter((k) => k.zabijak_nas && k.zabijak === h.nazev).length,
    smrti: zabiti.filter((k) => k.obet_nase && k.obet === h.nazev).length,
    skilly_detail: h.skilly ?? []
  }));
}

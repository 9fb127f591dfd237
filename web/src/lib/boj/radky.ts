// Row order, shares and team sums of the fight views and the history.

import type { HracZaznamu, PlayerRow, Pohled, SkillRadek, Zaznam } from './zaznamy';

type Radek = Pick<PlayerRow, 'poskozeni' | 'leceni'> & { stity?: number; pct_boss?: number | null };

function klicRazeni(view: Pohled, isBoss: boolean): (r: Radek) => number {
  if (view === 'leceni') return (r) => r.leceni ?? 0;
  if (view === 'stity') return (r) => r.stity ?? 0;
  if (isBoss) return (r) => r.pct_boss ?? 0;
  return (r) => r.poskozeni ?? 0;
}

// Stable: equal rows keep the program's order (damage, descending).
export function sortRows<T extends Radek>(rows: readonly T[], isBoss: boolean, view: Pohled): T[] {
  const k = klicRazeni(view, isBoss);
  return rows
    .map((r, i) => ({ r, i }))
    .sort((a, b) => k(b.r) - k(a.r) || a.i - b.i)
    .map((x) => x.r);
}

export function rowShare(r: PlayerRow, view: Pohled, isBoss: boolean): number {
  if (view === 'stity') return r.podil_stitu;
  if (view === 'leceni') return r.podil_leceni;
  if (isBoss) return r.pct_boss ?? 0;
  return r.podil;
}

export interface TeamTotals {
  tymDps: number;
  tymHps: number;
  tymPohlceno: number;
  tymStity: number;
  tymDt: number;
  mojeDps: number | null;
  mojeHps: number | null;
  mojePohlceno: number | null;
  mojeStity: number | null;
  mojeDt: number | null;
  spoluhraci: string[];
}

function soucet(hraci: readonly HracZaznamu[], f: (h: HracZaznamu) => number | undefined): number {
  return hraci.reduce((s, h) => s + (f(h) ?? 0), 0);
}

export function teamTotals(z: Pick<Zaznam, 'hraci' | 'trvani_s'>): TeamTotals {
  const hraci = z.hraci ?? [];
  const vsichniAktivni = hraci.length > 0 && hraci.every((h) => h.aktivni_s !== null && h.aktivni_s !== undefined);
  const tymDps = vsichniAktivni
    ? soucet(hraci, (h) => h.dps)
    : z.trvani_s
      ? soucet(hraci, (h) => h.poskozeni) / z.trvani_s
      : 0;
  const ja = hraci.find((h) => h.ja);
  return {
    tymDps,
    tymHps: soucet(hraci, (h) => h.hps),
    tymPohlceno: soucet(hraci, (h) => h.pohlceno),
    tymStity: soucet(hraci, (h) => h.stity),
    tymDt: soucet(hraci, (h) => h.dt),
    mojeDps: ja ? ja.dps ?? 0 : null,
    mojeHps: ja ? ja.hps ?? 0 : null,
    mojePohlceno: ja ? ja.pohlceno ?? 0 : null,
    mojeStity: ja ? ja.stity ?? 0 : null,
    mojeDt: ja ? ja.dt ?? 0 : null,
    spoluhraci: hraci.filter((h) => !h.ja).map((h) => h.nazev)
  };
}

// The damage skills of an expanded row: the detailed list, or the short
// [id, amount] pairs when only those came.
export function damageSkills(r: Pick<PlayerRow, 'skilly_detail' | 'skilly' | 'poskozeni'>): SkillRadek[] {
  if (r.skilly_detail && r.skilly_detail.length > 0) return r.skilly_detail;
  return (r.skilly ?? []).map(([id, amount]) => ({
    id,
    nazev: null,
    ikona: null,
    poskozeni: amount,
    zasahu: 0,
    krit_pct: 0,
    podil: r.poskozeni ? amount / r.poskozeni : 0
  }));
}

// History detail order: shields, healing, or boss share falling back to damage.
export function sortHistoryPlayers(hraci: readonly HracZaznamu[], view: Pohled): HracZaznamu[] {
  const k =
    view === 'stity'
      ? (h: HracZaznamu) => h.stity ?? 0
      : view === 'leceni'
        ? (h: HracZaznamu) => h.leceni ?? 0
        : (h: HracZaznamu) => h.pct_boss ?? h.poskozeni;
  return hraci
    .map((h, i) => ({ h, i }))
    .sort((a, b) => k(b.h) - k(a.h) || a.i - b.i)
    .map((x) => x.h);
}

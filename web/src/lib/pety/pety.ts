// Texts and orders of the pets page, from the meter's pets view.

type T = (klic: string, p?: Record<string, string | number>) => string;

export interface PetEntry {
  id: number;
  nazev?: string | null;
  ikona?: string | null;
  rod?: string | null;
  level: number | null;
  souly: number;
  prah: number | null;
  do_max: number | null;
}

export interface ShopEntry { pet: PetEntry; nakupu: number | null }
export interface NearbyEntry { pet: PetEntry; monster: number }

export interface PetsView {
  znama?: boolean;
  z_pameti?: boolean;
  mam?: number;
  sbirka_celkem?: number | null;
  na_max?: number;
  chybi?: { id: number; nazev: string; ikona?: string | null; rod?: string | null }[];
  ne_max?: PetEntry[];
  obchod?: ShopEntry[];
  obchod_cislo?: number;
  okoli?: NearbyEntry[];
  posledni?: PetEntry[];
  mapa?: number | null;
}

export function collectionSummary(v: PetsView) {
  const mam = v.mam ?? 0;
  const celkem = v.sbirka_celkem ?? null;
  return { mam, celkem, chybi: celkem === null ? null : Math.max(0, celkem - mam), jmenZname: (v.chybi ?? []).length };
}

export const petName = (p: { id: number; nazev?: string | null }, t: T) => p.nazev || t('pety.bezJmena', { id: p.id });

export function petLevelState(p: PetEntry): 'neznamy' | 'chybi' | 'ma' {
  return p.level === null ? 'neznamy' : p.level === 0 ? 'chybi' : 'ma';
}

export function petProgressText(p: PetEntry, t: T): string {
  let text: string;
  if (p.level === null) text = t('pety.prirustek', { n: p.souly });
  else if (p.level === 0) text = p.prah === null ? t('pety.privolaniBez', { souly: p.souly }) : t('pety.privolani', { souly: p.souly, prah: p.prah });
  else text = p.prah === null ? `Lv ${p.level} · ${p.souly}` : `Lv ${p.level} · ${p.souly}/${p.prah}`;
  return p.do_max !== null && p.do_max > 0 ? `${text} · ${t('pety.doMax', { n: p.do_max })}` : text;
}

export function petProgress(p: PetEntry): number | null {
  if (p.level === null || p.prah === null || p.prah <= 0) return null;
  return Math.min(1, Math.max(0, p.souly / p.prah));
}

export type ShopState = 'neznamy' | 'max' | 'nemas' | 'ma';

export function shopState(e: ShopEntry): ShopState {
  if (e.pet.level === null) return 'neznamy';
  if (e.nakupu === null) return 'max';
  return e.pet.level === 0 ? 'nemas' : 'ma';
}

const countKey = (n: number, base: string) => `${base}${n === 1 ? 1 : n >= 2 && n <= 4 ? 2 : 5}`;

export function shopText(e: ShopEntry, t: T): string {
  const s = shopState(e);
  if (s === 'neznamy') return t('pety.obchodNeznamy');
  if (s === 'max') return t('pety.obchodMax');
  const p = t(countKey(e.nakupu!, 'pety.nakup'), { n: e.nakupu! });
  return s === 'nemas' ? t('pety.obchodNemas', { nakupu: p }) : t('pety.obchodMa', { lv: e.pet.level!, souly: e.pet.do_max ?? 0, nakupu: p });
}

export function shopSummary(list: ShopEntry[]) {
  return { naMax: list.filter((e) => shopState(e) === 'max').length, celkem: list.length, nakupu: list.reduce((s, e) => s + (e.nakupu ?? 0), 0) };
}

const RANK: Record<ShopState, number> = { nemas: 0, ma: 1, neznamy: 2, max: 3 };

export function sortShop(list: ShopEntry[], order: 'hra' | 'chybi'): ShopEntry[] {
  if (order === 'hra') return list;
  return list
    .map((e, i) => ({ e, i }))
    .sort((a, b) => RANK[shopState(a.e)] - RANK[shopState(b.e)] || (b.e.nakupu ?? 0) - (a.e.nakupu ?? 0) || a.i - b.i)
    .map(({ e }) => e);
}

export const SHOP_SHOWN_MS = 120_000;

export function shopRecentlyOpened(list: ShopEntry[] | undefined, since: number, now: number): boolean {
  return !!list?.length && now - since < SHOP_SHOWN_MS;
}

export function nearbyText(e: NearbyEntry, t: T): string {
  const p = e.pet;
  const parts: string[] = [];
  if (p.level === null) {
    parts.push(t('pety.stavNeznamy'));
    if (p.souly > 0) parts.push(t('pety.plusSoulu', { n: p.souly }));
  } else if (p.level === 0) {
    parts.push(t('pety.chybiTi'));
    if (p.prah !== null) parts.push(t('pety.kPrivolani', { souly: p.souly, prah: p.prah }));
  } else parts.push(petProgressText(p, t));
  parts.push(t(countKey(e.monster, 'pety.monster'), { n: e.monster }));
  return parts.join(' · ');
}

const FAMILIES = ['Cogni', 'Fera', 'Natura', 'Varian', 'Special'];

export function missingByFamily<P extends { nazev?: string | null; rod?: string | null }>(list: P[]) {
  const groups = [...FAMILIES, null].map((rod) => ({
    rod,
    peti: list.filter((p) => (rod === null ? !FAMILIES.includes(p.rod ?? '') : p.rod === rod))
      // A pet without a name goes last, as "~" would among plain names.
      .sort((a, b) => (a.nazev == null ? 1 : 0) - (b.nazev == null ? 1 : 0) || (a.nazev ?? '').localeCompare(b.nazev ?? ''))
  }));
  return groups.filter((g) => g.peti.length);
}

export function readShopOrder(stored: string | null): 'hra' | 'chybi' {
  return stored === 'chybi' ? 'chybi' : 'hra';
}

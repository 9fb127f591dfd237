// Rules of game reading: consent, the four feature switches and what the
// status record says about the capture.

import type { Funkce, MeterStatus } from '../boj/zaznamy';

export const KLIC_SOUHLAS = 'zv-boj-souhlas';
export const KLIC_FUNKCE = 'zv-funkce-cteni';
export const KLIC_ZASTAVENO = 'zv-boj-zastaveno';
export const KLIC_MOJE_POSTAVA = 'zv-armory-moje-postava';

export const NAZVY_FUNKCI = ['dps', 'pety', 'buffy', 'vybava'] as const;
export type NazevFunkce = (typeof NAZVY_FUNKCI)[number];

export function readFeatureSwitches(text: string | null | undefined): Funkce {
  let stored: unknown = null;
  try {
    stored = text === null || text === undefined ? null : JSON.parse(text);
  } catch {
    stored = null;
  }
  const obj = stored !== null && typeof stored === 'object' && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  const f = {} as Funkce;
  for (const n of NAZVY_FUNKCI) f[n] = typeof obj[n] === 'boolean' ? (obj[n] as boolean) : true;
  return f;
}

export function anySwitchOn(f: Funkce): boolean {
  return NAZVY_FUNKCI.some((n) => f[n]);
}

export function autoStartAllowed(a: {
  souhlas: boolean;
  zapnuto: boolean;
  npcap: boolean;
  bezi: boolean;
  rucneZastaveno: boolean;
}): boolean {
  return a.souhlas && a.zapnuto && a.npcap && !a.bezi && !a.rucneZastaveno;
}

export type ConnectionState = 'vypnuto' | 'nalezeno' | 'hledam';

export function connectionState(spojeni: string | null | undefined, bezi: boolean): ConnectionState {
  if (!bezi) return 'vypnuto';
  return spojeni ? 'nalezeno' : 'hledam';
}

export type ReadingState = 'vypnuto' | 'bezSouhlasu' | 'bezi' | 'hraNebezi' | 'chybiSpravce' | 'zastaveno';

export function readingState(
  povoleno: boolean,
  funkce: Funkce,
  souhlas: boolean,
  status: Pick<MeterStatus, 'bezi' | 'spojeni' | 'npcap'> | null
): ReadingState {
  if (!povoleno || !anySwitchOn(funkce)) return 'vypnuto';
  if (!souhlas) return 'bezSouhlasu';
  if (status?.bezi) return status.spojeni ? 'bezi' : 'hraNebezi';
  if (status && !status.npcap) return 'chybiSpravce';
  return 'zastaveno';
}

export function featureOfOverlay(id: string): NazevFunkce | null {
  if (id === 'boj') return 'dps';
  if (id === 'pety' || id === 'buffy') return id;
  return null;
}

export function overlaysOfFeature(name: NazevFunkce): string[] {
  return name === 'dps' ? ['boj'] : name === 'pety' || name === 'buffy' ? [name] : [];
}

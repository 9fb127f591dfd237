// The header's search: games with the AION 2 regions first, then tools; at most ten results.
import type { Hra } from '../hry/knihovna';

export type Vysledek =
  | { typ: 'region'; hra: string; region: string }
  | { typ: 'hra'; hra: string }
  | { typ: 'modul'; hra: string; modul: string };

export const MAX_VYSLEDKU = 10;

// Accents and case do not matter: "cas" finds "Časovače".
export function zjednodus(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
}

export interface ZdrojeHledani {
  knihovna: readonly Hra[];
  regiony: readonly { id: string; nazev: string }[];
  nazevModulu: (id: string) => string;
}

export function hledej(dotaz: string, z: ZdrojeHledani): Vysledek[] {
  const q = zjednodus(dotaz.trim());
  const sedi = (text: string) => zjednodus(text).includes(q);
  const vysledky: Vysledek[] = [];
  for (const hra of z.knihovna) {
    if (hra.id === 'aion2') {
      const celaHra = sedi(hra.nazev);
      const regiony = z.regiony.filter((r) => celaHra || sedi(r.nazev)).slice(0, q === '' ? 3 : 7);
      for (const r of regiony) vysledky.push({ typ: 'region', hra: hra.id, region: r.id });
    } else if (sedi(hra.nazev)) vysledky.push({ typ: 'hra', hra: hra.id });
  }
  for (const hra of z.knihovna)
    for (const m of hra.moduly)
      if (sedi(z.nazevModulu(m.id)) || (q !== '' && sedi(hra.nazev))) vysledky.push({ typ: 'modul', hra: hra.id, modul: m.id });
  return vysledky.slice(0, MAX_VYSLEDKU);
}

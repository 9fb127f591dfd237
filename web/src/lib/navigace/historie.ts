// Navigation history and the recent games, as plain data so the rules can be tested without a page.
export type Pohled =
  | { typ: 'domu' }
  | { typ: 'knihovna'; jenMoje?: boolean }
  | { typ: 'hra'; hra: string }
  | { typ: 'modul'; hra: string; modul: string }
  | { typ: 'nastaveni'; sekce?: string };

export interface Nedavna {
  hra: string;
  modul: null;
}

export interface Historie {
  pohled: Pohled;
  zpet: Pohled[];
  vpred: Pohled[];
}

export const MAX_ZPET = 50;
export const MAX_NEDAVNE = 5;
export const START: Pohled = { typ: 'hra', hra: 'aion2' };

const stejne = (a: Pohled, b: Pohled) => JSON.stringify(a) === JSON.stringify(b);

export function jdi(h: Historie, pohled: Pohled): Historie {
  if (stejne(h.pohled, pohled)) return h;
  return { pohled, zpet: [...h.zpet, h.pohled].slice(-MAX_ZPET), vpred: [] };
}

export function krokZpet(h: Historie): Historie {
  if (!h.zpet.length) return h;
  return { pohled: h.zpet[h.zpet.length - 1], zpet: h.zpet.slice(0, -1), vpred: [h.pohled, ...h.vpred] };
}

export function krokVpred(h: Historie): Historie {
  if (!h.vpred.length) return h;
  return { pohled: h.vpred[0], zpet: [...h.zpet, h.pohled].slice(-MAX_ZPET), vpred: h.vpred.slice(1) };
}

export function hraPohledu(p: Pohled): string | null {
  return p.typ === 'hra' || p.typ === 'modul' ? p.hra : null;
}

export function pridejNedavnou(nedavne: readonly Nedavna[], hra: string): Nedavna[] {
  return [{ hra, modul: null }, ...nedavne.filter((n) => n.hra !== hra)].slice(0, MAX_NEDAVNE);
}

// Lenient: any fault in the stored text gives an empty list, which the caller fills with AION 2.
export function ctiNedavne(text: string | null): Nedavna[] {
  try {
    const pole: unknown = JSON.parse(text ?? '');
    if (!Array.isArray(pole)) return [];
    const vysledek: Nedavna[] = [];
    for (const p of pole) {
      if (typeof p !== 'object' || p === null || typeof (p as { hra?: unknown }).hra !== 'string') continue;
      const hra = (p as { hra: string }).hra;
      if (!vysledek.some((n) => n.hra === hra)) vysledek.push({ hra, modul: null });
    }
    return vysledek.slice(0, MAX_NEDAVNE);
  } catch {
    return [];
  }
}

// The Path of Exile 2 tools' settings record and the characters seen in the log.
import type { Poe2Event } from './udalosti';

export interface Poe2Settings {
  sledovat: boolean;
  cesta: string | null;
  jaRucne: string | null;
  varianty: Record<string, string>;
  kontrolaPredmetu: boolean;
  obchod: { zapnuto: boolean; zvuk: boolean; upozorneni: boolean };
  kurzy: string[];
  hledani: string[];
  vyveska: { liga: string | null; typ: string | null; upozornit: boolean; zobrazeno: string | null; upozorneno: string | null };
}

const obj = (v: unknown): Record<string, unknown> => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : {});
const bool = (v: unknown, d: boolean) => (typeof v === 'boolean' ? v : d);
const textOrNull = (v: unknown, d: string | null) => (v === undefined ? d : typeof v === 'string' ? v : v === null ? null : d);

export function uniqueTexts(v: unknown, max = 10): string[] {
  return Array.isArray(v) ? [...new Set(v.filter((x): x is string => typeof x === 'string'))].slice(0, max) : [];
}

export function readSettings(stored: unknown): Poe2Settings {
  const s = obj(stored);
  const obchod = obj(s.obchod);
  const varianty: Record<string, string> = {};
  for (const [k, v] of Object.entries(obj(s.varianty))) if (typeof v === 'string') varianty[k] = v;
  return {
    sledovat: bool(s.sledovat, false),
    cesta: textOrNull(s.cesta, null),
    jaRucne: textOrNull(s.jaRucne, null),
    varianty,
    kontrolaPredmetu: bool(s.kontrolaPredmetu, false),
    obchod: { zapnuto: bool(obchod.zapnuto, true), zvuk: bool(obchod.zvuk, true), upozorneni: bool(obchod.upozorneni, true) },
    kurzy: uniqueTexts(s.kurzy),
    hledani: uniqueTexts(s.hledani),
    vyveska: { liga: null, typ: null, upozornit: false, zobrazeno: null, upozorneno: null, ...obj(s.vyveska) } as Poe2Settings['vyveska']
  };
}

export interface Poe2Character {
  postava: string;
  trida: string;
  uroven: number;
  smrti: number;
}

export interface Poe2Characters {
  postavy: Record<string, Poe2Character>;
  ja: string | null;
  levelyOdHlasu: { postava: string; t: number }[];
  oblast: { kod: string; uroven: number; akt: number | null } | null;
  zona: string | null;
  // The last counted death: the log's tail is replayed at every follow start, and a
  // death at or before this mark has been counted already.
  vodoznak: { cas: number; otisky: string[] };
}

export const VOICE_WINDOW = 10_000;

export function readCharacters(stored: unknown): Poe2Characters {
  const s = obj(stored);
  const mark = obj(s.vodoznak);
  return {
    postavy: obj(s.postavy) as Record<string, Poe2Character>,
    ja: typeof s.ja === 'string' ? s.ja : null,
    levelyOdHlasu: [],
    oblast: null,
    zona: null,
    vodoznak: {
      cas: typeof mark.cas === 'number' && Number.isFinite(mark.cas) ? mark.cas : 0,
      otisky: Array.isArray(mark.otisky) ? mark.otisky.filter((x): x is string => typeof x === 'string') : []
    }
  };
}

export function storedCharacters(c: Poe2Characters) {
  return { postavy: c.postavy, ja: c.ja, vodoznak: c.vodoznak };
}

// True once per death: a death before the mark, or at its second and seen already, was counted.
function newDeath(c: Poe2Characters, e: Poe2Event): boolean {
  const print = JSON.stringify(e);
  if (e.cas && e.cas < c.vodoznak.cas) return false;
  if (e.cas === c.vodoznak.cas) {
    if (c.vodoznak.otisky.includes(print)) return false;
    c.vodoznak = { cas: e.cas, otisky: [...c.vodoznak.otisky, print] };
  } else if (e.cas) c.vodoznak = { cas: e.cas, otisky: [print] };
  return true;
}

// Applies one log event in place. The game's voice line follows a level-up of the
// player's own character, so the one name that levelled just before it is the player.
export function applyToCharacters(c: Poe2Characters, e: Poe2Event): void {
  switch (e.typ) {
    case 'Level':
      c.levelyOdHlasu = [...c.levelyOdHlasu, { postava: e.postava, t: e.t }].slice(-20);
      c.postavy = { ...c.postavy, [e.postava]: { postava: e.postava, trida: e.trida, uroven: e.uroven, smrti: c.postavy[e.postava]?.smrti ?? 0 } };
      break;
    case 'HlasLevelu': {
      const names = new Set(c.levelyOdHlasu.filter((l) => l.t <= e.t && l.t >= e.t - VOICE_WINDOW).map((l) => l.postava));
      if (names.size === 1) c.ja = [...names][0];
      c.levelyOdHlasu = [];
      break;
    }
    case 'Smrt': {
      const known = c.postavy[e.postava];
      if (known && newDeath(c, e)) c.postavy = { ...c.postavy, [e.postava]: { ...known, smrti: (known.smrti ?? 0) + 1 } };
      break;
    }
    case 'Oblast':
      c.oblast = { kod: e.kod, uroven: e.uroven, akt: e.akt };
      break;
    case 'Zona':
      c.zona = e.nazev;
      break;
  }
}

export function ownCharacter(c: Poe2Characters, s: Poe2Settings): Poe2Character | null {
  const name = s.jaRucne ?? c.ja;
  return name !== null && Object.prototype.hasOwnProperty.call(c.postavy, name) ? c.postavy[name] : null;
}

export function variantSlug(c: Poe2Characters, s: Poe2Settings): string | null {
  const me = ownCharacter(c, s);
  return me && Object.prototype.hasOwnProperty.call(s.varianty, me.postava) ? s.varianty[me.postava] : null;
}

// A hand-chosen character gives way when the detection moves from one character to another one.
export function keepsHandChoice(s: Poe2Settings, previousJa: string | null, ja: string | null): boolean {
  return !(s.jaRucne !== null && previousJa !== null && ja !== null && previousJa !== ja && ja !== s.jaRucne);
}

export function addSearch(list: string[], text: string): string[] {
  const t = text.trim();
  return !t || list.includes(t) || list.length >= 10 ? list : [...list, t];
}

// The map store file mapy.json, read with its defaults, with the older routes file as a fallback.
import { convertRoutes, petSlug, type Mapa } from './model';

export interface MapStore {
  mapy: Mapa[];
  aktivni: string | null;
  mamPety: string[];
  jenDoMax: boolean;
  sebrane: string[];
  skrytSebrane: boolean;
}

// Own maps keep their pictures inline: bounded so that the file stays small enough to rewrite.
export const MAX_OWN_MAPS = 20;
export const MAX_PICTURE_CHARS = 3_000_000;

const texts = (v: unknown) => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);

export function readMapStore(mapy: Record<string, unknown>, trasy: Record<string, unknown> | null, newId: () => string): MapStore {
  const fromRoutes = !Array.isArray(mapy.mapy);
  const maps = fromRoutes ? convertRoutes(trasy?.trasy, newId) : (mapy.mapy as Mapa[]);
  const active = fromRoutes ? trasy?.aktivni : mapy.aktivni;
  return {
    mapy: maps,
    aktivni: typeof active === 'string' ? active : null,
    mamPety: texts(mapy.mamPety),
    jenDoMax: typeof mapy.jenDoMax === 'boolean' ? mapy.jenDoMax : true,
    sebrane: texts(mapy.sebrane),
    skrytSebrane: typeof mapy.skrytSebrane === 'boolean' ? mapy.skrytSebrane : false
  };
}

export function canAddOwnMap(maps: Mapa[], picture: string): 'ok' | 'mapa.limitMap' | 'mapa.velkyObrazek' {
  if (maps.filter((m) => m.zdroj === 'vlastni').length >= MAX_OWN_MAPS) return 'mapa.limitMap';
  if (picture.length > MAX_PICTURE_CHARS) return 'mapa.velkyObrazek';
  return 'ok';
}

// Only an active map that exists may become active; an unknown id from an overlay is refused.
export function acceptActive(maps: Mapa[], id: unknown): string | null | undefined {
  if (id === null) return null;
  return typeof id === 'string' && maps.some((m) => m.id === id) ? id : undefined;
}

// Remembers the last text written per key, so that a save that changes nothing writes nothing.
export class ChangedOnly {
  private last = new Map<string, string>();
  changed(key: string, value: unknown): boolean {
    const text = JSON.stringify(value);
    if (this.last.get(key) === text) return false;
    this.last.set(key, text);
    return true;
  }
}

export function scaledSize(w: number, h: number, max = 1600): { w: number; h: number } {
  const k = Math.min(1, max / Math.max(w, h));
  return { w: Math.round(w * k), h: Math.round(h * k) };
}

// The names table: pet id -> name; anything else in the file is left out.
export function readPetNames(data: unknown): Map<string, string> {
  const out = new Map<string, string>();
  if (!data || typeof data !== 'object') return out;
  for (const name of Object.values(data as Record<string, unknown>)) if (typeof name === 'string' && petSlug(name)) out.set(petSlug(name), name);
  return out;
}

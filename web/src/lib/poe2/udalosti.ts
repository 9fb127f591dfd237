// The follower's events (poe2-udalost), as the program writes them.

export type Poe2Event =
  | { typ: 'Level'; postava: string; trida: string; uroven: number; t: number; cas: number }
  | { typ: 'Smrt'; postava: string; cas: number }
  | { typ: 'HlasLevelu'; t: number; cas: number }
  | { typ: 'Oblast'; kod: string; uroven: number; akt: number | null; cas: number }
  | { typ: 'Zona'; nazev: string; cas: number }
  | { typ: 'Septani'; od: string; text: string; cas: number };

const KINDS = new Set(['Level', 'Smrt', 'HlasLevelu', 'Oblast', 'Zona', 'Septani']);

export function isPoe2Event(v: unknown): v is Poe2Event {
  return !!v && typeof v === 'object' && KINDS.has((v as Poe2Event).typ) && typeof (v as Poe2Event).cas === 'number';
}

// Play sessions built from the log's events. Replaying the same log again adds
// nothing: events before the last handled second are ignored, and events at that
// second are recognised by their JSON text.
import type { Poe2Event } from './udalosti';

export interface Poe2Act { akt: number; od: number; do: number }
export interface Poe2Map { kod: string; uroven: number; od: number; do: number; smrti: number }
export interface Poe2Session {
  od: number;
  do: number;
  postava: string | null;
  levely: number;
  smrti: number;
  akty: Poe2Act[];
  mapy: Poe2Map[];
}
export interface Poe2PlayStats {
  relace: Poe2Session[];
  aktualni: Poe2Session | null;
  kde: 'akt' | 'mapa' | null;
  otisky: string[];
}

export const IDLE_S = 1_800;
export const FUTURE_S = 3_600;
export const MAX_SESSIONS = 200;

export const emptyStats = (): Poe2PlayStats => ({ relace: [], aktualni: null, kde: null, otisky: [] });

const fin = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

function readSession(v: unknown): Poe2Session | null {
  if (!v || typeof v !== 'object') return null;
  const s = v as Record<string, unknown>;
  if (!fin(s.od) || !fin(s.do) || !fin(s.levely) || !fin(s.smrti)) return null;
  if (s.postava !== null && typeof s.postava !== 'string') return null;
  const akty = Array.isArray(s.akty) ? s.akty : [];
  const mapy = Array.isArray(s.mapy) ? s.mapy : [];
  if (!akty.every((a) => a && fin(a.akt) && fin(a.od) && fin(a.do))) return null;
  if (!mapy.every((m) => m && typeof m.kod === 'string' && fin(m.uroven) && fin(m.od) && fin(m.do) && fin(m.smrti))) return null;
  return {
    od: s.od, do: s.do, postava: (s.postava as string | null) ?? null, levely: s.levely, smrti: s.smrti,
    akty: akty.map((a) => ({ akt: a.akt, od: a.od, do: a.do })),
    mapy: mapy.map((m) => ({ kod: m.kod, uroven: m.uroven, od: m.od, do: m.do, smrti: m.smrti }))
  };
}

export function readStats(stored: unknown): Poe2PlayStats {
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return emptyStats();
  const s = stored as Record<string, unknown>;
  const relace = (Array.isArray(s.relace) ? s.relace : []).map(readSession).filter((x): x is Poe2Session => !!x).slice(-MAX_SESSIONS);
  const aktualni = readSession(s.aktualni);
  return {
    relace,
    aktualni,
    kde: aktualni && (s.kde === 'akt' || s.kde === 'mapa') ? s.kde : null,
    otisky: Array.isArray(s.otisky) ? s.otisky.filter((x): x is string => typeof x === 'string') : []
  };
}

export function isMapCode(kod: string): boolean {
  const k = kod.toLowerCase();
  return !/^g\d/.test(k) && !k.endsWith('_town') && !k.includes('hideout');
}

function close(stats: Poe2PlayStats): void {
  if (!stats.aktualni) return;
  stats.relace = [...stats.relace, stats.aktualni].slice(-MAX_SESSIONS);
  stats.aktualni = null;
  stats.kde = null;
}

// Applies one event in place; gives true when the statistics changed.
export function applyEvent(stats: Poe2PlayStats, e: Poe2Event, character: string | null, nowS: number): boolean {
  if (!e.cas || e.typ === 'Septani' || e.typ === 'HlasLevelu' || e.cas - nowS > FUTURE_S) return false;
  const last = stats.aktualni?.do ?? stats.relace[stats.relace.length - 1]?.do ?? 0;
  if (e.cas < last) return false;
  const print = JSON.stringify(e);
  if (e.cas === last) {
    if (stats.otisky.includes(print)) return false;
  } else stats.otisky = [];

  if (stats.aktualni && e.cas - stats.aktualni.do > IDLE_S) close(stats);
  if (!stats.aktualni) {
    stats.aktualni = { od: e.cas, do: e.cas, postava: character, levely: 0, smrti: 0, akty: [], mapy: [] };
  }
  const s = stats.aktualni;
  s.do = e.cas;
  if (stats.kde === 'akt' && s.akty.length) s.akty[s.akty.length - 1].do = e.cas;
  if (stats.kde === 'mapa' && s.mapy.length) s.mapy[s.mapy.length - 1].do = e.cas;

  if (e.typ === 'Oblast') {
    if (e.akt !== null) {
      const lastAct = s.akty[s.akty.length - 1];
      if (lastAct && lastAct.akt === e.akt) lastAct.do = e.cas;
      else s.akty.push({ akt: e.akt, od: e.cas, do: e.cas });
      stats.kde = 'akt';
    } else if (isMapCode(e.kod)) {
      s.mapy.push({ kod: e.kod, uroven: e.uroven, od: e.cas, do: e.cas, smrti: 0 });
      stats.kde = 'mapa';
    } else stats.kde = null;
  } else if (e.typ === 'Level' && (character === null || e.postava === character)) {
    s.levely++;
    s.postava = e.postava;
  } else if (e.typ === 'Smrt' && (character === null || e.postava === character)) {
    s.smrti++;
    if (stats.kde === 'mapa' && s.mapy.length) s.mapy[s.mapy.length - 1].smrti++;
  }
  stats.otisky.push(print);
  return true;
}

export function closeIdleSession(stats: Poe2PlayStats, nowS: number): Poe2PlayStats {
  if (!stats.aktualni || nowS - stats.aktualni.do <= IDLE_S) return stats;
  const copy = { ...stats };
  close(copy);
  return copy;
}

export function sessionSummary(s: Poe2Session) {
  const delkaS = s.do - s.od;
  const akty = new Map<number, number>();
  for (const a of s.akty) akty.set(a.akt, (akty.get(a.akt) ?? 0) + (a.do - a.od));
  const levels = new Map<number, { pocet: number; soucet: number; smrti: number }>();
  for (const m of s.mapy) {
    const l = levels.get(m.uroven) ?? { pocet: 0, soucet: 0, smrti: 0 };
    l.pocet++;
    l.soucet += m.do - m.od;
    l.smrti += m.smrti;
    levels.set(m.uroven, l);
  }
  return {
    delkaS,
    levely: s.levely,
    levelyZaHodinu: delkaS > 0 ? s.levely / (delkaS / 3600) : 0,
    smrti: s.smrti,
    akty: [...akty].map(([akt, s]) => ({ akt, delkaS: s })),
    mapy: [...levels].sort((a, b) => a[0] - b[0]).map(([uroven, l]) => ({
      uroven, pocet: l.pocet, prumerS: Math.round(l.soucet / l.pocet), smrti: l.smrti
    }))
  };
}

function csvField(v: string | number | null): string {
  if (v === null) return '';
  const t = String(v);
  return /[",\n]/.test(t) ? `"${t.replace(/"/g, '""')}"` : t;
}

const isoS = (s: number) => new Date(s * 1000).toISOString();

export function statsCsv(stats: Poe2PlayStats): string {
  const lines = ['typ,od,do,postava,kod,uroven,levely,smrti'];
  const sessions = stats.aktualni ? [...stats.relace, stats.aktualni] : stats.relace;
  for (const s of sessions) {
    lines.push(['relace', isoS(s.od), isoS(s.do), s.postava, null, null, s.levely, s.smrti].map(csvField).join(','));
    for (const m of s.mapy) {
      lines.push(['mapa', isoS(m.od), isoS(m.do), s.postava, m.kod, m.uroven, null, m.smrti].map(csvField).join(','));
    }
  }
  return lines.join('\n');
}

// "1 h 05 min"
export function sessionLength(delkaS: number): string {
  const min = Math.floor(delkaS / 60);
  return `${Math.floor(min / 60)} h ${String(min % 60).padStart(2, '0')} min`;
}

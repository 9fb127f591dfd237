// Readings of the world snapshot that the meter's world tracker sends (boj-svet).

export interface AbyssEvent { id: number; faze: number; pod?: number; od_ms?: number; do_ms?: number; prijato_ms?: number }
export interface Jadro { id: number; vlastnik: number }
export interface Oznameni {
  cas_ms: number; sablona?: number; typ: string; druh?: number | null; nazev?: string | null;
  frakce?: string | null; hrac?: string | null; server?: number | null; parametry?: string[];
}
export interface PolozkaOdmeny { id: number; pocet: number; nazev?: string | null }
export interface Odmena { cas_ms: number; druh: number; nazev?: string | null; predmety: PolozkaOdmeny[] }
export interface BossPozorovani { druh: number; nazev: string; zabit_ms: number[]; objevil_ms?: number[]; interval_ms?: number | null }
export interface ZpravaLegie { legie?: string | null; uvod?: string | null; zprava: string; poprve_ms: number; naposledy_ms?: number }

export interface SvetSnimek {
  eventy: AbyssEvent[];
  jadra: Jadro[];
  jadra_ms?: number;
  oznameni: Oznameni[];
  odmeny: Odmena[];
  bossove: BossPozorovani[];
  legie: ZpravaLegie[];
  posun_serveru_ms?: number;
  zmeneno_ms?: number;
}

export type PhaseKey = 'neznamo' | 'zacinaZa' | 'konciZa' | 'dalsiZa' | 'probehl';
export type Owner = 'light' | 'dark' | 'nikdo';

export const ARTIFACT_EVENT_ID = 1001;
export const RECENT_PHASE_MS = 3_600_000;
export const NOTICE_WINDOW_MS = 60_000;

const list = <T>(v: readonly T[] | undefined | null): readonly T[] => (Array.isArray(v) ? v : []);

export function artifactEvent(svet: SvetSnimek | null): AbyssEvent | undefined {
  return list(svet?.eventy).find((e) => e.id === ARTIFACT_EVENT_ID);
}

export function phaseState(e: AbyssEvent | undefined, now: number): { klic: PhaseKey; cil_ms: number | null } {
  if (!e || !e.do_ms) return { klic: 'neznamo', cil_ms: null };
  if (e.do_ms > now) return { klic: e.faze === 1 ? 'zacinaZa' : e.faze === 2 ? 'konciZa' : 'dalsiZa', cil_ms: e.do_ms };
  if (now - e.do_ms < RECENT_PHASE_MS) return { klic: 'probehl', cil_ms: e.do_ms };
  return { klic: 'neznamo', cil_ms: null };
}

export function nextTerm(e: AbyssEvent | undefined, now: number): number | null {
  return e && e.faze === 3 && e.do_ms && e.do_ms > now ? e.do_ms : null;
}

export function coreList(svet: SvetSnimek | null): Jadro[] {
  return list(svet?.jadra).filter((j) => j.id > 1000 && j.id < 2000).sort((a, b) => a.id - b.id);
}

export function coreOwner(vlastnik: number): Owner {
  return vlastnik === 1 ? 'light' : vlastnik === 2 ? 'dark' : 'nikdo';
}

export function factionOf(text: string | null | undefined): Owner {
  const t = (text ?? '').toLowerCase();
  return t === 'light' ? 'light' : t === 'dark' ? 'dark' : 'nikdo';
}

// Notice times are on the meter's clock, which is this computer's clock like `now`:
// the server offset of the snapshot does not apply to them.
export function recentNotices(svet: SvetSnimek | null, now: number, window = NOTICE_WINDOW_MS): Oznameni[] {
  return list(svet?.oznameni).filter((n) => n.typ !== 'jine' && now - n.cas_ms >= 0 && now - n.cas_ms < window);
}

export function respawnEstimate(b: BossPozorovani): number | null {
  const k = list(b.zabit_ms)[0];
  if (b.interval_ms == null || k === undefined) return null;
  if ((list(b.objevil_ms)[0] ?? 0) > k) return null;
  return k + b.interval_ms;
}

export function rewardItemsText(r: Odmena, locale: string): string {
  const digits = new Intl.NumberFormat(locale);
  return list(r.predmety)
    .map((p) => (p.nazev ?? `#${p.id}`) + (p.pocet > 1 ? ` ×${digits.format(p.pocet)}` : ''))
    .join(' · ');
}

export function worldHasData(svet: SvetSnimek | null): boolean {
  if (!svet) return false;
  return [svet.eventy, svet.jadra, svet.oznameni, svet.odmeny, svet.bossove, svet.legie].some((l: readonly unknown[] | undefined) => list(l).length > 0);
}

// The widget's boss list: sightings with a kill, the first (newest) per name, at most 8.
export function bossesWithKills(svet: SvetSnimek | null): BossPozorovani[] {
  const seen = new Set<string>();
  const out: BossPozorovani[] = [];
  for (const b of list(svet?.bossove)) {
    if (!list(b.zabit_ms).length || seen.has(b.nazev)) continue;
    seen.add(b.nazev);
    out.push(b);
    if (out.length === 8) break;
  }
  return out;
}

export function shownNotices(svet: SvetSnimek | null, max = 5): Oznameni[] {
  return list(svet?.oznameni).filter((n) => n.typ !== 'jine').slice(0, max);
}

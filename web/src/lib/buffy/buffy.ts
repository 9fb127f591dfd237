// Buff rows of the meter's buffs view, the catalogue and the page's settings.

type T = (klic: string, p?: Record<string, string | number>) => string;

export interface BuffViewRow {
  id: number;
  klic?: string | null;
  nazev?: string | null;
  ikona?: string | null;
  skupina?: string | null;
  konec_ms: number;
  trvani_ms: number;
  vlastni?: boolean;
  odhad?: boolean;
}

export interface CatalogEntry { klic: string; nazev: string; ikona: string; skupina: string }
export interface LearnedEntry { klic: string; id: number; nazev: string | null; ikona: string | null; vlastni: boolean }

export const buffKey = (r: { id: number; klic?: string | null }) => r.klic || `b:${r.id}`;
export const isUnknownBuff = (r: BuffViewRow) => !r.nazev && !r.ikona && !r.skupina;

const GROUP_LABELS: Record<string, string> = { Jídlo: 'buffy.skJidlo', Lektvary: 'buffy.skLektvary', Svitky: 'buffy.skSvitky', Ostatní: 'buffy.skOstatni' };

export function groupLabel(skupina: string, t: T): string {
  return GROUP_LABELS[skupina] ? t(GROUP_LABELS[skupina]) : skupina;
}

export function buffName(r: { id: number; nazev?: string | null; skupina?: string | null }, t: T): string {
  if (r.nazev) return r.nazev;
  if (r.skupina) return t(`buffy.sp_${r.skupina}`);
  return t('buffy.neznamy', { id: r.id });
}

export function buffTooltip(r: BuffViewRow, t: T): string {
  return r.odhad ? `${buffName(r, t)} – ${t('buffy.odhad')}` : buffName(r, t);
}

export const remainingSeconds = (r: BuffViewRow, now: number) => Math.max(0, Math.ceil((r.konec_ms - now) / 1000));

export function remainingFraction(r: BuffViewRow, now: number): number | null {
  if (!r.trvani_ms) return null;
  return Math.min(1, Math.max(0, (r.konec_ms - now) / r.trvani_ms));
}

export function activeBuffs(rows: BuffViewRow[], hidden: string[], now: number, showUnknown: boolean) {
  const h = new Set(hidden);
  const list = rows.filter((r) => !h.has(buffKey(r)) && r.konec_ms > now && (showUnknown || !isUnknownBuff(r))).sort((a, b) => a.konec_ms - b.konec_ms);
  return { vlastni: list.filter((r) => r.vlastni), ostatni: list.filter((r) => !r.vlastni) };
}

// Local storage is written by older builds too: anything that does not parse reads as nothing.
function jsonList(text: string | null): unknown[] {
  try {
    const v: unknown = JSON.parse(text ?? '[]');
    return Array.isArray(v) ? v : [];
  } catch {
    return [];
  }
}

export function readLearned(text: string | null): LearnedEntry[] {
  return (jsonList(text) as Record<string, unknown>[])
    .filter((e) => e && typeof e === 'object' && typeof e.id === 'number')
    .map((e) => ({
      klic: typeof e.klic === 'string' && e.klic ? e.klic : `b:${e.id}`,
      id: e.id as number,
      nazev: typeof e.nazev === 'string' ? e.nazev : null,
      ikona: typeof e.ikona === 'string' ? e.ikona : null,
      vlastni: e.vlastni === true
    }));
}

// Fills missing names and icons and adds new keys; null when nothing changed.
export function mergeLearned(learned: LearnedEntry[], rows: BuffViewRow[]): LearnedEntry[] | null {
  let changed = false;
  const out = learned.map((e) => ({ ...e }));
  for (const r of rows) {
    const key = buffKey(r);
    const e = out.find((x) => x.klic === key);
    if (e) {
      if (!e.nazev && r.nazev) (e.nazev = r.nazev), (changed = true);
      if (!e.ikona && r.ikona) (e.ikona = r.ikona), (changed = true);
    } else {
      out.push({ klic: key, id: r.id, nazev: r.nazev ?? null, ikona: r.ikona ?? null, vlastni: r.vlastni === true });
      changed = true;
    }
  }
  return changed ? out : null;
}

export function catalogGroups(catalog: CatalogEntry[], learned: LearnedEntry[], showUnknown: boolean, locale = 'cs') {
  const groups: { skupina: string; polozky: (CatalogEntry & { id?: number })[] }[] = [];
  for (const e of catalog) {
    let g = groups.find((x) => x.skupina === e.skupina);
    if (!g) groups.push((g = { skupina: e.skupina, polozky: [] }));
    g.polozky.push(e);
  }
  const known = new Set(catalog.map((e) => e.klic));
  const other = learned
    .filter((e) => !known.has(e.klic) && (showUnknown || e.nazev || e.ikona))
    .sort((a, b) => (a.nazev && b.nazev ? a.nazev.localeCompare(b.nazev, locale) : a.nazev ? -1 : b.nazev ? 1 : a.id - b.id))
    .map((e) => ({ klic: e.klic, nazev: e.nazev ?? '', ikona: e.ikona ?? '', skupina: 'Ostatní', id: e.id }));
  if (other.length) groups.push({ skupina: 'Ostatní', polozky: other });
  return groups;
}

export type CountdownFormat = 's-pod' | 'ms-pod' | 's-v' | 'ms-v';
export const FORMATS: CountdownFormat[] = ['s-pod', 'ms-pod', 's-v', 'ms-v'];

export function readFormat(v: string | null): CountdownFormat {
  return (FORMATS as (string | null)[]).includes(v) ? (v as CountdownFormat) : 's-pod';
}

export const onIcon = (f: CountdownFormat) => f.endsWith('-v');

export function countdownText(s: number, f: CountdownFormat): string {
  if (f === 's-pod' || f === 's-v' || s < 60) return String(s);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

export function readHidden(text: string | null): string[] {
  return jsonList(text).map((x) => (typeof x === 'number' ? `b:${x}` : String(x)));
}

export type AlertEvent = 'start' | 'konci' | 'konec';
export const EVENTS: AlertEvent[] = ['start', 'konci', 'konec'];
export const LEADS = [5, 10, 15, 30];

export interface VoiceSettings {
  zapnuto: boolean;
  hlasitost: number;
  predstih: number;
  pravidla: Record<string, AlertEvent[]>;
  hlasRamec: string | null;
  hlasNazvy: string | null;
}

const voiceName = (v: unknown) => (typeof v === 'string' && v.trim() ? v : null);

export function readVoiceSettings(v: unknown): VoiceSettings {
  const s = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  const pravidla: Record<string, AlertEvent[]> = {};
  for (const [k, list] of Object.entries((s.pravidla && typeof s.pravidla === 'object' ? s.pravidla : {}) as Record<string, unknown>)) {
    const events = EVENTS.filter((e) => Array.isArray(list) && list.includes(e));
    if (events.length) pravidla[k] = events;
  }
  const vol = s.hlasitost;
  return {
    zapnuto: s.zapnuto === true,
    hlasitost: typeof vol === 'number' && vol >= 0 && vol <= 1 ? vol : 0.8,
    predstih: LEADS.includes(s.predstih as number) ? (s.predstih as number) : 10,
    pravidla,
    hlasRamec: voiceName(s.hlasRamec),
    hlasNazvy: voiceName(s.hlasNazvy)
  };
}

export function toggleRule(p: Record<string, AlertEvent[]>, key: string, e: AlertEvent): Record<string, AlertEvent[]> {
  const now = p[key] ?? [];
  const next = now.includes(e) ? now.filter((x) => x !== e) : EVENTS.filter((x) => x === e || now.includes(x));
  const out = { ...p };
  if (next.length) out[key] = next;
  else delete out[key];
  return out;
}

export function setGroupRules(p: Record<string, AlertEvent[]>, keys: string[], events: AlertEvent[]): Record<string, AlertEvent[]> {
  const out = { ...p };
  for (const k of keys) {
    if (events.length) out[k] = EVENTS.filter((e) => events.includes(e));
    else delete out[k];
  }
  return out;
}

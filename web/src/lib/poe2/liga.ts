// The current league and patch, the party board and the campaign checklist.
import type { Poe2PlayStats, Poe2Session } from './statistiky';

const obj = (v: unknown): Record<string, unknown> => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : {});
const nonEmpty = (v: unknown) => (typeof v === 'string' && v !== '' ? v : null);
const parses = (v: unknown): v is string => typeof v === 'string' && Number.isFinite(Date.parse(v));

export interface Poe2League {
  liga: { nazev: string; start: string | null; konec: string | null } | null;
  patch: { titulek: string; url: string; datum: string | null } | null;
}

export function readLeague(body: unknown): Poe2League {
  const b = obj(body);
  const l = obj(b.liga);
  const p = obj(b.patch);
  const nazev = nonEmpty(l.nazev);
  const url = nonEmpty(p.url);
  return {
    liga: nazev ? { nazev, start: nonEmpty(l.start), konec: nonEmpty(l.konec) } : null,
    patch: url ? { titulek: nonEmpty(p.titulek) ?? url, url, datum: nonEmpty(p.datum) } : null
  };
}

export type LeagueStav = 'neznamo' | 'pred_startem' | 'skoncila' | 'bezi';

export function leagueState(league: Poe2League | null, now: number): { stav: LeagueStav; zbyvaS: number | null; den: number | null } {
  const start = league?.liga?.start ? Date.parse(league.liga.start) : NaN;
  if (!Number.isFinite(start)) return { stav: 'neznamo', zbyvaS: null, den: null };
  if (now < start) return { stav: 'pred_startem', zbyvaS: Math.ceil((start - now) / 1000), den: null };
  const end = league!.liga!.konec ? Date.parse(league!.liga!.konec) : NaN;
  if (Number.isFinite(end) && now >= end) return { stav: 'skoncila', zbyvaS: null, den: null };
  return {
    stav: 'bezi',
    zbyvaS: Number.isFinite(end) ? Math.ceil((end - now) / 1000) : null,
    den: Math.floor((now - start) / 86_400_000) + 1
  };
}

export function durationText(s: number): string {
  const days = Math.floor(s / 86_400);
  const rest = s - days * 86_400;
  const two = (n: number) => String(n).padStart(2, '0');
  const time = `${two(Math.floor(rest / 3600))}:${two(Math.floor(rest / 60) % 60)}:${two(Math.floor(rest % 60))}`;
  return days > 0 ? `${days} d ${time}` : time;
}

// The patch to announce, once per address.
export function patchToAnnounce(league: Poe2League, seen: string | null): Poe2League['patch'] {
  return league.patch && league.patch.url !== seen ? league.patch : null;
}

export type ListingKind = 'hledam' | 'parta' | 'guilda';
const KINDS = ['hledam', 'parta', 'guilda'];
const TEXT_MEMBERS = ['autor', 'liga', 'trida', 'asc', 'jazyk', 'kontakt_hra', 'kontakt_discord', 'popis', 'trida_nazev', 'asc_nazev', 'asc_id', 'datum'] as const;

export interface Poe2Listing {
  id: number;
  typ: ListingKind;
  vytvoreno: string;
  potvrzeno: string | null;
  autor: string; liga: string; trida: string; asc: string; jazyk: string; kontakt_hra: string;
  kontakt_discord: string; popis: string; trida_nazev: string; asc_nazev: string; asc_id: string; datum: string;
  aktivita: string[];
  url: Record<string, unknown>;
}

export function readListings(body: unknown): Poe2Listing[] {
  const list = obj(body).inzeraty;
  if (!Array.isArray(list)) return [];
  const seen = new Set<number>();
  const out: Poe2Listing[] = [];
  for (const e of list) {
    if (!e || typeof e !== 'object' || Array.isArray(e)) continue;
    const r = e as Record<string, unknown>;
    if (typeof r.id !== 'number' || seen.has(r.id) || !KINDS.includes(r.typ as string) || !parses(r.vytvoreno)) continue;
    if (!TEXT_MEMBERS.every((k) => typeof r[k] === 'string') || !Array.isArray(r.aktivita) || !r.url || typeof r.url !== 'object') continue;
    seen.add(r.id);
    out.push({
      ...(r as unknown as Poe2Listing),
      aktivita: (r.aktivita as unknown[]).filter((x): x is string => typeof x === 'string'),
      potvrzeno: parses(r.potvrzeno) ? r.potvrzeno : null
    });
  }
  return out;
}

export const stamp = (l: Poe2Listing) => l.potvrzeno ?? l.vytvoreno;
const newestFirst = (a: Poe2Listing, b: Poe2Listing) => Date.parse(stamp(b)) - Date.parse(stamp(a));

export function filterBoard(list: Poe2Listing[], filter: { liga: string | null; typ: string | null }): Poe2Listing[] {
  return list.filter((l) => (!filter.liga || l.liga === filter.liga) && (!filter.typ || l.typ === filter.typ)).sort(newestFirst);
}

export function newerThan(list: Poe2Listing[], since: string | null): Poe2Listing[] {
  if (!since || !parses(since)) return [];
  const t = Date.parse(since);
  return list.filter((l) => Date.parse(stamp(l)) > t).sort(newestFirst);
}

export function newStamp(old: string | null, list: Poe2Listing[]): string | null {
  const kept = parses(old) ? old : null;
  let newest: string | null = null;
  for (const l of list) {
    const s = stamp(l);
    if (parses(s) && (newest === null || Date.parse(s) > Date.parse(newest))) newest = s;
  }
  if (newest !== null && (kept === null || Date.parse(newest) > Date.parse(kept))) return newest;
  return kept;
}

export interface BoardCheck {
  oznameni: { klic: string; n: number; text: string } | null;
  upozorneno: string | null;
}

// The first check after notifications are switched on only sets the stamp.
export function checkBoard(list: Poe2Listing[], settings: { liga: string | null; typ: string | null; upozorneno: string | null }): BoardCheck {
  const filtered = filterBoard(list, settings);
  const fresh = newerThan(filtered, settings.upozorneno);
  const upozorneno = newStamp(settings.upozorneno, filtered);
  const first = fresh[0];
  return {
    oznameni: settings.upozorneno && first ? { klic: `poe2-vyveska-${first.id}`, n: fresh.length, text: first.popis.slice(0, 120) } : null,
    upozorneno
  };
}

const BOARD_FOLDER = { cs: 'vyveska', en: 'party-finder', de: 'gruppensuche' } as const;

export function boardPage(site: string, jazyk: 'cs' | 'en' | 'de'): string {
  return `${site}/${jazyk}/${BOARD_FOLDER[jazyk]}/`;
}

// Listing and patch addresses come from other people: only https: links are opened.
export function safeLink(url: unknown): string | null {
  if (typeof url !== 'string') return null;
  try {
    return new URL(url).protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

export function listingLink(l: Poe2Listing, jazyk: 'cs' | 'en' | 'de', site: string): string {
  return safeLink(l.url[jazyk]) ?? safeLink(l.url.cs) ?? boardPage(site, jazyk);
}

export interface CampaignItem { id: string; druh: string; oblast: string | null; cs: string; en?: string; de?: string }
export interface CampaignAct { id: string; nazev: Record<string, string>; polozky: CampaignItem[] }
export interface Poe2Campaign { verze_hry: string; otisk: string | null; akty: CampaignAct[] }

export function readCampaign(body: unknown): Poe2Campaign {
  const b = obj(body);
  const acts = new Set<string>();
  const items = new Set<string>();
  const akty: CampaignAct[] = [];
  for (const a of Array.isArray(b.akty) ? b.akty : []) {
    const r = obj(a);
    if (typeof r.id !== 'string' || acts.has(r.id)) continue;
    acts.add(r.id);
    const polozky: CampaignItem[] = [];
    for (const p of Array.isArray(r.polozky) ? r.polozky : []) {
      const i = obj(p);
      if (typeof i.id !== 'string' || typeof i.cs !== 'string' || items.has(i.id)) continue;
      items.add(i.id);
      polozky.push({
        id: i.id, druh: typeof i.druh === 'string' ? i.druh : '', oblast: typeof i.oblast === 'string' ? i.oblast : null, cs: i.cs,
        ...(typeof i.en === 'string' ? { en: i.en } : {}), ...(typeof i.de === 'string' ? { de: i.de } : {})
      });
    }
    const nazev = r.nazev && typeof r.nazev === 'object' ? (r.nazev as Record<string, string>) : { cs: r.id };
    akty.push({ id: r.id, nazev, polozky });
  }
  return { verze_hry: typeof b.verze_hry === 'string' ? b.verze_hry : '', otisk: typeof b.otisk === 'string' ? b.otisk : null, akty };
}

export function readTicks(stored: unknown): Record<string, string[]> {
  const out: Record<string, string[]> = {};
  for (const [k, v] of Object.entries(obj(stored))) if (Array.isArray(v)) out[k] = v.filter((x): x is string => typeof x === 'string');
  return out;
}

export function toggleTickFor(ticks: Record<string, string[]>, character: string, id: string): Record<string, string[]> {
  const mine = ticks[character] ?? [];
  return { ...ticks, [character]: mine.includes(id) ? mine.filter((x) => x !== id) : [...mine, id] };
}

export function itemsOfArea(c: Poe2Campaign | null, kod: string | null, done: Set<string>): CampaignItem[] {
  if (!c || kod === null) return [];
  return c.akty.flatMap((a) => a.polozky).filter((p) => p.oblast === kod && !done.has(p.id));
}

export function missedOnLeaving(c: Poe2Campaign, left: string | null, done: Set<string>): CampaignItem[] {
  return itemsOfArea(c, left, done).filter((p) => p.druh === 'body' || p.druh === 'bonus');
}

export function itemText(p: CampaignItem, jazyk: 'cs' | 'en' | 'de'): string {
  return p[jazyk] ?? p.cs;
}

export function actProgress(c: Poe2Campaign, done: Set<string>) {
  return c.akty.map((a) => ({ id: a.id, hotovo: a.polozky.filter((p) => done.has(p.id)).length, celkem: a.polozky.length }));
}

function sessionsOf(stats: Poe2PlayStats): Poe2Session[] {
  return stats.aktualni ? [...stats.relace, stats.aktualni] : stats.relace;
}

export function actTimes(stats: Poe2PlayStats, character: string): Map<number, number> {
  const out = new Map<number, number>();
  for (const s of sessionsOf(stats)) {
    if (s.postava !== character) continue;
    for (const a of s.akty) out.set(a.akt, (out.get(a.akt) ?? 0) + (a.do - a.od));
  }
  return out;
}

export function bestActTimes(stats: Poe2PlayStats): { akt: number; nejlepsiS: number }[] {
  const best = new Map<number, number>();
  const names = new Set(sessionsOf(stats).map((s) => s.postava).filter((x): x is string => x !== null));
  for (const name of names) {
    const times = actTimes(stats, name);
    const open = stats.aktualni;
    if (open && open.postava === name && stats.kde === 'akt' && open.akty.length) {
      const current = open.akty[open.akty.length - 1].akt;
      if (current >= Math.max(...times.keys())) times.delete(current);
    }
    for (const [akt, t] of times) if (t > 0 && (!best.has(akt) || t < best.get(akt)!)) best.set(akt, t);
  }
  return [...best].sort((a, b) => a[0] - b[0]).map(([akt, nejlepsiS]) => ({ akt, nejlepsiS }));
}

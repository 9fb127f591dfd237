// Occurrences of the game's recurring events from the service's schedule rules.
import { zonedParts, zonedToInstant } from './cas';

export type Den = 'mon' | 'tue' | 'wed' | 'thu' | 'fri' | 'sat' | 'sun';

export interface Pravidlo {
  type?: string;
  minute?: number;
  times?: string[];
  timeZone?: string;
  timeLabels?: (string | null)[];
  durations?: (number | null)[];
  days?: string[];
}

export interface Rozvrh {
  pravidla: Record<string, Pravidlo>;
  delky?: Record<string, number>;
  nazvy?: Record<string, string>;
}

export interface EventOccurrence {
  eventId: string;
  start: number;
  konec: number;
  stitek: string | null;
}

export interface RuleOccurrence {
  start: number;
  stitek: string | null;
  delka: number | null;
}

export interface PlannedNotification {
  klic: string;
  eventId: string;
  kdy: number;
}

const MINUTE = 60_000;
const HOUR = 3_600_000;
const DAY = 86_400_000;
const WEEKDAYS: Den[] = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'];
const DEFAULT_TZ = 'Europe/Berlin';

function parseTime(text: unknown): [number, number] | null {
  if (typeof text !== 'string') return null;
  const m = /^(\d{1,2}):(\d{2})$/.exec(text.trim());
  if (!m) return null;
  const h = Number(m[1]);
  const min = Number(m[2]);
  return h < 24 && min < 60 ? [h, min] : null;
}

function finite(n: unknown): number | null {
  return typeof n === 'number' && Number.isFinite(n) ? n : null;
}

// Calendar days of a zone, walked as plain dates so that clock changes cannot skip or repeat a day.
function* zoneDays(from: number, to: number, tz: string) {
  const a = zonedParts(from, tz);
  const b = zonedParts(to, tz);
  const first = Date.UTC(a.year, a.month - 1, a.day) - DAY;
  const last = Date.UTC(b.year, b.month - 1, b.day) + DAY;
  for (let t = first; t <= last; t += DAY) {
    const d = new Date(t);
    yield { y: d.getUTCFullYear(), m: d.getUTCMonth() + 1, d: d.getUTCDate(), den: WEEKDAYS[d.getUTCDay()] };
  }
}

export function ruleOccurrences(rule: Pravidlo, from: number, to: number): RuleOccurrence[] {
  const out: RuleOccurrence[] = [];
  if (rule.type === 'hourly') {
    const minute = finite(rule.minute) ?? 0;
    for (let s = Math.floor(from / HOUR) * HOUR + minute * MINUTE - HOUR; s < to; s += HOUR) {
      if (s >= from) out.push({ start: s, stitek: null, delka: null });
    }
    return out;
  }
  const tz = typeof rule.timeZone === 'string' && rule.timeZone ? rule.timeZone : DEFAULT_TZ;
  const times = Array.isArray(rule.times) ? rule.times : [];
  const days = rule.type === 'weekly' ? new Set(Array.isArray(rule.days) ? rule.days : []) : null;
  for (const day of zoneDays(from, to, tz)) {
    if (days && !days.has(day.den)) continue;
    times.forEach((text, i) => {
      const hm = parseTime(text);
      if (!hm) return;
      const start = zonedToInstant(day.y, day.m, day.d, hm[0], hm[1], tz);
      if (start === null || start < from || start >= to) return;
      const label = rule.timeLabels?.[i];
      out.push({
        start,
        stitek: typeof label === 'string' ? label : null,
        delka: finite(rule.durations?.[i])
      });
    });
  }
  return out.sort((x, y) => x.start - y.start);
}

export function eventOccurrences(
  pravidla: Record<string, Pravidlo>,
  od: number,
  doKdy: number,
  delky: Record<string, number> = {}
): EventOccurrence[] {
  if (!Number.isFinite(od) || !Number.isFinite(doKdy)) throw new Error('od a do musí být platná data');
  const out: EventOccurrence[] = [];
  for (const [eventId, rule] of Object.entries(pravidla ?? {})) {
    if (!rule || typeof rule !== 'object') continue;
    const d = finite(delky?.[eventId]) ?? 0;
    const durations = (Array.isArray(rule.durations) ? rule.durations : []).map(finite).filter((x) => x !== null);
    const lookBack = Math.max(d, ...durations) * MINUTE;
    for (const o of ruleOccurrences(rule, od - lookBack, doKdy)) {
      const konec = o.start + (o.delka ?? d) * MINUTE;
      if (o.start >= od || konec > od) out.push({ eventId, start: o.start, konec, stitek: o.stitek });
    }
  }
  return out.sort((a, b) => a.start - b.start || (a.eventId < b.eventId ? -1 : a.eventId > b.eventId ? 1 : 0));
}

export function nextStarts(list: EventOccurrence[], now: number): EventOccurrence[] {
  const seen = new Set<string>();
  const out: EventOccurrence[] = [];
  for (const o of list) {
    if (o.start > now && !seen.has(o.eventId)) {
      seen.add(o.eventId);
      out.push(o);
    }
  }
  return out.sort((a, b) => a.start - b.start);
}

export function runningNow(list: EventOccurrence[], now: number): EventOccurrence[] {
  return list.filter((o) => o.start <= now && now < o.konec);
}

export function notificationKey(eventId: string, start: number): string {
  return `${eventId}@${new Date(start).toISOString()}`;
}

export function planNotifications(
  list: EventOccurrence[],
  predstih: Record<string, number>,
  now: number,
  lastCheck: number
): PlannedNotification[] {
  const latest = new Map<string, { o: EventOccurrence; kdy: number }>();
  for (const o of list) {
    const lead = finite(predstih?.[o.eventId]) ?? 5;
    if (lead <= 0) continue;
    const kdy = o.start - lead * MINUTE;
    if (!(lastCheck < kdy && kdy <= now)) continue;
    const prev = latest.get(o.eventId);
    if (!prev || kdy > prev.kdy) latest.set(o.eventId, { o, kdy });
  }
  return [...latest.values()]
    .filter(({ o }) => o.konec > now)
    .sort((a, b) => a.kdy - b.kdy)
    .map(({ o, kdy }) => ({ klic: notificationKey(o.eventId, o.start), eventId: o.eventId, kdy }));
}

// The overlay's list: what runs now, then what starts next, at most 20.
export function overlayOccurrences(list: EventOccurrence[], now: number, nazev: (id: string) => string) {
  return [...runningNow(list, now), ...nextStarts(list, now)].slice(0, 20).map((o) => ({
    eventId: o.eventId,
    nazev: nazev(o.eventId),
    start: o.start,
    konec: o.konec,
    stitek: o.stitek
  }));
}

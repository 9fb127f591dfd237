// The checklist's tasks and ticks. A tick is a time, so a reset needs no action:
// a task counts as done while its tick is at or after its type's last reset.
import { ruleOccurrences, type Pravidlo } from '../timery/rozvrh';

export type TypUkolu = 'denni' | 'tydenni';
export type Jazyk = 'cs' | 'en' | 'de';

export interface ChecklistTask {
  id: string;
  nazev: string | Record<Jazyk, string>;
  typ: TypUkolu;
  vlastni: boolean;
}

export interface ChecklistData {
  vlastni: ChecklistTask[];
  stav: Record<string, string>;
  skryte: string[];
}

// What the reset rules need of a region row.
export interface RegionResets {
  id: string;
  reset: { denni: string; tydenni: { den: string; cas: string }; tz: string };
}

export const MAX_NAME = 80;

const builtIn = (id: string, typ: TypUkolu, cs: string, en: string, de: string): ChecklistTask => ({
  id, typ, vlastni: false, nazev: { cs, en, de }
});

export const BUILT_IN_TASKS: readonly ChecklistTask[] = [
  builtIn('duty', 'denni', 'Duty mise', 'Duty missions', 'Duty-Missionen'),
  builtIn('nightmare', 'denni', 'Pokusy v Nightmare', 'Nightmare attempts', 'Nightmare-Versuche'),
  builtIn('shugo-klice', 'denni', 'Shugo Reward Keys', 'Shugo Reward Keys', 'Shugo Reward Keys'),
  builtIn('invaze-klic', 'denni', 'Dimensional Invasion Reward Key', 'Dimensional Invasion Reward Key', 'Dimensional Invasion Reward Key'),
  builtIn('raidy', 'tydenni', 'Raidy (týdenní limit)', 'Raids (weekly limit)', 'Raids (Wochenlimit)'),
  builtIn('ascension', 'tydenni', 'Ascension Trial', 'Ascension Trial', 'Ascension Trial'),
  builtIn('subjugation', 'tydenni', 'Subjugation tickety', 'Subjugation tickets', 'Subjugation-Tickets'),
  builtIn('exploration', 'tydenni', 'Odměny za exploration', 'Exploration rewards', 'Exploration-Belohnungen')
];

const DAY = 86_400_000;

export function resetRule(region: RegionResets, typ: TypUkolu): Pravidlo {
  const r = region.reset;
  return typ === 'denni'
    ? { type: 'daily', times: [r.denni], timeZone: r.tz }
    : { type: 'weekly', days: [r.tydenni.den], times: [r.tydenni.cas], timeZone: r.tz };
}

function notFound(region: RegionResets, typ: TypUkolu): Error {
  return new Error(`reset ${typ} regionu ${region.id} nenalezen`);
}

export function lastReset(region: RegionResets, typ: TypUkolu, now: number): number {
  const list = ruleOccurrences(resetRule(region, typ), now - 8 * DAY, now + 1).filter((o) => o.start <= now);
  if (!list.length) throw notFound(region, typ);
  return list[list.length - 1].start;
}

export function nextReset(region: RegionResets, typ: TypUkolu, now: number): number {
  const list = ruleOccurrences(resetRule(region, typ), now + 1, now + 8 * DAY);
  if (!list.length) throw notFound(region, typ);
  return list[0].start;
}

export function isDone(task: ChecklistTask, stav: Record<string, string>, region: RegionResets | null, now: number): boolean {
  if (!region) return false;
  const t = stav[task.id];
  if (typeof t !== 'string') return false;
  const ticked = Date.parse(t);
  return Number.isFinite(ticked) && ticked >= lastReset(region, task.typ, now);
}

export function taskName(task: ChecklistTask, jazyk: Jazyk): string {
  return typeof task.nazev === 'string' ? task.nazev : (task.nazev[jazyk] ?? task.nazev.en);
}

export function cleanName(name: string): string {
  return name.trim().slice(0, MAX_NAME).trim();
}

function isTask(v: unknown): v is ChecklistTask {
  const t = v as ChecklistTask;
  return typeof v === 'object' && v !== null && typeof t.id === 'string' && typeof t.nazev === 'string' &&
    (t.typ === 'denni' || t.typ === 'tydenni');
}

// The stored file, read leniently: missing keys and wrong shapes read as empty.
export function readChecklist(vlastni: unknown, stav: unknown, skryte: unknown): ChecklistData {
  const tasks = Array.isArray(vlastni)
    ? vlastni.filter(isTask).map((t) => ({ id: t.id, nazev: cleanName(t.nazev as string), typ: t.typ, vlastni: true }))
    : [];
  const ticks: Record<string, string> = {};
  if (stav && typeof stav === 'object' && !Array.isArray(stav)) {
    for (const [k, v] of Object.entries(stav)) if (typeof v === 'string') ticks[k] = v;
  }
  return {
    vlastni: tasks,
    stav: ticks,
    skryte: Array.isArray(skryte) ? skryte.filter((x): x is string => typeof x === 'string') : []
  };
}

export function toggleTick(stav: Record<string, string>, task: ChecklistTask, done: boolean, now: number): Record<string, string> {
  const next = { ...stav };
  if (done) delete next[task.id];
  else next[task.id] = new Date(now).toISOString();
  return next;
}

export function addTask(vlastni: ChecklistTask[], name: string, typ: TypUkolu, newId: () => string): ChecklistTask[] {
  const nazev = cleanName(name);
  if (!nazev) return vlastni;
  return [...vlastni, { id: newId(), nazev, typ, vlastni: true }];
}

export function renameTask(vlastni: ChecklistTask[], id: string, name: string): ChecklistTask[] {
  const nazev = cleanName(name);
  if (!nazev) return vlastni;
  return vlastni.map((t) => (t.id === id && t.vlastni ? { ...t, nazev } : t));
}

// Swaps a custom task with the next one of the same type in the direction; tasks of the other type are stepped over.
export function moveTask(vlastni: ChecklistTask[], id: string, d: -1 | 1): ChecklistTask[] {
  const i = vlastni.findIndex((t) => t.id === id);
  if (i < 0) return vlastni;
  for (let j = i + d; j >= 0 && j < vlastni.length; j += d) {
    if (vlastni[j].typ === vlastni[i].typ) {
      const next = [...vlastni];
      [next[i], next[j]] = [next[j], next[i]];
      return next;
    }
  }
  return vlastni;
}

// Deleting a task also drops its tick, so that `stav` does not keep ticks of tasks that no longer exist.
export function deleteTask(data: ChecklistData, id: string): ChecklistData {
  if (!data.vlastni.some((t) => t.id === id)) return data;
  const stav = { ...data.stav };
  delete stav[id];
  return { ...data, vlastni: data.vlastni.filter((t) => t.id !== id), stav };
}

export function toggleHidden(skryte: string[], id: string): string[] {
  return skryte.includes(id) ? skryte.filter((x) => x !== id) : [...skryte, id];
}

export function canMove(vlastni: ChecklistTask[], id: string, d: -1 | 1): boolean {
  return moveTask(vlastni, id, d) !== vlastni;
}

import { describe, expect, it } from 'vitest';
import {
  addTask, BUILT_IN_TASKS, deleteTask, isDone, lastReset, moveTask, nextReset, readChecklist, renameTask,
  toggleTick, type ChecklistTask, type RegionResets
} from './ukoly';

const seoul = (id: string, at: string): RegionResets => ({ id, reset: { denni: at, tydenni: { den: 'wed', cas: at }, tz: 'Asia/Seoul' } });
const REGIONS: RegionResets[] = [
  ...['global-eu', 'global-nae', 'global-naw', 'global-la', 'global-as'].map((id) => seoul(id, '16:00')),
  seoul('kr', '05:00'),
  { id: 'tw', reset: { denni: '05:00', tydenni: { den: 'wed', cas: '05:00' }, tz: 'Asia/Taipei' } }
];
const eu = REGIONS[0];
const iso = (s: string) => Date.parse(s);
const daily = BUILT_IN_TASKS[0];
const weekly = BUILT_IN_TASKS[4];

describe('resets', () => {
  it('a daily tick at 15:59 Seoul is open again at 16:00 Seoul (global-eu)', () => {
    const stav = { duty: '2026-12-17T06:59:00.000Z' }; // 15:59 Seoul
    expect(isDone(daily, stav, eu, iso('2026-12-17T06:59:30Z'))).toBe(true);
    expect(isDone(daily, stav, eu, iso('2026-12-17T07:00:00Z'))).toBe(false);
  });

  it('a weekly tick on Tuesday opens again on Wednesday at the reset', () => {
    const stav = { raidy: '2026-12-15T10:00:00.000Z' }; // Tuesday 19:00 Seoul
    expect(isDone(weekly, stav, eu, iso('2026-12-16T06:59:59Z'))).toBe(true);
    expect(isDone(weekly, stav, eu, iso('2026-12-16T07:00:00Z'))).toBe(false);
  });

  it.each([
    ['global-eu', '2026-12-17T07:00:00.000Z', '2026-12-23T07:00:00.000Z'],
    ['global-la', '2026-12-17T07:00:00.000Z', '2026-12-23T07:00:00.000Z'],
    ['kr', '2026-12-17T20:00:00.000Z', '2026-12-22T20:00:00.000Z'],
    ['tw', '2026-12-17T21:00:00.000Z', '2026-12-22T21:00:00.000Z']
  ])('%s: next daily and weekly reset', (id, nextDaily, nextWeekly) => {
    const region = REGIONS.find((r) => r.id === id)!;
    const now = iso('2026-12-17T06:00:00Z'); // Thursday
    expect(new Date(nextReset(region, 'denni', now)).toISOString()).toBe(nextDaily);
    expect(new Date(nextReset(region, 'tydenni', now)).toISOString()).toBe(nextWeekly);
    expect(lastReset(region, 'tydenni', now)).toBeLessThanOrEqual(now);
  });

  it('counts nothing as done without a region, and a reset exactly now is the last one', () => {
    expect(isDone(daily, { duty: '2026-12-17T07:00:00.000Z' }, null, iso('2026-12-17T08:00:00Z'))).toBe(false);
    expect(lastReset(eu, 'denni', iso('2026-12-17T07:00:00Z'))).toBe(iso('2026-12-17T07:00:00Z'));
  });

  it('fails clearly for a rule that never fires', () => {
    const broken: RegionResets = { id: 'x', reset: { denni: '25:00', tydenni: { den: 'xyz', cas: '05:00' }, tz: 'UTC' } };
    expect(() => lastReset(broken, 'denni', 0)).toThrow('reset denni regionu x nenalezen');
  });
});

describe('custom tasks', () => {
  const task = (id: string, typ: 'denni' | 'tydenni'): ChecklistTask => ({ id, nazev: id, typ, vlastni: true });
  const list = [task('d1', 'denni'), task('w1', 'tydenni'), task('d2', 'denni')];

  it('moves over tasks of the other type and not past the ends', () => {
    expect(moveTask(list, 'd1', -1)).toBe(list);
    expect(moveTask(list, 'd1', 1).map((t) => t.id)).toEqual(['d2', 'w1', 'd1']);
    expect(moveTask(list, 'w1', 1)).toBe(list);
  });

  it('adds and renames with the 80-character cut; blank names change nothing', () => {
    const long = 'x'.repeat(100);
    const added = addTask([], `  ${long}  `, 'denni', () => 'id1');
    expect(added).toEqual([{ id: 'id1', nazev: 'x'.repeat(80), typ: 'denni', vlastni: true }]);
    expect(addTask(added, '   ', 'denni', () => 'id2')).toBe(added);
    expect(renameTask(added, 'id1', ' ')).toBe(added);
    expect(renameTask(added, 'id1', ' nový ')[0].nazev).toBe('nový');
  });

  it('a deleted task takes its tick with it', () => {
    const data = { vlastni: list, stav: { d1: '2026-01-01T00:00:00.000Z', duty: 'x' }, skryte: [] };
    const after = deleteTask(data, 'd1');
    expect(after.vlastni.map((t) => t.id)).toEqual(['w1', 'd2']);
    expect(after.stav).toEqual({ duty: 'x' });
    expect(deleteTask(data, 'duty')).toBe(data);
  });

  it('ticks and unticks', () => {
    const on = toggleTick({}, daily, false, iso('2026-12-17T07:00:00Z'));
    expect(on).toEqual({ duty: '2026-12-17T07:00:00.000Z' });
    expect(toggleTick(on, daily, true, 0)).toEqual({});
  });

  it('reads the stored file leniently', () => {
    expect(readChecklist(undefined, null, 'x')).toEqual({ vlastni: [], stav: {}, skryte: [] });
    const got = readChecklist([{ id: 'a', nazev: 'A', typ: 'denni' }, { id: 'b' }, 3], { a: 't', b: 5 }, ['a', 1]);
    expect(got).toEqual({ vlastni: [{ id: 'a', nazev: 'A', typ: 'denni', vlastni: true }], stav: { a: 't' }, skryte: ['a'] });
  });
});

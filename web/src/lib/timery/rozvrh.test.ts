import { describe, expect, it } from 'vitest';
import { zoneOffset, zonedParts, zonedToInstant } from './cas';
import { eventOccurrences, nextStarts, planNotifications, ruleOccurrences, type EventOccurrence } from './rozvrh';
import { formatCountdown, formatIn } from './formaty';

const iso = (s: string) => Date.parse(s);
const MIN = 60_000;

describe('wall time in a zone', () => {
  it.each([
    // zone, wall time, expected instant (null: skipped by the spring change)
    ['Europe/Berlin', [2026, 3, 29, 2, 30], null],
    ['Europe/Berlin', [2026, 3, 29, 3, 0], '2026-03-29T01:00:00Z'],
    ['Europe/Berlin', [2026, 10, 25, 2, 30], '2026-10-25T00:30:00Z'], // repeated: the earlier one
    ['Europe/Berlin', [2026, 10, 25, 3, 0], '2026-10-25T02:00:00Z'],
    ['America/New_York', [2026, 3, 8, 2, 15], null],
    ['America/New_York', [2026, 11, 1, 1, 30], '2026-11-01T05:30:00Z'],
    ['America/Sao_Paulo', [2026, 6, 1, 12, 0], '2026-06-01T15:00:00Z'],
    ['Asia/Seoul', [2026, 12, 31, 16, 0], '2026-12-31T07:00:00Z']
  ] as const)('%s %j', (tz, [y, m, d, h, min], expected) => {
    const got = zonedToInstant(y, m, d, h, min, tz);
    expect(got).toBe(expected === null ? null : iso(expected));
  });

  it('reads parts and offsets back', () => {
    expect(zonedParts(iso('2026-10-25T00:30:00Z'), 'Europe/Berlin')).toEqual({
      year: 2026, month: 10, day: 25, hour: 2, minute: 30
    });
    expect(zoneOffset(iso('2026-07-01T12:00:00.750Z'), 'Europe/Berlin')).toBe(2 * 3_600_000);
    expect(zoneOffset(iso('2026-01-01T12:00:00Z'), 'America/New_York')).toBe(-5 * 3_600_000);
  });
});

describe('rule occurrences', () => {
  it('a daily 02:30 is absent on the spring-forward day and once, earlier, on the fall-back day', () => {
    const rule = { type: 'daily', times: ['02:30'] };
    const spring = ruleOccurrences(rule, iso('2026-03-28T12:00:00Z'), iso('2026-03-30T12:00:00Z'));
    expect(spring.map((o) => new Date(o.start).toISOString())).toEqual(['2026-03-30T00:30:00.000Z']);
    const fall = ruleOccurrences(rule, iso('2026-10-24T12:00:00Z'), iso('2026-10-25T12:00:00Z'));
    expect(fall.map((o) => new Date(o.start).toISOString())).toEqual(['2026-10-25T00:30:00.000Z']);
  });

  it('weekly rules keep their days and labels; unknown types read as daily', () => {
    const weekly = { type: 'weekly', days: ['wed', 'sat'], times: ['20:00', '21:00'], timeZone: 'Asia/Seoul', timeLabels: ['A', null] };
    const got = ruleOccurrences(weekly, iso('2026-12-14T00:00:00Z'), iso('2026-12-21T00:00:00Z'));
    expect(got.map((o) => [new Date(o.start).toISOString(), o.stitek])).toEqual([
      ['2026-12-16T11:00:00.000Z', 'A'],
      ['2026-12-16T12:00:00.000Z', null],
      ['2026-12-19T11:00:00.000Z', 'A'],
      ['2026-12-19T12:00:00.000Z', null]
    ]);
    const odd = ruleOccurrences({ type: 'monthly', times: ['12:00'] }, iso('2026-07-01T00:00:00Z'), iso('2026-07-03T00:00:00Z'));
    expect(odd).toHaveLength(2);
  });

  it('hourly rules step whole UTC hours from the window start', () => {
    const got = ruleOccurrences({ type: 'hourly', minute: 15 }, iso('2026-05-01T10:15:00Z'), iso('2026-05-01T12:15:00Z'));
    expect(got.map((o) => new Date(o.start).toISOString())).toEqual([
      '2026-05-01T10:15:00.000Z',
      '2026-05-01T11:15:00.000Z'
    ]);
  });
});

describe('event occurrences', () => {
  const od = iso('2026-05-01T10:00:00Z');
  it('finds an event running at the window start through delky, not one that ended exactly then', () => {
    const pravidla = {
      bezi: { type: 'hourly', minute: 50 },
      skoncil: { type: 'daily', times: ['11:30'], timeZone: 'UTC' }
    };
    const list = eventOccurrences(pravidla, od, od + 30 * MIN, { bezi: 30, skoncil: 30 });
    expect(list.map((o) => [o.eventId, new Date(o.start).toISOString()])).toEqual([
      ['bezi', '2026-05-01T09:50:00.000Z']
    ]);
    const ended = eventOccurrences({ x: { type: 'daily', times: ['09:30'], timeZone: 'UTC' } }, od, od + MIN, { x: 30 });
    expect(ended).toEqual([]);
  });

  it('sorts by start, ties by id, and refuses invalid bounds', () => {
    const list = eventOccurrences({ b: { type: 'hourly', minute: 0 }, a: { type: 'hourly', minute: 0 } }, od, od + 2 * 3_600_000);
    expect(list.map((o) => o.eventId)).toEqual(['a', 'b', 'a', 'b']);
    expect(() => eventOccurrences({}, NaN, od)).toThrow('od a do musí být platná data');
  });

  it('next starts: the first future occurrence of each event, by start', () => {
    const list = eventOccurrences({ a: { type: 'hourly', minute: 30 }, b: { type: 'hourly', minute: 10 } }, od, od + 3 * 3_600_000);
    expect(nextStarts(list, od + 20 * MIN).map((o) => [o.eventId, new Date(o.start).toISOString()])).toEqual([
      ['a', '2026-05-01T10:30:00.000Z'],
      ['b', '2026-05-01T11:10:00.000Z']
    ]);
  });
});

describe('notification planner', () => {
  const occ = (eventId: string, start: string, minutes = 10): EventOccurrence => ({
    eventId, start: iso(start), konec: iso(start) + minutes * MIN, stitek: null
  });
  const now = iso('2026-05-01T12:00:00Z');

  it('default lead 5, lead 0 off, one per event for the latest notify time', () => {
    const list = [occ('a', '2026-05-01T12:04:00Z'), occ('b', '2026-05-01T12:03:00Z'), occ('c', '2026-05-01T12:02:00Z', 60), occ('c', '2026-05-01T12:04:30Z', 60)];
    const got = planNotifications(list, { b: 0 }, now, now - 2 * MIN);
    expect(got).toEqual([
      { klic: 'a@2026-05-01T12:04:00.000Z', eventId: 'a', kdy: iso('2026-05-01T11:59:00Z') },
      { klic: 'c@2026-05-01T12:04:30.000Z', eventId: 'c', kdy: iso('2026-05-01T11:59:30Z') }
    ]);
  });

  it('catches up after a sleep unless the occurrence has ended', () => {
    const list = [occ('a', '2026-05-01T11:00:00Z', 90), occ('b', '2026-05-01T11:00:00Z', 30)];
    const got = planNotifications(list, {}, now, now - 3 * 3_600_000);
    expect(got.map((p) => p.eventId)).toEqual(['a']);
  });

  it('respects the check interval bounds (lastCheck < kdy <= now)', () => {
    const list = [occ('a', '2026-05-01T12:05:00Z')];
    expect(planNotifications(list, {}, now, now)).toEqual([]);
    expect(planNotifications(list, {}, now, now - 1)).toHaveLength(1);
  });
});

describe('formats', () => {
  const t = (k: string, p?: Record<string, string | number>) => `${k}:${JSON.stringify(p)}`;
  it.each([
    [0, 'timer.za:{"min":0}'],
    [-5000, 'timer.za:{"min":0}'],
    [1, 'timer.za:{"min":1}'],
    [59 * MIN, 'timer.za:{"min":59}'],
    [61 * MIN, 'timer.zaHod:{"hod":1,"min":1}']
  ])('formatIn(%d)', (ms, text) => expect(formatIn(ms, t)).toBe(text));
  it('countdown', () => expect(formatCountdown(3_723_400)).toBe('01:02:03'));
});

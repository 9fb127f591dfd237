import { describe, expect, it } from 'vitest';
import { applyEvent, closeIdleSession, emptyStats, isMapCode, readStats, sessionSummary, statsCsv, type Poe2PlayStats } from './statistiky';
import type { Poe2Event } from './udalosti';

const NOW = 2_000_000_000;
const area = (cas: number, kod: string, akt: number | null = null, uroven = 70): Poe2Event => ({ typ: 'Oblast', kod, uroven, akt, cas });
const level = (cas: number, postava = 'Me'): Poe2Event => ({ typ: 'Level', postava, trida: 'Witch', uroven: 10, t: 1, cas });
const death = (cas: number, postava = 'Me'): Poe2Event => ({ typ: 'Smrt', postava, cas });

function run(events: Poe2Event[], stats: Poe2PlayStats = emptyStats(), who: string | null = 'Me') {
  for (const e of events) applyEvent(stats, e, who, NOW);
  return stats;
}

const LOG: Poe2Event[] = [
  area(1000, 'G1_1', 1), level(1100), death(1200), area(1300, 'G1_town'), area(1400, 'MapCrypt', null, 75),
  death(1500), death(1500, 'Other'), level(1500), area(1600, 'MapCrypt', null, 75), { typ: 'Zona', nazev: 'Z', cas: 1700 }
];

describe('play sessions', () => {
  it('counts levels, deaths, acts and maps of the own character', () => {
    const s = run(LOG).aktualni!;
    expect(s).toMatchObject({ od: 1000, do: 1700, levely: 2, smrti: 2, postava: 'Me' });
    expect(s.akty).toEqual([{ akt: 1, od: 1000, do: 1300 }]);
    expect(s.mapy).toEqual([
      { kod: 'MapCrypt', uroven: 75, od: 1400, do: 1600, smrti: 1 },
      { kod: 'MapCrypt', uroven: 75, od: 1600, do: 1700, smrti: 0 }
    ]);
  });

  it('replaying the same log changes nothing', () => {
    const once = run(LOG);
    const copy = JSON.parse(JSON.stringify(once));
    run(LOG, once);
    expect(once).toEqual(copy);
  });

  it('closes a session after more than 1800 s idle', () => {
    const a = run([level(1000), level(2800)]);
    expect(a.relace).toHaveLength(0);
    const b = run([level(1000), level(2801)]);
    expect(b.relace).toHaveLength(1);
    expect(b.aktualni!.od).toBe(2801);
    expect(closeIdleSession(run([level(1000)]), 2801).aktualni).toBeNull();
    expect(closeIdleSession(run([level(1000)]), 2800).aktualni).not.toBeNull();
  });

  it('ignores whispers, future events and events without a time; counts anyone without a character', () => {
    const s = run([
      { typ: 'Septani', od: 'X', text: 'hi', cas: 1000 }, level(NOW + 3601), level(0), level(1000, 'Someone')
    ], emptyStats(), null);
    expect(s.aktualni).toMatchObject({ od: 1000, levely: 1, postava: 'Someone' });
  });

  it.each([
    ['MapCrypt', true], ['G1_town', false], ['G10_2', false], ['Dungeon_Town', false], ['MyHideoutX', false], ['g2x', false], ['Gx1', true]
  ])('map code %s', (kod, isMap) => expect(isMapCode(kod)).toBe(isMap));

  it('summary per act and area level', () => {
    const sum = sessionSummary(run(LOG).aktualni!);
    expect(sum).toMatchObject({ delkaS: 700, levely: 2, smrti: 2, akty: [{ akt: 1, delkaS: 300 }], mapy: [{ uroven: 75, pocet: 2, prumerS: 150, smrti: 1 }] });
    expect(sum.levelyZaHodinu).toBeCloseTo(2 / (700 / 3600));
  });

  it('CSV quotes commas, quotes and line breaks', () => {
    const stats = run([area(1000, 'Map"A,B', null, 70)], emptyStats(), 'Me, "the"\nbest');
    expect(statsCsv(stats)).toBe([
      'typ,od,do,postava,kod,uroven,levely,smrti',
      'relace,1970-01-01T00:16:40.000Z,1970-01-01T00:16:40.000Z,"Me, ""the""\nbest",,,0,0',
      'mapa,1970-01-01T00:16:40.000Z,1970-01-01T00:16:40.000Z,"Me, ""the""\nbest","Map""A,B",70,,0'
    ].join('\n'));
  });

  it('reads stored statistics entry by entry', () => {
    const ok = { od: 1, do: 2, postava: null, levely: 0, smrti: 0, akty: [], mapy: [] };
    expect(readStats({ relace: [ok, { od: 'x' }], aktualni: { ...ok, akty: [{ akt: 'x' }] }, kde: 'mapa', otisky: ['a', 1] })).toEqual({
      relace: [ok], aktualni: null, kde: null, otisky: ['a']
    });
    expect(readStats([1, 2])).toEqual(emptyStats());
  });
});

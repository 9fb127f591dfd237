import { describe, expect, test } from 'vitest';
import { ctiNedavne, jdi, krokVpred, krokZpet, pridejNedavnou, START, type Historie, type Pohled } from './historie';

const prazdna: Historie = { pohled: START, zpet: [], vpred: [] };

describe('navigation history', () => {
  test('the same view twice adds one entry', () => {
    const v: Pohled = { typ: 'modul', hra: 'aion2', modul: 'boj' };
    const h = jdi(jdi(prazdna, v), { ...v });
    expect(h.zpet).toEqual([START]);
  });

  test('after 60 views the back list holds the last 50', () => {
    let h = prazdna;
    for (let i = 0; i < 60; i++) h = jdi(h, { typ: 'hra', hra: `h${i}` });
    expect(h.zpet).toHaveLength(50);
    expect(h.zpet[0]).toEqual({ typ: 'hra', hra: 'h9' });
    expect(h.zpet[49]).toEqual({ typ: 'hra', hra: 'h58' });
  });

  test('back and forward move one step, a new view empties forward, empty lists do nothing', () => {
    const a: Pohled = { typ: 'domu' };
    const b: Pohled = { typ: 'nastaveni' };
    let h = jdi(jdi(prazdna, a), b);
    h = krokZpet(h);
    expect(h.pohled).toEqual(a);
    expect(h.vpred).toEqual([b]);
    h = krokVpred(h);
    expect(h.pohled).toEqual(b);
    h = jdi(krokZpet(h), { typ: 'knihovna' });
    expect(h.vpred).toEqual([]);
    expect(krokVpred(h)).toBe(h);
    expect(krokZpet(prazdna)).toBe(prazdna);
  });
});

describe('recent games', () => {
  test('newest first, one per game, at most five', () => {
    let n = ctiNedavne(null);
    for (const hra of ['aion2', 'poe2', 'wowf', 'gw3', 'co', 'dune', 'poe2']) n = pridejNedavnou(n, hra);
    expect(n.map((x) => x.hra)).toEqual(['poe2', 'dune', 'co', 'gw3', 'wowf']);
    expect(n.every((x) => x.modul === null)).toBe(true);
  });

  test.each([
    ['[{"hra":"poe2","modul":"poe2-kurzy"},{"hra":"aion2"},{"hra":"poe2"},{"x":1},{"hra":3},"aion2",null]', ['poe2', 'aion2']],
    ['[{"hra":"a"},{"hra":"b"},{"hra":"c"},{"hra":"d"},{"hra":"e"},{"hra":"f"}]', ['a', 'b', 'c', 'd', 'e']],
    ['{"hra":"aion2"}', []],
    ['not json', []],
    ['', []],
    [null, []]
  ])('reading %s', (text, hry) => {
    const n = ctiNedavne(text);
    expect(n.map((x) => x.hra)).toEqual(hry);
    expect(n.every((x) => x.modul === null)).toBe(true);
  });
});

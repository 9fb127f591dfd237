import { describe, expect, test } from 'vitest';
import { zachovejShodne } from './shodne';

type Znacka = { id: string; x: number; y: number; nazev: string; sebrano?: boolean };
type Stav = {
  jazyk: string;
  rozlozeni: Record<string, { x: number; y: number }>;
  mapa: { nazev: string; obrazek: string; znacky: Znacka[]; ja: { x: number; y: number; stara: boolean } | null } | null;
};

// Every call builds the state anew, as a JSON message brings it.
const stav = (zmena: (s: Stav) => void = () => {}): Stav => {
  const s: Stav = {
    jazyk: 'en',
    rozlozeni: { mapa: { x: 40, y: 40 } },
    mapa: {
      nazev: 'Velká',
      obrazek: `data:image/jpeg;base64,${'A'.repeat(1000)}`,
      znacky: Array.from({ length: 5 }, (_, i) => ({ id: `z${i}`, x: i / 10, y: 0.5, nazev: `Ruda ${i}` })),
      ja: { x: 0.1, y: 0.2, stara: false }
    }
  };
  zmena(s);
  return s;
};

describe('zachovejShodne', () => {
  test('an equal state gives the previous one back', () => {
    const a = stav();
    expect(zachovejShodne(a, stav())).toBe(a);
    expect(zachovejShodne(null, null)).toBe(null);
    expect(zachovejShodne(Number.NaN, Number.NaN)).toBeNaN();
  });

  test('when only the own position moved, the markers, the picture and the other members stay the same objects', () => {
    const a = stav();
    const b = zachovejShodne(a, stav((s) => (s.mapa!.ja = { x: 0.3, y: 0.2, stara: false })));
    expect(b).not.toBe(a);
    expect(b.mapa).not.toBe(a.mapa);
    expect(b.mapa!.ja).toEqual({ x: 0.3, y: 0.2, stara: false });
    expect(b.mapa!.znacky).toBe(a.mapa!.znacky);
    expect(b.mapa!.obrazek).toBe(a.mapa!.obrazek);
    expect(b.rozlozeni).toBe(a.rozlozeni);
  });

  test('markers are paired by id: a changed, added or removed one leaves the others as they were', () => {
    const a = stav();
    const stare = a.mapa!.znacky;
    const pripady: { nazev: string; zmena: (z: Znacka[]) => Znacka[]; nove: string[] }[] = [
      { nazev: 'one ticked', zmena: (z) => z.map((x) => (x.id === 'z2' ? { ...x, sebrano: true } : x)), nove: ['z2'] },
      { nazev: 'one moved', zmena: (z) => z.map((x) => (x.id === 'z4' ? { ...x, x: 0.9 } : x)), nove: ['z4'] },
      { nazev: 'one added in front', zmena: (z) => [{ id: 'n', x: 0, y: 0, nazev: 'Nová' }, ...z], nove: ['n'] },
      { nazev: 'one removed', zmena: (z) => z.filter((x) => x.id !== 'z0'), nove: [] },
      { nazev: 'reversed', zmena: (z) => [...z].reverse(), nove: [] }
    ];
    for (const p of pripady) {
      const novy = stav((s) => (s.mapa!.znacky = p.zmena(s.mapa!.znacky)));
      const b = zachovejShodne(a, novy);
      expect(b, p.nazev).toEqual(novy);
      expect(b.mapa!.znacky, p.nazev).not.toBe(stare);
      for (const z of b.mapa!.znacky) {
        const puvodni = stare.find((x) => x.id === z.id);
        if (p.nove.includes(z.id)) expect(z, `${p.nazev}: ${z.id}`).not.toBe(puvodni);
        else expect(z, `${p.nazev}: ${z.id}`).toBe(puvodni);
      }
    }
  });

  test('the result equals the new state whatever changed in kind or shape', () => {
    const pripady: [unknown, unknown][] = [
      [stav(), stav((s) => (s.mapa = null))],
      [stav((s) => (s.mapa = null)), stav()],
      [null, stav()],
      [{ a: 1, b: 2 }, { a: 1 }],
      [{ a: 1 }, { a: 1, b: 2 }],
      [{ a: 1, b: 2 }, { a: 1, c: 2 }],
      [{ a: [1, 2] }, { a: { 0: 1, 1: 2 } }],
      [{ a: { 0: 1, 1: 2 } }, { a: [1, 2] }],
      [[1, 2, 3], [1, 2]],
      [[{ id: 'a', v: 1 }, { id: 'a', v: 2 }], [{ id: 'a', v: 2 }]],
      [[{ id: 'a' }, 5], [5, { id: 'a' }]],
      [{ a: 0 }, { a: -0 }],
      [{ a: '1' }, { a: 1 }],
      [{ a: null }, { a: {} }]
    ];
    // Zero and minus zero are told apart here too.
    for (const [a, b] of pripady) expect(zachovejShodne(a, b), JSON.stringify([a, b])).toStrictEqual(b);
  });
});

import { describe, expect, test } from 'vitest';
import { normalizujRect } from './rozlozeni';
import { normalizujVzhled, VYCHOZI_VZHLED } from './vzhled';

describe('overlay look', () => {
  test.each([
    [{ pozadi: '#AbCdEf' }, { pozadi: '#AbCdEf' }],
    [{ pozadi: '#abc' }, { pozadi: '#060912' }],
    [{ pozadi: 'red', ramBarva: '#12345g', barvaJa: '#00ff00' }, { pozadi: '#060912', ramBarva: null, barvaJa: '#00ff00' }],
    [{ velikost: 99, velikostCisel: 3, zaobleni: 7.6 }, { velikost: 20, velikostCisel: 10, zaobleni: 8 }],
    [{ pruhSila: 0.333, pruhVyska: Number.NaN }, { pruhSila: 0.33, pruhVyska: 22 }],
    [{ pruhSila: 0.01 }, { pruhSila: 0.05 }],
    [{ tloustka: 450, pismo: 'marcellus', vzor: 'vlny' }, { tloustka: 400, pismo: 'marcellus', vzor: 'zadny' }],
    [{ tema: '', pruhHpBoss: 'ano' }, { tema: null, pruhHpBoss: true }],
    [{ tema: 'neon', pruhHpBoss: false }, { tema: 'neon', pruhHpBoss: false }]
  ])('%j', (ulozeny, ocekavany) => {
    expect(normalizujVzhled(ulozeny)).toEqual({ ...VYCHOZI_VZHLED, ...ocekavany });
  });

  test('anything but an object is the default look', () => {
    for (const v of [null, 'x', 3, []]) expect(normalizujVzhled(v)).toEqual(VYCHOZI_VZHLED);
  });
});

describe('overlay rectangle', () => {
  test.each([
    [{ sirka: 100.4, vyska: 95 }, { sirka: 160, vyska: 96 }],
    [{ sirka: 300.5, vyska: 200.4 }, { sirka: 301, vyska: 200 }],
    [{ meritko: 0.1, pruhlednost: 1.5 }, { meritko: 0.5, pruhlednost: 1 }],
    [{ x: 'vlevo', zapnuto: 'ano' }, { x: 40, zapnuto: false }]
  ])('%j', (ulozeny, ocekavany) => {
    expect(normalizujRect('timer', ulozeny)).toMatchObject(ocekavany);
  });
});

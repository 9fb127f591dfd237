import { describe, expect, test } from 'vitest';
import { jmenoPozdravu, POCET_MUZSKYCH, POCET_ZENSKYCH, VOKATIVY } from './osloveni';

describe('greeting name', () => {
  test.each([
    ['Adam', 'cs', 'Adame'],
    ['Alena', 'cs', 'Aleno'],
    ['Jan Novák', 'cs', 'Jane'],
    ['Jan Novák', 'en', 'Jan Novák'],
    ['  jan  novák ', 'cs', 'Jane'],
    ['Jan Karel Novák', 'cs', 'Jan Karel Novák'],
    ['Jiří', 'cs', 'Jiří'],
    ['Marie Svobodová', 'cs', 'Marie'],
    ['Xaver', 'cs', 'Xaver'],
    ['DarkLord99', 'cs', 'DarkLord99'],
    ['uživatel #123', 'cs', null],
    ['Uživatel #9', 'en', null],
    ['uživatel #', 'cs', 'uživatel #'],
    ['   ', 'cs', null],
    [null, 'cs', null]
  ] as const)('%j in %s gives %j', (jmeno, jazyk, vysledek) => {
    expect(jmenoPozdravu(jmeno, jazyk)).toBe(vysledek);
  });

  test('the table holds 57 male and 46 female names; eight keep their form', () => {
    expect([POCET_MUZSKYCH, POCET_ZENSKYCH]).toEqual([57, 46]);
    expect(Object.entries(VOKATIVY).filter(([k, v]) => k === v).map(([k]) => k).sort()).toEqual(
      ['Dagmar', 'Jiří', 'Julie', 'Lucie', 'Marie', 'Natálie', 'Sofie', 'Viktorie'].sort()
    );
  });
});

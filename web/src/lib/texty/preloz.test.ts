import { afterEach, describe, expect, test } from 'vitest';
import { currentLanguage, doplnParametry, preloz, prelozKlic, prelozV, setLanguage } from './preloz';

const tabulky = {
  cs: { 'a.b': 'česky {x}' },
  en: { 'a.b': 'english {x}', 'a.jenEn': 'only english' },
  de: {}
};

afterEach(() => setLanguage('en'));

describe('preloz', () => {
  test.each([
    ['cs', 'a.b', undefined, 'česky {x}'],
    ['cs', 'a.b', { x: 1 }, 'česky 1'],
    ['de', 'a.jenEn', undefined, 'only english'],
    ['de', 'a.b', { x: 'y' }, 'english y'],
    ['cs', 'a.chybi', undefined, 'a.chybi'],
    ['cs', 'a', undefined, 'a'],
    ['cs', 'toString', undefined, 'toString'],
    ['cs', 'constructor', { x: 1 }, 'constructor']
  ] as const)('%s %s %o gives %s', (jazyk, klic, parametry, vysledek) => {
    expect(prelozV(tabulky, jazyk, klic, parametry)).toBe(vysledek);
  });

  test('placeholders without a parameter stay, every occurrence is replaced', () => {
    expect(doplnParametry('{nazev} za {min} min, {nazev}', { nazev: 'Rift' })).toBe('Rift za {min} min, Rift');
    expect(doplnParametry('{a}{b_1}', { a: 0, b_1: '' })).toBe('0');
    expect(doplnParametry('{ne-platny}', { 'ne-platny': 1 })).toBe('{ne-platny}');
  });

  test('the real table: the page starts in English, switches, and fills parameters', () => {
    expect(currentLanguage()).toBe('en');
    expect(preloz('lista.konec')).toBe('Quit');
    setLanguage('de');
    expect(preloz('lista.otevrit')).toBe('ZV App öffnen');
    setLanguage('cs');
    expect(preloz('timer.notifikaceText', { nazev: 'Spacetime Rift' })).toBe('Spacetime Rift začíná za {min} min.');
    expect(prelozKlic('shell')).toBe('shell');
  });
});

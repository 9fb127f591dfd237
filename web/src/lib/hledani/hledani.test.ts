import { describe, expect, test } from 'vitest';
import { sestavKnihovnu } from '../hry/knihovna';
import { REGIONY } from '../regiony/regiony';
import { preloz, prelozKlic, setLanguage } from '../texty/preloz';
import { hledej, zjednodus } from './hledani';

const zdroje = (jazyk: 'cs' | 'en' | 'de') => {
  setLanguage(jazyk);
  return {
    knihovna: sestavKnihovnu(true),
    regiony: REGIONY.map((r) => ({ id: r.id, nazev: r.nazev[jazyk] })),
    nazevModulu: (id: string) => prelozKlic(`menu.${id}`)
  };
};

describe('search', () => {
  test('an empty query lists three AION 2 regions and seven other games, no tools', () => {
    const v = hledej('', zdroje('cs'));
    expect(v).toHaveLength(10);
    expect(v.slice(0, 3)).toEqual(REGIONY.slice(0, 3).map((r) => ({ typ: 'region', hra: 'aion2', region: r.id })));
    expect(v.slice(3).map((x) => x.typ)).toEqual(Array(7).fill('hra'));
    expect(v.slice(3).map((x) => x.hra)).toEqual(['wowf', 'poe2', 'gw3', 'bpsr', 'co', 'aac', 'dune']);
  });

  test('the game name gives all seven regions, then its tools', () => {
    const v = hledej('aion', zdroje('en'));
    expect(v.filter((x) => x.typ === 'region')).toHaveLength(7);
    expect(v.slice(7)).toEqual([
      { typ: 'modul', hra: 'aion2', modul: 'timery' },
      { typ: 'modul', hra: 'aion2', modul: 'checklist' },
      { typ: 'modul', hra: 'aion2', modul: 'mapa' }
    ]);
  });

  test('accents and case do not matter, in the query and in the names', () => {
    expect(hledej('CASOVACE', zdroje('cs'))).toEqual([{ typ: 'modul', hra: 'aion2', modul: 'timery' }]);
    expect(hledej('Jizni', zdroje('cs'))).toEqual([{ typ: 'region', hra: 'aion2', region: 'global-la' }]);
    expect(hledej('südamerika', zdroje('de'))).toEqual([{ typ: 'region', hra: 'aion2', region: 'global-la' }]);
    expect(zjednodus('Čeština Ö')).toBe('cestina o');
  });

  test('regions by their name in the interface language, games before tools, nothing found', () => {
    expect(hledej('amer', zdroje('en')).map((x) => (x.typ === 'region' ? x.region : x.typ))).toEqual(['global-nae', 'global-naw', 'global-la']);
    expect(hledej('exile', zdroje('en'))[0]).toEqual({ typ: 'hra', hra: 'poe2' });
    expect(hledej('exile', zdroje('en')).slice(1).every((x) => x.typ === 'modul' && x.hra === 'poe2')).toBe(true);
    expect(hledej('zzzz', zdroje('cs'))).toEqual([]);
    expect(preloz('shell.hledatNic')).toBe('Nic jsme nenašli.');
  });
});

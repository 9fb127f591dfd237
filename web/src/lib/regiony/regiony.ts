// The seven AION 2 regions with their names, time zones and resets.
import type { Jazyk } from '../texty/jazyk';

export interface Region {
  id: string;
  sluzba: 'global' | 'kr' | 'tw';
  kodNc: string | null;
  nazev: Record<Jazyk, string>;
  tz: string;
  reset: { denni: string; tydenni: { den: string; cas: string }; tz: string };
  rozvrh: true;
  postavy: true;
}

const globalni = (id: string, kodNc: string, tz: string, cs: string, en: string, de: string): Region => ({
  id,
  sluzba: 'global',
  kodNc,
  nazev: { cs, en, de },
  tz,
  reset: { denni: '16:00', tydenni: { den: 'wed', cas: '16:00' }, tz: 'Asia/Seoul' },
  rozvrh: true,
  postavy: true
});

export const REGIONY: readonly Region[] = [
  globalni('global-eu', 'eu', 'Europe/Berlin', 'Evropa', 'Europe', 'Europa'),
  globalni('global-nae', 'nae', 'America/New_York', 'Severní Amerika – východ', 'North America – East', 'Nordamerika – Ost'),
  globalni('global-naw', 'naw', 'America/Los_Angeles', 'Severní Amerika – západ', 'North America – West', 'Nordamerika – West'),
  globalni('global-la', 'la', 'America/Sao_Paulo', 'Jižní Amerika', 'South America', 'Südamerika'),
  globalni('global-as', 'as', 'Asia/Seoul', 'Asie', 'Asia', 'Asien'),
  {
    id: 'kr',
    sluzba: 'kr',
    kodNc: null,
    nazev: { cs: 'Korea', en: 'Korea', de: 'Korea' },
    tz: 'Asia/Seoul',
    reset: { denni: '05:00', tydenni: { den: 'wed', cas: '05:00' }, tz: 'Asia/Seoul' },
    rozvrh: true,
    postavy: true
  },
  {
    id: 'tw',
    sluzba: 'tw',
    kodNc: null,
    nazev: { cs: 'Tchaj-wan', en: 'Taiwan', de: 'Taiwan' },
    tz: 'Asia/Taipei',
    reset: { denni: '05:00', tydenni: { den: 'wed', cas: '05:00' }, tz: 'Asia/Taipei' },
    rozvrh: true,
    postavy: true
  }
];

export function najdiRegion(id: string | null | undefined): Region | null {
  return REGIONY.find((r) => r.id === id) ?? null;
}

export function regionNazev(id: string, jazyk: Jazyk): string {
  return najdiRegion(id)?.nazev[jazyk] ?? id;
}

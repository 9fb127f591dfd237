// The game's regions: where the servers' clocks reset and which of the
// publisher's services answers the character lookups of each.

export type RegionId = 'global-eu' | 'global-nae' | 'global-naw' | 'global-la' | 'global-as' | 'kr' | 'tw';
export type Sluzba = 'global' | 'kr' | 'tw';
export type Jazyk = 'cs' | 'en' | 'de';
export type Den = 'mon' | 'tue' | 'wed' | 'thu' | 'fri' | 'sat' | 'sun';

export interface Region {
  id: RegionId;
  sluzba: Sluzba;
  kodNc: string | null;
  nazev: Record<Jazyk, string>;
  tz: string;
  reset: { denni: string; tydenni: { den: Den; cas: string }; tz: string };
  rozvrh: boolean;
  postavy: boolean;
}

function globalni(id: RegionId, kodNc: string, tz: string, cs: string, en: string, de: string): Region {
  return {
    id,
    sluzba: 'global',
    kodNc,
    nazev: { cs, en, de },
    tz,
    reset: { denni: '16:00', tydenni: { den: 'wed', cas: '16:00' }, tz: 'Asia/Seoul' },
    rozvrh: true,
    postavy: true
  };
}

export const REGIONY: readonly Region[] = [
  globalni('global-eu', 'eu', 'Europe/Berlin', 'Evropa', 'Europe', 'Europa'),
  globalni(
    'global-nae',
    'nae',
    'America/New_York',
    'Severní Amerika – východ',
    'North America – East',
    'Nordamerika – Ost'
  ),
  globalni(
    'global-naw',
    'naw',
    'America/Los_Angeles',
    'Severní Amerika – západ',
    'North America – West',
    'Nordamerika – West'
  ),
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

export function regionNazev(id: string, jazyk: string): string {
  const r = najdiRegion(id);
  if (!r) return id;
  return r.nazev[(jazyk in r.nazev ? jazyk : 'en') as Jazyk];
}

// The region menu's two groups.
export function jeGlobalni(r: Region): boolean {
  return r.sluzba === 'global';
}

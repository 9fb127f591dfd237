// Labels of fights, players, attackers and skills. Texts come through the
// caller's lookup so these stay free of the text tables.

import type { SkillRadek, UtocnikSmrti } from './zaznamy';

export type Preloz = (klic: string, parametry?: Record<string, string | number>) => string;

// The program's name for the user's own character when it knows no name.
export const JMENO_TY = 'Ty';

export function fightLabel(name: string, druh: string | null | undefined, t: Preloz): string {
  switch (druh) {
    case 'figurina':
      return t('boj.figurina');
    case 'neznamy':
      return t('boj.rozpoznavam');
    case 'silny':
      return t('boj.neznamyBoss', { id: name });
    case 'pvp':
      return t('boj.pvpSouboj');
    default:
      return name;
  }
}

export function isRealBoss(druh: string | null | undefined): boolean {
  return druh !== 'figurina' && druh !== 'neznamy' && druh !== 'pvp';
}

export function isOwnPlaceholder(name: string, ja: boolean): boolean {
  return ja && name === JMENO_TY;
}

export function playerLabel(name: string, ja: boolean, t: Preloz): string {
  return isOwnPlaceholder(name, ja) ? t('boj.ty') : name;
}

export function attackerLabel(a: Pick<UtocnikSmrti, 'nazev' | 'sablona'>, t: Preloz): string {
  if (a.nazev) return a.nazev;
  if (a.sablona !== null && a.sablona !== undefined) return t('boj.npcId', { id: a.sablona });
  return t('boj.neznamyUtocnik');
}

export function skillLabel(s: Pick<SkillRadek, 'nazev' | 'id'>, t: Preloz): string {
  return s.nazev ? s.nazev : t('boj.skillCislo', { id: s.id });
}

export function missingIdentityKey(n: number): 'boj.bezIdentity1' | 'boj.bezIdentity2' | 'boj.bezIdentity5' {
  if (n === 1) return 'boj.bezIdentity1';
  if (n >= 2 && n <= 4) return 'boj.bezIdentity2';
  return 'boj.bezIdentity5';
}

export function zoneLabel(mapa: number | null | undefined, t: Preloz): string | null {
  if (mapa === null || mapa === undefined) return null;
  return mapa === 20 ? 'Abyss (Reshanta)' : t('boj.zona', { id: mapa });
}

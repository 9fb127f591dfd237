// Links from a player name to the service's web character pages.

import { SERVERY_EU } from './servery';

export interface LookupFound {
  characterId: string;
  serverId: number;
}

export function webLanguage(jazyk: string): 'cs' | 'en' | 'de' {
  return jazyk === 'cs' || jazyk === 'de' ? jazyk : 'en';
}

// The path on the service's web site, or null where the site has no page.
export function armoryWebPath(
  region: string | null,
  jazyk: string,
  name: string,
  rowServer: number | null,
  found: LookupFound | null | undefined
): string | null {
  if (region !== 'global-eu') return null;
  const lang = webLanguage(jazyk);
  if (found && SERVERY_EU.has(found.serverId) && (rowServer === null || found.serverId === rowServer)) {
    return `/${lang}/armory/postava/?server=${encodeURIComponent(found.serverId)}&id=${encodeURIComponent(found.characterId)}`;
  }
  const jmeno = name.normalize('NFC').trim();
  if (jmeno && rowServer !== null && SERVERY_EU.has(rowServer)) {
    return `/${lang}/armory/?jmeno=${encodeURIComponent(jmeno)}&server=${encodeURIComponent(rowServer)}`;
  }
  return null;
}

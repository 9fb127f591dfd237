// The user's own characters (key "moje" of postavy.json).

export interface OwnCharacter {
  region: string;
  serverId: number;
  characterId: string;
  jmeno: string;
  serverNazev: string;
}

export function ownKey(c: Pick<OwnCharacter, 'region' | 'serverId' | 'characterId'>): string {
  return `${c.region}|${c.serverId}|${c.characterId}`;
}

export function readOwnCharacters(v: unknown): OwnCharacter[] {
  if (!Array.isArray(v)) return [];
  return v.filter(
    (c): c is OwnCharacter =>
      c !== null &&
      typeof c === 'object' &&
      typeof c.region === 'string' &&
      typeof c.serverId === 'number' &&
      typeof c.characterId === 'string' &&
      typeof c.jmeno === 'string'
  ).map((c) => ({ ...c, serverNazev: typeof c.serverNazev === 'string' ? c.serverNazev : '' }));
}

export function addOwn(list: readonly OwnCharacter[], c: OwnCharacter): OwnCharacter[] {
  return list.some((x) => ownKey(x) === ownKey(c)) ? [...list] : [...list, c];
}

export function removeOwn(list: readonly OwnCharacter[], key: string): OwnCharacter[] {
  return list.filter((x) => ownKey(x) !== key);
}

// The name boj_moje_postava is told: the marked character among the saved ones.
export function markedName(list: readonly OwnCharacter[], marked: string | null): string | null {
  if (!marked) return null;
  return list.find((x) => ownKey(x) === marked)?.jmeno ?? null;
}

// The publisher's answers read into our records; only the members we show.

import { cleanName, readHttps, readNumber, readText } from './hodnoty';

export interface SearchHit {
  characterId: string;
  jmeno: string;
  serverId: number;
  serverNazev: string;
  level: number | null;
  rasa: number | null;
}

type Obj = Record<string, unknown>;

function obj(v: unknown): Obj {
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Obj) : {};
}

function list(v: unknown): unknown[] {
  return Array.isArray(v) ? v : [];
}

export function parseSearch(answer: unknown): SearchHit[] {
  const hits: SearchHit[] = [];
  for (const raw of list(obj(answer).list)) {
    const e = obj(raw);
    if (typeof e.characterId !== 'string' || typeof e.name !== 'string' || typeof e.serverId !== 'number') continue;
    let characterId: string;
    try {
      characterId = decodeURIComponent(e.characterId);
    } catch {
      continue;
    }
    hits.push({
      characterId,
      jmeno: cleanName(e.name),
      serverId: e.serverId,
      serverNazev: readText(e.serverName),
      level: readNumber(e.level),
      rasa: typeof e.race === 'number' ? e.race : null
    });
  }
  return hits;
}

export interface ServerEntry {
  serverId: number;
  nazev: string;
}

export function parseServers(answer: unknown): ServerEntry[] {
  const a = obj(answer);
  const raw = Array.isArray(answer) ? answer : list(a.serverList ?? a.list);
  return raw
    .map(obj)
    .filter((e) => typeof e.serverId === 'number')
    .map((e) => ({ serverId: e.serverId as number, nazev: readText(e.serverName) || `#${e.serverId}` }));
}

export interface Item {
  slot: string;
  nazev: string;
  stupen: string;
  enchant: number;
  prekroceni: number;
  ikona: string | null;
  id: number | null;
  slotPos: number | null;
}

export interface ArmoryCharacter {
  jmeno: string;
  serverId: number;
  serverNazev: string;
  trida: string;
  level: number | null;
  cp: number | null;
  rasa: string;
  obrazek: string | null;
  itemLevel: number | null;
  titulu: number | null;
  staty: { typ: string; nazev: string; hodnota: number }[];
  vybava: Item[];
  arkana: Item[];
  pet: { nazev: string; level: number | null; ikona: string | null } | null;
  kridla: { nazev: string; stupen: string; enchant: number; ikona: string | null } | null;
  daevanion: { nazev: string; procent: number }[];
}

// A failure whose message is the text key the screen shows.
export class NotFoundError extends Error {
  constructor() {
    super('armory.nenalezena');
  }
}

export function parseCharacter(info: unknown, equipment: unknown): ArmoryCharacter {
  const i = obj(info);
  const p = obj(i.profile);
  const jmeno = readText(p.characterName);
  const serverId = readNumber(p.serverId);
  if (!jmeno || serverId === null) throw new NotFoundError();

  const stats = list(obj(i.stat).statList).map(obj);
  const itemLevel = stats.find((s) => s.type === 'ItemLevel');
  const staty = stats
    .filter((s) => typeof s.type === 'string' && s.type !== 'ItemLevel' && typeof s.value === 'number')
    .map((s) => ({ typ: s.type as string, nazev: readText(s.name), hodnota: s.value as number }));

  const e = obj(equipment);
  const vybava: Item[] = [];
  const arkana: Item[] = [];
  for (const raw of list(obj(e.equipment).equipmentList)) {
    const x = obj(raw);
    if (typeof x.slotPosName !== 'string' || !x.slotPosName) continue;
    const item: Item = {
      slot: x.slotPosName,
      nazev: readText(x.name),
      stupen: readText(x.grade),
      enchant: readNumber(x.enchantLevel) ?? 0,
      prekroceni: readNumber(x.exceedLevel) ?? 0,
      ikona: readHttps(x.icon),
      id: readNumber(x.id),
      slotPos: readNumber(x.slotPos)
    };
    (/^Arcana\d*$/.test(item.slot) ? arkana : vybava).push(item);
  }
  const pw = obj(e.petwing);
  const pet = obj(pw.pet);
  const wing = obj(pw.wing);
  return {
    jmeno,
    serverId,
    serverNazev: readText(p.serverName),
    trida: readText(p.className),
    level: readNumber(p.characterLevel),
    cp: readNumber(p.combatPower),
    rasa: readText(p.raceName),
    obrazek: readHttps(p.profileImage),
    itemLevel: itemLevel ? readNumber(itemLevel.value) : null,
    titulu: readNumber(obj(i.title).ownedCount),
    staty,
    vybava,
    arkana,
    pet: readText(pet.name) ? { nazev: readText(pet.name), level: readNumber(pet.level), ikona: readHttps(pet.icon) } : null,
    kridla: readText(wing.name)
      ? { nazev: readText(wing.name), stupen: readText(wing.grade), enchant: readNumber(wing.enchantLevel) ?? 0, ikona: readHttps(wing.icon) }
      : null,
    daevanion: list(obj(i.daevanion).boardList)
      .map(obj)
      .filter((b) => readText(b.name))
      .map((b) => ({ nazev: readText(b.name), procent: readNumber(b.openPercent) ?? 0 }))
  };
}

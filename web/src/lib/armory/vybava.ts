// The live equipment of the user's own character, read from the game,
// merged with the publisher's item names and pictures.

import type { ArmoryCharacter, Item } from './parsery';

export interface Soulbind {
  kod: number;
  nazev: string | null;
  hodnota: string;
}

export interface EquippedItem {
  slot: number;
  predmet: number;
  uroven: number;
  vylepseni: number;
  prekroceni: number;
  soulbind?: Soulbind[];
}

export interface EquipmentChange {
  cislo: number;
  slot: number;
  druh: string;
  z: Pick<EquippedItem, 'predmet' | 'uroven' | 'soulbind'> | null;
  na: Pick<EquippedItem, 'predmet' | 'uroven' | 'soulbind'> | null;
}

export interface EquipmentView {
  postava: string | null;
  server: number | null;
  sloty: EquippedItem[];
  zmeny: EquipmentChange[];
  cislo: number;
}

export const SLOTY: ReadonlyMap<number, string> = new Map([
  [1, 'MainHand'], [2, 'SubHand'], [3, 'Helmet'], [4, 'Shoulder'], [5, 'Torso'], [6, 'Pants'], [7, 'Gloves'],
  [8, 'Boots'], [10, 'Necklace'], [11, 'Earring1'], [12, 'Earring2'], [13, 'Ring1'], [14, 'Ring2'],
  [15, 'Bracelet1'], [16, 'Bracelet2'], [17, 'Belt'], [19, 'Cape'], [22, 'Amulet'], [23, 'Rune1'], [24, 'Rune2'],
  [41, 'Arcana1'], [42, 'Arcana2'], [43, 'Arcana3'], [44, 'Arcana4'], [45, 'Arcana5']
]);

export const VYNUCENE_OBNOVENI_MS = 300_000;

export interface LiveItem extends Omit<Item, 'id' | 'slotPos'> {
  id: number;
  slotPos: number;
  neznamy: boolean;
  soulbind: Soulbind[];
}

export function liveApplies(
  switchOn: boolean,
  c: Pick<ArmoryCharacter, 'jmeno' | 'serverId'> | null,
  v: EquipmentView | null
): boolean {
  if (!switchOn || !c || !v || v.sloty.length === 0) return false;
  return v.server === c.serverId && (v.postava ?? '').toLowerCase() === c.jmeno.toLowerCase();
}

export function mergeLive(c: ArmoryCharacter, v: EquipmentView): { vybava: LiveItem[]; arkana: LiveItem[] } {
  const known = new Map<number, Item>();
  for (const i of [...c.vybava, ...c.arkana]) if (i.id !== null) known.set(i.id, i);
  const vybava: LiveItem[] = [];
  const arkana: LiveItem[] = [];
  for (const s of [...v.sloty].sort((a, b) => a.slot - b.slot)) {
    const p = known.get(s.predmet);
    const item: LiveItem = {
      slot: SLOTY.get(s.slot) ?? `#${s.slot}`,
      slotPos: s.slot,
      id: s.predmet,
      nazev: p?.nazev ?? '',
      stupen: p?.stupen ?? '',
      ikona: p?.ikona ?? null,
      enchant: s.vylepseni,
      prekroceni: s.prekroceni,
      neznamy: !p,
      soulbind: s.soulbind ?? []
    };
    (s.slot >= 41 && s.slot <= 45 ? arkana : vybava).push(item);
  }
  return { vybava, arkana };
}

// Unknown items in the live view ask for a fresh card, but not more often
// than every five minutes and only for ids not seen before.
export class LiveRefreshGate {
  private seen = new Set<number>();
  private last = -Infinity;

  shouldRefresh(unknownIds: number[], now: number): boolean {
    const fresh = unknownIds.filter((id) => !this.seen.has(id));
    if (fresh.length === 0 || now - this.last < VYNUCENE_OBNOVENI_MS) return false;
    for (const id of unknownIds) this.seen.add(id);
    this.last = now;
    return true;
  }
}

type Preloz = (klic: string, parametry?: Record<string, string | number>) => string;

export function slotLabel(n: number, t: Preloz): string {
  const name = SLOTY.get(n);
  if (!name) return t('armory.slotN', { n });
  const m = /^(.*\D)(\d)$/.exec(name);
  return m ? `${t('armory.slot_' + m[1])} ${m[2]}` : t('armory.slot_' + name);
}

type Vec = Pick<EquippedItem, 'predmet' | 'uroven' | 'soulbind'>;

function itemText(i: Vec, names: ReadonlyMap<number, string>, t: Preloz): string {
  return `${names.get(i.predmet) || t('armory.predmetN', { id: i.predmet })} +${i.uroven ?? 0}`;
}

function properties(list: Soulbind[], t: Preloz): string {
  if (list.length === 0) return '–';
  return list.map((s) => `${s.nazev ?? t('armory.vlastnostN', { kod: s.kod })} ${s.hodnota}`).join(', ');
}

function minus(a: Soulbind[], b: Soulbind[]): Soulbind[] {
  return a.filter((x) => !b.some((y) => y.kod === x.kod && y.hodnota === x.hodnota));
}

export function equipmentChangeText(z: EquipmentChange, names: ReadonlyMap<number, string>, t: Preloz): string {
  const L = slotLabel(z.slot, t);
  switch (z.druh) {
    case 'vymena':
      return z.z && z.na ? `${L}: ${itemText(z.z, names, t)} → ${itemText(z.na, names, t)}` : L;
    case 'nasazeno':
      return z.na ? `${L}: ${t('armory.zmenaNasazeno', { p: itemText(z.na, names, t) })}` : L;
    case 'sundano':
      return z.z ? `${L}: ${t('armory.zmenaSundano', { p: itemText(z.z, names, t) })}` : L;
    case 'vylepseno':
    case 'snizeno':
      return `${L}: +${z.z?.uroven ?? 0} → +${z.na?.uroven ?? 0}`;
    case 'nevyslo':
      return `${L} +${(z.na ?? z.z)?.uroven ?? 0}: ${t('armory.zmenaNevyslo')}`;
    case 'soulbind': {
      const old = z.z?.soulbind ?? [];
      const now = z.na?.soulbind ?? [];
      return `${L}: ${t('armory.zmenaSoulbind')} ${properties(minus(old, now), t)} → ${properties(minus(now, old), t)}`;
    }
    default:
      return L;
  }
}

const BARVY: Record<string, string> = {
  Common: '#c9ced6',
  Rare: '#5fd16a',
  Legend: '#5aa8ff',
  Unique: '#f0c040',
  Epic: '#ff8a3d'
};

export function gradeColour(stupen: string | null | undefined): string {
  return BARVY[stupen ?? ''] ?? '#c08cff';
}

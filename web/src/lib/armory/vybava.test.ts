import { describe, expect, it } from 'vitest';
import type { ArmoryCharacter } from './parsery';
import { equipmentChangeText, gradeColour, LiveRefreshGate, liveApplies, mergeLive, slotLabel, type EquipmentView } from './vybava';

const texts: Record<string, string> = {
  'armory.slot_MainHand': 'Hlavní ruka',
  'armory.slot_Ring': 'Prsten',
  'armory.slot_Earring': 'Náušnice',
  'armory.slotN': 'Slot {n}',
  'armory.predmetN': 'Předmět {id}',
  'armory.vlastnostN': 'Vlastnost {kod}',
  'armory.zmenaNasazeno': 'nasazeno {p}',
  'armory.zmenaSundano': 'sundáno {p}',
  'armory.zmenaNevyslo': 'vylepšení nevyšlo',
  'armory.zmenaSoulbind': 'duše'
};
const t = (k: string, p?: Record<string, string | number>) =>
  (texts[k] ?? k).replace(/\{(\w+)\}/g, (_, n) => String(p?.[n] ?? ''));

const postava = {
  jmeno: 'Hrdina',
  serverId: 1301,
  vybava: [{ slot: 'MainHand', nazev: 'Meč', stupen: 'Epic', enchant: 5, prekroceni: 0, ikona: 'https://i/m', id: 100, slotPos: 1 }],
  arkana: [{ slot: 'Arcana1', nazev: 'Arkána', stupen: 'Rare', enchant: 1, prekroceni: 0, ikona: null, id: 200, slotPos: 41 }]
} as ArmoryCharacter;

const view: EquipmentView = {
  postava: 'HRDINA',
  server: 1301,
  sloty: [
    { slot: 41, predmet: 200, uroven: 0, vylepseni: 3, prekroceni: 0 },
    { slot: 13, predmet: 777, uroven: 0, vylepseni: 2, prekroceni: 1, soulbind: [{ kod: 1, nazev: 'Síla', hodnota: '+5' }] },
    { slot: 1, predmet: 100, uroven: 0, vylepseni: 7, prekroceni: 2 }
  ],
  zmeny: [],
  cislo: 1
};

describe('live equipment', () => {
  it('applies only to the same character on the same server with the switch on', () => {
    expect(liveApplies(true, postava, view)).toBe(true);
    expect(liveApplies(false, postava, view)).toBe(false);
    expect(liveApplies(true, postava, { ...view, server: 1302 })).toBe(false);
    expect(liveApplies(true, postava, { ...view, postava: 'Jiny' })).toBe(false);
    expect(liveApplies(true, postava, { ...view, sloty: [] })).toBe(false);
  });

  it('merges the live slots with the publisher items, arcana apart', () => {
    const m = mergeLive(postava, view);
    expect(m.vybava.map((i) => [i.slot, i.nazev, i.enchant, i.prekroceni, i.neznamy])).toEqual([
      ['MainHand', 'Meč', 7, 2, false],
      ['Ring1', '', 2, 1, true]
    ]);
    expect(m.vybava[1].soulbind).toEqual([{ kod: 1, nazev: 'Síla', hodnota: '+5' }]);
    expect(m.arkana.map((i) => [i.slot, i.nazev, i.enchant])).toEqual([['Arcana1', 'Arkána', 3]]);
  });

  it('refreshes for new unknown items at most once in five minutes', () => {
    const g = new LiveRefreshGate();
    expect(g.shouldRefresh([777], 0)).toBe(true);
    expect(g.shouldRefresh([777], 400_000)).toBe(false);
    expect(g.shouldRefresh([777, 888], 100_000)).toBe(false);
    expect(g.shouldRefresh([777, 888], 300_000)).toBe(true);
    expect(g.shouldRefresh([], 900_000)).toBe(false);
  });
});

describe('slot labels and change texts', () => {
  it('labels numbered slots with the digit apart', () => {
    expect([slotLabel(1, t), slotLabel(14, t), slotLabel(9, t)]).toEqual(['Hlavní ruka', 'Prsten 2', 'Slot 9']);
  });

  const names = new Map([[100, 'Meč']]);
  const it1 = { predmet: 100, uroven: 5 };
  const it2 = { predmet: 555, uroven: 2 };
  it.each([
    [{ druh: 'vymena', slot: 1, z: it1, na: it2 }, 'Hlavní ruka: Meč +5 → Předmět 555 +2'],
    [{ druh: 'vymena', slot: 1, z: null, na: it2 }, 'Hlavní ruka'],
    [{ druh: 'nasazeno', slot: 13, z: null, na: it1 }, 'Prsten 1: nasazeno Meč +5'],
    [{ druh: 'sundano', slot: 12, z: it2, na: null }, 'Náušnice 2: sundáno Předmět 555 +2'],
    [{ druh: 'sundano', slot: 12, z: null, na: null }, 'Náušnice 2'],
    [{ druh: 'vylepseno', slot: 1, z: it1, na: { ...it1, uroven: 6 } }, 'Hlavní ruka: +5 → +6'],
    [{ druh: 'snizeno', slot: 1, z: null, na: it1 }, 'Hlavní ruka: +0 → +5'],
    [{ druh: 'nevyslo', slot: 1, z: it1, na: null }, 'Hlavní ruka +5: vylepšení nevyšlo'],
    [
      {
        druh: 'soulbind',
        slot: 1,
        z: { ...it1, soulbind: [{ kod: 1, nazev: 'Síla', hodnota: '+5' }, { kod: 2, nazev: null, hodnota: '3 %' }] },
        na: { ...it1, soulbind: [{ kod: 2, nazev: null, hodnota: '3 %' }, { kod: 1, nazev: 'Síla', hodnota: '+6' }] }
      },
      'Hlavní ruka: duše Síla +5 → Síla +6'
    ],
    [{ druh: 'soulbind', slot: 1, z: it1, na: { ...it1, soulbind: [{ kod: 9, nazev: null, hodnota: '1' }] } }, 'Hlavní ruka: duše – → Vlastnost 9 1']
  ])('%j', (z, text) => {
    expect(equipmentChangeText({ cislo: 1, ...z }, names, t)).toBe(text);
  });

  it('colours items by grade', () => {
    expect(['Common', 'Rare', 'Legend', 'Unique', 'Epic', 'Mythic', ''].map(gradeColour)).toEqual([
      '#c9ced6',
      '#5fd16a',
      '#5aa8ff',
      '#f0c040',
      '#ff8a3d',
      '#c08cff',
      '#c08cff'
    ]);
  });
});

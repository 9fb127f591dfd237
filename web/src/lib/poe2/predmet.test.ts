import { describe, expect, it } from 'vitest';
import { cleanLine, compileProperty, judge, parseItem, propertyValue, singular, slotOf, stackValue, typeFits } from './predmet';

const item = (...lines: string[]) => lines.join('\r\n');

const RARE_BOOTS = item(
  'Item Class: Boots', 'Rarity: Rare', 'Storm Stride', 'Iron Greaves', '--------', 'Armour: 120', '--------', 'Item Level: 70', '--------',
  '{ Prefix Modifier "Hale" (Tier: 3) }', '+55(50-59) to maximum Life', '(Life is good)', '{ Suffix Modifier "of the Whelpling" (Tier: 5) — Elemental, Fire }',
  '+25(20-30)% to Fire Resistance', '', '{ Prefix Modifier "Runner\'s" }', '20% increased Movement Speed'
);

const ITEMS: [string, string, Record<string, unknown>][] = [
  ['rare boots', RARE_BOOTS, { trida: 'Boots', vzacnost: 'Rare', zaklad: 'Iron Greaves', neidentifikovany: false }],
  ['unique two-line base', item('Item Class: Two Hand Swords', 'Rarity: Unique', 'Headsplitter', 'Ancient Greatsword', '--------', 'Physical Damage: 10-20'), { zaklad: 'Ancient Greatsword' }],
  ['magic wand', item('Item Class: Wands', 'Rarity: Magic', 'Volatile Wand of Fire', '--------', 'Requires: Level 10'), { zaklad: 'Volatile Wand of Fire' }],
  ['normal focus', item('Item Class: Foci', 'Rarity: Normal', 'Crystal Focus', '--------', 'Energy Shield: 30'), { trida: 'Foci' }],
  ['unidentified', item('Item Class: Rings', 'Rarity: Rare', 'Ruby Ring', '--------', 'Unidentified'), { neidentifikovany: true }],
  ['corrupted', item('Item Class: Amulets', 'Rarity: Rare', 'Doom Pendant', 'Gold Amulet', '--------', '+1,000 to Accuracy', '--------', 'Corrupted'), { corrupted: true, radky: ['+1000 to Accuracy', 'Corrupted'] }],
  ['currency stack', item('Item Class: Stackable Currency', 'Rarity: Currency', 'Exalted Orb', '--------', 'Stack Size: 1,234/5000'), { zaklad: 'Exalted Orb' }],
  ['gem', item('Item Class: Skill Gems', 'Rarity: Gem', 'Fireball', '--------', 'Level: 5'), { trida: 'Skill Gems' }],
  ['quarterstaff', item('Item Class: Quarterstaves', 'Rarity: Rare', 'Grim Pillar', 'Wrapped Quarterstaff', '--------', 'x'), { zaklad: 'Wrapped Quarterstaff' }],
  ['body armour', item('Item Class: Body Armours', 'Rarity: Magic', 'Hale Vest', '--------', '+30 to maximum Life'), { trida: 'Body Armours' }],
  ['belt', item('Item Class: Belts', 'Rarity: Normal', 'Heavy Belt', '--------', 'x'), { zaklad: 'Heavy Belt' }],
  ['quiver', item('Item Class: Quivers', 'Rarity: Rare', 'Storm Quiver', 'Broadhead Quiver', '--------', 'x'), { zaklad: 'Broadhead Quiver' }]
];

describe('item text', () => {
  it.each(ITEMS)('%s', (_, text, fields) => expect(parseItem(text)).toMatchObject(fields));

  it.each([
    ['no class line', 'Rarity: Rare\nItem Class: Boots\nX\n--------'],
    ['separator too early', 'Item Class: Boots\nRarity: Rare\n--------'],
    ['no base before the separator', 'Item Class: Boots\nRarity: Rare\n\n--------\nx'],
    ['plain text', 'Hello']
  ])('not an item: %s', (_, text) => expect(parseItem(text)).toBeNull());

  it('mods with kinds and tiers, implicit blocks, cleaned lines', () => {
    expect(parseItem(RARE_BOOTS)!.mody).toEqual([
      { radek: '+55 to maximum Life', druh: 'prefix', tier: 3 },
      { radek: '+25% to Fire Resistance', druh: 'suffix', tier: 5 },
      { radek: '20% increased Movement Speed', druh: 'prefix', tier: null }
    ]);
    const implicit = parseItem(item('Item Class: Rings', 'Rarity: Rare', 'R', '--------', '{ Implicit Modifier — Attribute }', '+10 to Strength'))!;
    expect(implicit.mody).toEqual([{ radek: '+10 to Strength', druh: null, tier: null }]);
    expect(cleanLine('+25(20-30)% increased Damage')).toBe('+25% increased Damage');
    expect(cleanLine('Adds 3.5(2.1-4.2) to 12,345')).toBe('Adds 3.5 to 12345');
  });
});

describe('verdicts', () => {
  it.each([
    ['Two Hand Swords', 'Sword', true], ['Wands', 'Staff', false], ['Quarterstaves', 'Quarterstaff', true], ['Foci', 'Focus', true], ['Helmets', 'Anything', true]
  ])('%s fits %s: %s', (cls, typ, fits) => expect(typeFits(cls, slotOf(cls)!, typ)).toBe(fits));

  it('singular and slots', () => {
    expect(['Staves', 'Quarterstaves', 'Boots', 'Foci'].map(singular)).toEqual(['Staff', 'Quarterstaff', 'Boot', 'Focus']);
    expect(slotOf('Shields')).toBe('offhand');
    expect(slotOf('Skill Gems')).toBeNull();
  });

  const boots = parseItem(RARE_BOOTS)!;
  const life = compileProperty('\\+(\\d+) to maximum Life');
  const fire = compileProperty('\\+(\\d+)% to Fire Resistance');
  const rec = (vlastnosti: { klic: string; vaha: number; min: number }[]) => [{ slot: 'boty', vlastnosti }];
  const values = (klic: string) => (klic === 'life' ? propertyValue(life, boots.radky) : klic === 'fire' ? propertyValue(fire, boots.radky) : undefined);

  it.each([
    [[{ klic: 'life', vaha: 3, min: 50 }, { klic: 'fire', vaha: 1, min: 40 }], 'sedi'],
    [[{ klic: 'life', vaha: 1, min: 60 }, { klic: 'fire', vaha: 3, min: 40 }], 'nesedi'],
    [[{ klic: 'life', vaha: 2, min: 50 }, { klic: 'fire', vaha: 3, min: 40 }], 'castecne'],
    [[{ klic: 'nopattern', vaha: 1, min: 1 }], 'bez_dat'],
    [[], 'sedi']
  ])('weights %j give %s', (vlastnosti, verdikt) => expect(judge(boots, rec(vlastnosti), values).verdikt).toBe(verdikt));

  it('shares exactly 0.4 and 0.7 reach their verdicts', () => {
    const v = (klic: string) => (klic === 'a' ? 10 : 0);
    const it_ = parseItem(RARE_BOOTS)!;
    expect(judge(it_, rec([{ klic: 'a', vaha: 4, min: 1 }, { klic: 'b', vaha: 6, min: 1 }]), v).verdikt).toBe('castecne');
    expect(judge(it_, rec([{ klic: 'a', vaha: 7, min: 1 }, { klic: 'b', vaha: 3, min: 1 }]), v).verdikt).toBe('sedi');
  });

  it('unidentified, no recommendation, and a bad pattern', () => {
    expect(judge(parseItem(ITEMS[4][1])!, [], () => 1).verdikt).toBe('neidentifikovany');
    expect(judge(boots, [{ slot: 'helma', vlastnosti: [] }], () => 1).verdikt).toBe('bez_doporuceni');
    expect(compileProperty('(unclosed')).toBeNull();
    expect(propertyValue(compileProperty('(\\d+)-(\\d+) Damage'), ['10-20 Damage', '4-6 Damage'])).toBe(20);
  });

  it('stack value', () => {
    const stack = parseItem(ITEMS[6][1])!;
    expect(stackValue(stack, [{ nazev: 'exalted orb', exalted: 1, divine: 0.00333 }])).toEqual({ pocet: 1234, exalted: 1234, divine: 4.1092, znamo: true });
    expect(stackValue(stack, [])?.znamo).toBe(false);
    expect(stackValue(boots, [])).toBeNull();
  });
});

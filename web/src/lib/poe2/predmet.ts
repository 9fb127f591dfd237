// The item text the game copies on Ctrl+C, and how well an item fits the chosen build.

export interface Mod {
  radek: string;
  druh: 'prefix' | 'suffix' | null;
  tier: number | null;
}

export interface ParsedItem {
  trida: string;
  vzacnost: string;
  zaklad: string;
  radky: string[];
  mody: Mod[];
  neidentifikovany: boolean;
  corrupted: boolean;
}

const SEPARATOR = '--------';

export function cleanLine(line: string): string {
  return line
    .replace(/(\d+(?:\.\d+)?)\(\d+(?:\.\d+)?-\d+(?:\.\d+)?\)/g, '$1')
    .replace(/(\d),(?=\d{3}(?!\d))/g, '$1');
}

const MOD_HEADER = /^\{ (?:[^"]*?\s)?(Prefix|Suffix) Modifier "[^"]*"(?: ?\(Tier: (\d+)\))?/;

export function parseItem(text: string): ParsedItem | null {
  const lines = text.replace(/\r/g, '').split('\n').map((l) => l.trim());
  const cls = /^Item Class: (.+)$/.exec(lines[0] ?? '');
  const rarity = /^Rarity: (.+)$/.exec(lines[1] ?? '');
  if (!cls || !rarity) return null;
  const sep = lines.indexOf(SEPARATOR);
  if (sep < 3) return null;
  const head = lines.slice(2, sep).filter((l) => l !== '');
  if (!head.length) return null;
  const rest = lines.slice(sep);
  const radky = rest.filter((l) => l !== '' && l !== SEPARATOR && !l.startsWith('{')).map(cleanLine);
  const mody: Mod[] = [];
  let block: { druh: Mod['druh']; tier: number | null } | null = null;
  for (const l of rest) {
    if (l === '' || l === SEPARATOR) block = null;
    else if (l.startsWith('{')) {
      const m = MOD_HEADER.exec(l);
      block = m ? { druh: m[1] === 'Prefix' ? 'prefix' : 'suffix', tier: m[2] !== undefined ? Number(m[2]) : null } : { druh: null, tier: null };
    } else if (block && !l.startsWith('(')) mody.push({ radek: cleanLine(l), druh: block.druh, tier: block.tier });
  }
  return {
    trida: cls[1],
    vzacnost: rarity[1],
    zaklad: head[head.length - 1],
    radky,
    mody,
    neidentifikovany: radky.includes('Unidentified'),
    corrupted: radky.includes('Corrupted')
  };
}

const WEAPONS = new Set(['Bows', 'Crossbows', 'Quarterstaves', 'Wands', 'Staves', 'Sceptres', 'Spears', 'Claws', 'Daggers', 'Flails', 'One Hand Maces', 'Two Hand Maces', 'One Hand Swords', 'Two Hand Swords', 'One Hand Axes', 'Two Hand Axes', 'Talismans']);
const SLOTS: Record<string, string> = {
  Helmets: 'helma', 'Body Armours': 'hrud', Gloves: 'rukavice', Boots: 'boty', Belts: 'pas', Amulets: 'amulet',
  Rings: 'prsten', Quivers: 'toulec', Shields: 'offhand', Foci: 'offhand', Bucklers: 'offhand'
};

export function slotOf(trida: string): string | null {
  return WEAPONS.has(trida) ? 'zbran' : (SLOTS[trida] ?? null);
}

export function singular(trida: string): string {
  if (trida === 'Foci') return 'Focus';
  if (trida.endsWith('ves')) return `${trida.slice(0, -3)}ff`;
  return trida.endsWith('s') ? trida.slice(0, -1) : trida;
}

export function typeFits(trida: string, slot: string, typ: string | undefined): boolean {
  if (slot !== 'zbran' && slot !== 'offhand') return true;
  const s = singular(trida).toLowerCase();
  const t = (typ ?? '').toLowerCase();
  return s === t || s.endsWith(` ${t}`);
}

// Lines longer than this are not matched: a real property line is short, and a long
// one gives a runaway pattern the most room.
export const MAX_LINE = 300;

export function propertyValue(pattern: RegExp | null, radky: string[]): number | null {
  if (!pattern) return null;
  let sum: number | null = null;
  for (const line of radky) {
    if (line.length > MAX_LINE) continue;
    const m = pattern.exec(line);
    pattern.lastIndex = 0;
    const nums = m ? m.slice(1).filter((g) => g !== undefined).map(Number).filter(Number.isFinite) : [];
    if (!nums.length) continue;
    sum = (sum ?? 0) + nums.reduce((a, b) => a + b, 0) / nums.length;
  }
  return sum === null ? null : Math.round(sum * 100) / 100;
}

export function compileProperty(vzor: unknown): RegExp | null {
  if (typeof vzor !== 'string') return null;
  try {
    return new RegExp(vzor);
  } catch {
    return null;
  }
}

export type VerdiktId = 'neidentifikovany' | 'bez_doporuceni' | 'nesedi' | 'bez_dat' | 'castecne' | 'sedi';

export interface Duvod {
  klic: string;
  nalezeno: number | null;
  min: number;
}

export interface Recommendation {
  slot: string;
  typ?: string;
  vlastnosti: { klic: string; vaha: number; min?: number }[];
}

// `values` gives a property's value in the item, or undefined when it has no usable pattern.
export function judge(item: ParsedItem, predmety: Recommendation[], values: (klic: string) => number | null | undefined) {
  if (item.neidentifikovany) return { verdikt: 'neidentifikovany' as VerdiktId, duvody: [] as Duvod[] };
  const slot = slotOf(item.trida);
  const rec = slot ? predmety.find((p) => p.slot === slot) : undefined;
  if (!slot || !rec) return { verdikt: 'bez_doporuceni' as VerdiktId, duvody: [] as Duvod[] };
  const judged = rec.vlastnosti.map((v) => ({ v, value: values(v.klic) }));
  const duvody: Duvod[] = judged.map(({ v, value }) => ({ klic: v.klic, nalezeno: value ?? null, min: v.min ?? 0 }));
  if (!typeFits(item.trida, slot, rec.typ)) return { verdikt: 'nesedi' as VerdiktId, duvody };
  const usable = judged.filter(({ value }) => value !== undefined);
  if (rec.vlastnosti.length && !usable.length) return { verdikt: 'bez_dat' as VerdiktId, duvody };
  const weight = usable.reduce((s, { v }) => s + v.vaha, 0);
  const reached = usable.filter(({ v, value }) => value !== null && value !== undefined && value >= (v.min ?? 0)).reduce((s, { v }) => s + v.vaha, 0);
  const share = weight === 0 ? 1 : reached / weight;
  return { verdikt: (share >= 0.7 ? 'sedi' : share >= 0.4 ? 'castecne' : 'nesedi') as VerdiktId, duvody };
}

export function stackSize(radky: string[]): number {
  const line = radky.find((l) => l.startsWith('Stack Size:'));
  const m = line ? /^Stack Size:\s*([\d\s]+?)\s*\//.exec(line) : null;
  return m ? Number(m[1].replace(/\s/g, '')) : 1;
}

export function stackValue(item: ParsedItem, meny: { nazev: string; exalted: number | null; divine: number | null }[]) {
  if (item.trida !== 'Stackable Currency') return null;
  const c = meny.find((m) => m.nazev.toLowerCase() === item.zaklad.toLowerCase());
  if (!c) return { pocet: stackSize(item.radky), exalted: null, divine: null, znamo: false };
  const n = stackSize(item.radky);
  const r4 = (v: number | null) => (v === null ? null : Math.round(v * n * 10_000) / 10_000);
  return { pocet: n, exalted: r4(c.exalted), divine: r4(c.divine), znamo: true };
}

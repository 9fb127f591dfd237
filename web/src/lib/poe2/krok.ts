// The build guide: the next step of the chosen variant for the character's level,
// stash searches, grouping of builds and tree nodes, the level bar and the links.

export type Jazyk = 'cs' | 'en' | 'de';
export type Lokalizovany = Partial<Record<Jazyk, string>> | null | undefined;
export type FazeId = '1-30' | '30-60' | '60-90' | 'endgame';

export function localized(t: Lokalizovany, jazyk: Jazyk): string {
  return (t && (t[jazyk] ?? t.cs)) ?? '';
}

export function stars(obtiznost: unknown): number {
  return typeof obtiznost === 'number' && Number.isFinite(obtiznost) ? Math.min(3, Math.max(1, Math.round(obtiznost))) : 1;
}

export function phaseOf(level: number): FazeId {
  return level < 30 ? '1-30' : level < 60 ? '30-60' : level < 90 ? '60-90' : 'endgame';
}

export interface Gem {
  nazev: string;
  od_urovne: number;
  proc?: Lokalizovany;
  role?: string;
  skill?: string;
}

interface Skill extends Gem {
  supporty?: Gem[];
}

export interface BuildPhase {
  id: string;
  uzly?: (string | number)[];
  nazvy_uzlu?: string[];
  typy_uzlu?: number[];
  kod?: string;
  tip?: Lokalizovany;
}

export interface BuildDetail {
  nazev?: Lokalizovany;
  trida?: string;
  ascendance?: string;
  obtiznost?: number;
  skilly?: Skill[];
  faze?: BuildPhase[];
  predmety?: { slot: string; typ?: string; hledej?: Lokalizovany; vlastnosti: { klic: string; vaha: number; min?: number }[] }[];
  [k: string]: unknown;
}

export interface Poe2Step {
  faze: FazeId;
  noveGemy: Gem[];
  brzyGemy: Gem[];
  uzly: string[];
  akt: number | null;
  tip: Lokalizovany | null;
}

export function gemList(detail: BuildDetail): Gem[] {
  const out: Gem[] = [];
  const seen = new Set<string>();
  const add = (g: Gem) => {
    const key = JSON.stringify([g.role ?? '', g.skill ?? '', g.nazev]);
    if (seen.has(key)) return;
    seen.add(key);
    out.push(g);
  };
  for (const s of Array.isArray(detail.skilly) ? detail.skilly : []) {
    add({ nazev: s.nazev, od_urovne: s.od_urovne, proc: s.proc, role: s.role });
    for (const sup of Array.isArray(s.supporty) ? s.supporty : []) {
      add({ nazev: sup.nazev, od_urovne: sup.od_urovne, proc: sup.proc, role: 'support', skill: s.nazev });
    }
  }
  return out;
}

export function phaseNodeNames(p: BuildPhase | undefined): string[] {
  if (!p) return [];
  const ids = Array.isArray(p.uzly) ? p.uzly : [];
  return ids.map((id, i) => p.nazvy_uzlu?.[i] ?? String(id));
}

export function computeStep(detail: BuildDetail, level: number, akt: number | null): Poe2Step {
  const faze = phaseOf(level);
  const gems = gemList(detail);
  const phase = (Array.isArray(detail.faze) ? detail.faze : []).find((p) => p.id === faze);
  return {
    faze,
    noveGemy: gems.filter((g) => g.od_urovne <= level && g.od_urovne > level - 2),
    brzyGemy: gems.filter((g) => level < g.od_urovne && g.od_urovne <= level + 3).sort((a, b) => a.od_urovne - b.od_urovne),
    uzly: phaseNodeNames(phase),
    akt,
    tip: phase?.tip ?? null
  };
}

export const STASH_SEARCH_MAX = 50;

function propertyWords(name: string): string[] {
  return name
    .replace(/[%+#]/g, ' ')
    .split(/\s+/)
    .filter((w) => w && w.toLowerCase() !== 'added' && !/^\d/.test(w));
}

export function stashSearchText(
  item: { typ?: string; vlastnosti: { klic: string; vaha: number }[] },
  definitions: { klic: string; nazev?: Lokalizovany }[]
): string {
  const lists: string[][] = [];
  const push = (words: string[]) => {
    if (words.length && !lists.some((l) => l.join(' ') === words.join(' '))) lists.push(words);
  };
  push((item.typ ?? '').split(/\s+/).filter(Boolean));
  for (const v of [...item.vlastnosti].sort((a, b) => b.vaha - a.vaha)) {
    const def = definitions.find((d) => d.klic === v.klic);
    push(propertyWords(def?.nazev?.en ?? ''));
  }
  let result = '';
  for (const words of lists) {
    let fitted = false;
    for (let start = 0; start < words.length; start++) {
      const candidate = `${result}${result ? ' ' : ''}"${words.slice(start).join(' ')}"`;
      if (candidate.length <= STASH_SEARCH_MAX) {
        result = candidate;
        if (start > 0) return result;
        fitted = true;
        break;
      }
    }
    if (!fitted) return result;
  }
  return result;
}

export interface BuildSummary {
  slug: string;
  trida: string;
  ascendance: string;
  obtiznost?: number;
  nazev?: Lokalizovany;
  pitch?: Lokalizovany;
  zbran?: string;
}

export function groupBuilds(list: BuildSummary[], locale: string) {
  const classes: { trida: string; ascendance: { nazev: string; varianty: BuildSummary[] }[] }[] = [];
  for (const b of list) {
    let c = classes.find((x) => x.trida === b.trida);
    if (!c) classes.push((c = { trida: b.trida, ascendance: [] }));
    let a = c.ascendance.find((x) => x.nazev === b.ascendance);
    if (!a) c.ascendance.push((a = { nazev: b.ascendance, varianty: [] }));
    a.varianty.push(b);
  }
  for (const c of classes) {
    c.ascendance.sort((x, y) => x.nazev.localeCompare(y.nazev, locale));
    for (const a of c.ascendance) a.varianty.sort((x, y) => stars(x.obtiznost) - stars(y.obtiznost) || (x.obtiznost ?? 0) - (y.obtiznost ?? 0));
  }
  return classes;
}

export type NodeKind = 'keystone' | 'vyznamny' | 'maly';

export function groupNodes(p: BuildPhase | undefined) {
  const names = phaseNodeNames(p);
  const groups = new Map<string, { nazev: string; pocet: number; druh: NodeKind }>();
  names.forEach((nazev, i) => {
    const g = groups.get(nazev);
    if (g) g.pocet++;
    else {
      const t = p?.typy_uzlu?.[i];
      groups.set(nazev, { nazev, pocet: 1, druh: t === 2 ? 'keystone' : t === 1 ? 'vyznamny' : 'maly' });
    }
  });
  const order: NodeKind[] = ['keystone', 'vyznamny', 'maly'];
  return [...groups.values()].sort((a, b) => order.indexOf(a.druh) - order.indexOf(b.druh));
}

const SEGMENTS: [FazeId, number, number][] = [['1-30', 1, 30], ['30-60', 30, 60], ['60-90', 60, 90], ['endgame', 90, 100]];

export function progressBar(level: number) {
  const l = Math.min(100, Math.max(1, level));
  const current = SEGMENTS.findIndex(([id]) => id === phaseOf(l));
  const segments = SEGMENTS.map(([id, from, to], i) => ({
    id,
    stav: i < current ? ('hotovo' as const) : i === current ? ('aktualni' as const) : ('budouci' as const),
    vyplneni: i < current ? 100 : i === current ? ((l - from) / (to - from)) * 100 : 0
  }));
  return { segments, znacka: current * 25 + (segments[current].vyplneni / 100) * 25 };
}

const TREE: Record<Jazyk, string> = { cs: 'strom/', en: 'passive-tree/', de: 'passivbaum/' };
const GEMS: Record<Jazyk, string> = { cs: 'gemy/', en: 'gems/', de: 'gemmen/' };

export function gemSlug(name: string): string {
  return name.toLowerCase().replace(/'/g, '').replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
}

export function treeLink(site: string, jazyk: Jazyk, kod: string, embedded = false): string {
  return `${site}/${jazyk}/${TREE[jazyk]}${embedded ? 'vlozeny/' : ''}#k=${kod}`;
}

export function gemLink(site: string, jazyk: Jazyk, name: string): string {
  return `${site}/${jazyk}/${GEMS[jazyk]}${gemSlug(name)}/`;
}

export function phaseLabel(id: string, endgameText: string): string {
  return id === 'endgame' ? endgameText : id.replace('-', '–');
}

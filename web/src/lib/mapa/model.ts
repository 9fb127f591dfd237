// Maps, their marker layers and markers; published data merged over the user's own.

export const MARKER_KINDS = [
  'ruda', 'pet', 'boss', 'truhla', 'portal', 'npc', 'jine',
  'kibelisk', 'dungeon-zapecetene', 'dungeon-quest', 'stronghold', 'updraft', 'monolit', 'pirko'
] as const;
export type MarkerKind = (typeof MARKER_KINDS)[number];

export const KIND_GLYPHS: Record<MarkerKind, string> = {
  ruda: '💎', pet: '🐾', boss: '💀', truhla: '🎁', portal: '🌀', npc: '🧑', jine: '📍',
  kibelisk: '🪽', 'dungeon-zapecetene': '🔒', 'dungeon-quest': '📜', stronghold: '🏰', updraft: '🌪️', monolit: '🗿', pirko: '🪶'
};
export const KINDS_WITH_PICTURE = new Set<MarkerKind>(['kibelisk', 'dungeon-zapecetene', 'dungeon-quest', 'stronghold', 'updraft', 'monolit', 'pirko']);

export interface Znacka {
  id: string;
  x: number;
  y: number;
  ikona: MarkerKind;
  nazev: string;
  poznamka?: string;
  petId?: string;
  obr?: string;
}

export interface Vrstva {
  id: string;
  nazev: string;
  zdroj: 'zv' | 'vlastni';
  viditelna: boolean;
  znacky: Znacka[];
}

export interface Kalibrace {
  body: { hra: { x: number; y: number }; mapa: { x: number; y: number } }[];
  [k: string]: unknown;
}

export interface Mapa {
  id: string;
  nazev: string;
  obrazek: string;
  zdroj: 'zv' | 'vlastni';
  kalibrace?: unknown;
  vrstvy: Vrstva[];
}

export const MAX_MARKERS = 1000;
export const MAX_NAME = 60;
export const MAX_NOTE = 200;
export const MAX_LAYER_FILE = 2_097_152;
export const MAX_PICTURE_SIDE = 1600;

export type MaterialGroup = 'rudy' | 'drahokamy' | 'drevo' | 'byliny';
export const MATERIAL_GROUPS: MaterialGroup[] = ['rudy', 'drahokamy', 'drevo', 'byliny'];

export function materialGroup(layerId: string): MaterialGroup | null {
  const i = layerId.indexOf('-mat-');
  if (i < 0) return null;
  const rest = layerId.slice(i + 5);
  if (rest.endsWith('-ore') || rest === 'odyle') return 'rudy';
  if (rest.endsWith('-gemstone')) return 'drahokamy';
  if (rest.endsWith('-log')) return 'drevo';
  return 'byliny';
}

export const isUnverified = (layerId: string) => layerId.endsWith('-neovereno');
export const isPictureName = (v: unknown): v is string => typeof v === 'string' && /^[a-z0-9-]{1,80}\.png$/.test(v);
export const kindOf = (v: unknown): MarkerKind => ((MARKER_KINDS as readonly unknown[]).includes(v) ? (v as MarkerKind) : 'jine');
export const clamp01 = (v: number) => Math.min(1, Math.max(0, v));
const num = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function petSlug(name: string): string {
  return name.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
}

export function markerCount(map: Mapa): number {
  return map.vrstvy.reduce((n, l) => n + l.znacky.length, 0);
}

export interface MarkerInput {
  x: number;
  y: number;
  ikona?: unknown;
  nazev?: string;
  poznamka?: string;
  petId?: string;
}

// Errors are the text keys the page shows.
export function addMarker(map: Mapa, layerId: string, input: MarkerInput, newId: () => string): Mapa {
  const layer = map.vrstvy.find((l) => l.id === layerId);
  if (!layer) throw new Error('mapa.vrstva');
  if (layer.zdroj === 'zv') throw new Error('mapa.vrstvaZv');
  if (markerCount(map) >= MAX_MARKERS) throw new Error('mapa.limit');
  const marker: Znacka = {
    id: newId(),
    x: clamp01(num(input.x) ? input.x : 0),
    y: clamp01(num(input.y) ? input.y : 0),
    ikona: kindOf(input.ikona),
    nazev: (input.nazev ?? '').slice(0, MAX_NAME),
    ...(input.poznamka !== undefined ? { poznamka: input.poznamka.slice(0, MAX_NOTE) } : {}),
    ...(input.petId !== undefined ? { petId: input.petId } : {})
  };
  return { ...map, vrstvy: map.vrstvy.map((l) => (l.id === layerId ? { ...l, znacky: [...l.znacky, marker] } : l)) };
}

export function addMarkerToOwnLayer(map: Mapa, input: MarkerInput, defaultLayerName: string, newId: () => string): Mapa {
  let target = map.vrstvy.find((l) => l.zdroj === 'vlastni');
  let m = map;
  if (!target) {
    if (markerCount(map) >= MAX_MARKERS) throw new Error('mapa.limit');
    target = { id: newId(), nazev: defaultLayerName.slice(0, MAX_NAME), zdroj: 'vlastni', viditelna: true, znacky: [] };
    m = { ...map, vrstvy: [...map.vrstvy, target] };
  }
  return addMarker(m, target.id, input, newId);
}

export function exportLayer(layer: Vrstva): string {
  return JSON.stringify({
    format: 'zv-vrstva',
    verze: 1,
    nazev: layer.nazev,
    znacky: layer.znacky.map((z) => ({ x: z.x, y: z.y, ikona: z.ikona, nazev: z.nazev, ...(z.poznamka ? { poznamka: z.poznamka } : {}) }))
  });
}

export function importLayer(text: string, newId: () => string): Vrstva {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    throw new Error('mapa.chybnySoubor');
  }
  const d = data as Record<string, unknown> | null;
  if (!d || typeof d !== 'object' || d.format !== 'zv-vrstva' || typeof d.nazev !== 'string' || !Array.isArray(d.znacky)) {
    throw new Error('mapa.chybnySoubor');
  }
  const znacky: Znacka[] = [];
  for (const z of d.znacky as Record<string, unknown>[]) {
    if (znacky.length >= MAX_MARKERS) break;
    if (!z || typeof z !== 'object' || !num(z.x) || !num(z.y) || typeof z.nazev !== 'string') continue;
    znacky.push({
      id: newId(), x: clamp01(z.x), y: clamp01(z.y), ikona: kindOf(z.ikona), nazev: z.nazev.slice(0, MAX_NAME),
      ...(typeof z.poznamka === 'string' && z.poznamka !== '' ? { poznamka: z.poznamka.slice(0, MAX_NOTE) } : {})
    });
  }
  return { id: newId(), nazev: d.nazev.slice(0, MAX_NAME), zdroj: 'vlastni', viditelna: true, znacky };
}

export function addImportedLayer(map: Mapa, layer: Vrstva): Mapa {
  if (!layer.znacky.length) throw new Error('mapa.prazdnaVrstva');
  if (markerCount(map) + layer.znacky.length > MAX_MARKERS) throw new Error('mapa.limit');
  return { ...map, vrstvy: [...map.vrstvy, layer] };
}

export function layerFileName(mapName: string, layerName: string, unnamed: string): string {
  return `${mapName} - ${layerName || unnamed}.zv-vrstva.json`;
}

interface PublishedMap {
  id: string;
  nazev: string;
  obrazek: string;
  kalibrace?: unknown;
  vrstvy?: { id: string; nazev: string; znacky?: Record<string, unknown>[] }[];
}

export interface PublishedData {
  verze: number;
  peti?: { id: string; nazev: string }[];
  mapy?: PublishedMap[];
}

function publishedMarkers(list: Record<string, unknown>[] | undefined): Znacka[] {
  const out: Znacka[] = [];
  for (const z of Array.isArray(list) ? list : []) {
    if (!z || !num(z.x) || !num(z.y)) continue;
    out.push({
      id: String(z.id ?? ''), x: z.x, y: z.y, ikona: kindOf(z.ikona), nazev: typeof z.nazev === 'string' ? z.nazev : '',
      ...(typeof z.poznamka === 'string' ? { poznamka: z.poznamka } : {}),
      ...(typeof z.petId === 'string' ? { petId: z.petId } : {}),
      ...(isPictureName(z.obr) ? { obr: z.obr } : {})
    });
  }
  return out;
}

// Own layers, calibrations and visibility choices survive every merge; maps the
// service no longer lists stay as they are.
export function mergePublishedMaps(maps: Mapa[], data: PublishedData): Mapa[] {
  const published = Array.isArray(data.mapy) ? data.mapy : [];
  const ids = new Set(published.map((p) => p.id));
  const merged = published.map((p): Mapa => {
    const q = maps.find((m) => m.id === p.id);
    const own = q?.vrstvy.filter((l) => l.zdroj === 'vlastni') ?? [];
    const ownLayers = own.length ? own : [{ id: `moje-${p.id}`, nazev: '', zdroj: 'vlastni' as const, viditelna: true, znacky: [] }];
    const layers = (Array.isArray(p.vrstvy) ? p.vrstvy : []).map((l): Vrstva => {
      const before = q?.vrstvy.find((x) => x.id === l.id);
      return {
        id: l.id, nazev: l.nazev, zdroj: 'zv',
        viditelna: before ? before.viditelna : !(materialGroup(l.id) || isUnverified(l.id)),
        znacky: publishedMarkers(l.znacky)
      };
    });
    const kalibrace = q?.kalibrace ?? p.kalibrace;
    return { ...(kalibrace !== undefined ? { kalibrace } : {}), id: p.id, nazev: p.nazev, obrazek: p.obrazek, zdroj: 'zv', vrstvy: [...ownLayers, ...layers] };
  });
  return [...merged, ...maps.filter((m) => !ids.has(m.id))];
}

export function convertRoutes(routes: unknown, newId: () => string): Mapa[] {
  return (Array.isArray(routes) ? routes : []).map((r: Record<string, unknown>) => ({
    id: String(r.id), nazev: String(r.nazev ?? ''), obrazek: typeof r.obrazek === 'string' ? r.obrazek : '', zdroj: 'vlastni' as const,
    vrstvy: [{
      id: newId(), nazev: String(r.nazev ?? ''), zdroj: 'vlastni' as const, viditelna: true,
      znacky: (Array.isArray(r.body) ? r.body : [])
        .filter((b: Record<string, unknown>) => num(b?.x) && num(b?.y))
        .map((b: Record<string, unknown>) => ({ id: String(b.id), x: b.x as number, y: b.y as number, ikona: 'jine' as const, nazev: String(b.popis ?? '').slice(0, MAX_NAME) }))
    }]
  }));
}

export function setGroupsVisible(map: Mapa, groups: MaterialGroup[], on: boolean): Mapa {
  return { ...map, vrstvy: map.vrstvy.map((l) => { const g = materialGroup(l.id); return g && groups.includes(g) ? { ...l, viditelna: on } : l; }) };
}

export function applyPreset(map: Mapa, groups: MaterialGroup[]): Mapa {
  return { ...map, vrstvy: map.vrstvy.map((l) => { const g = materialGroup(l.id); return g ? { ...l, viditelna: groups.includes(g) } : l; }) };
}

export function presetActive(map: Mapa, groups: MaterialGroup[]): boolean {
  const mats = map.vrstvy.filter((l) => materialGroup(l.id));
  return mats.some((l) => groups.includes(materialGroup(l.id)!)) && mats.every((l) => l.viditelna === groups.includes(materialGroup(l.id)!));
}

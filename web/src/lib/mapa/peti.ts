// Pets on the maps: which pet markers are still worth a visit, from the game's
// pet view when it is known, else from the user's own ticks.
import { petSlug, type Mapa, type Znacka } from './model';

export interface NeMax { level: number; souly: number; prah: number | null; do_max: number | null }

export interface MarkerFilter {
  jenChybejiciPeti: boolean;
  mamPety: string[];
  sebrane: string[];
  skrytSebrane: boolean;
  neMaxZeHry: Map<string, NeMax> | null;
  katalogPetu: Set<string> | null;
}

export type PetState = 'chybi' | 'rozpracovany' | 'max' | 'neznamy';

export interface PetView {
  znama?: boolean;
  ne_max?: { nazev?: string | null; level?: number | null; souly?: number; prah?: number | null; do_max?: number | null }[] | null;
  chybi?: unknown[];
  [k: string]: unknown;
}

export function gameFilterParts(view: PetView | null, allSlugs: Set<string>) {
  if (!view?.znama || !Array.isArray(view.ne_max)) return { neMaxZeHry: null, katalogPetu: null };
  const m = new Map<string, NeMax>();
  for (const e of view.ne_max) {
    if (!e?.nazev || typeof e.level !== 'number') continue;
    m.set(petSlug(e.nazev), { level: e.level, souly: e.souly ?? 0, prah: e.prah ?? null, do_max: e.do_max ?? null });
  }
  return { neMaxZeHry: m, katalogPetu: allSlugs };
}

export function petMarkerState(slug: string, f: Pick<MarkerFilter, 'neMaxZeHry' | 'katalogPetu' | 'mamPety'>): { stav: PetState; zaznam?: NeMax } {
  if (f.neMaxZeHry && f.katalogPetu) {
    const e = f.neMaxZeHry.get(slug);
    if (e) return { stav: e.level === 0 ? 'chybi' : 'rozpracovany', zaznam: e };
    return { stav: f.katalogPetu.has(slug) ? 'max' : 'neznamy' };
  }
  return { stav: f.mamPety.includes(slug) ? 'max' : 'neznamy' };
}

export function visibleMarkers(map: Mapa, f: MarkerFilter): Znacka[] {
  const collected = new Set(f.sebrane);
  return map.vrstvy.filter((l) => l.viditelna).flatMap((l) => l.znacky).filter((z) => {
    if (z.petId && f.jenChybejiciPeti && petMarkerState(z.petId, f).stav === 'max') return false;
    return !(f.skrytSebrane && collected.has(z.id));
  });
}

type T = (klic: string, p?: Record<string, string | number>) => string;

export function petTag(stav: PetState, e: NeMax | undefined, t: T): string | null {
  if (stav === 'chybi') return t('mapa.stitekChybi');
  if (stav === 'rozpracovany' && e?.do_max != null) return `\u2212${e.do_max}`;
  return null;
}

export function petTooltip(stav: PetState, e: NeMax | undefined, t: T): string | null {
  if (stav === 'max') return t('mapa.petMax');
  if (stav === 'neznamy' || !e) return null;
  const parts = [e.level === 0 ? t('mapa.petNeprivolany') : `Lv ${e.level}`, e.prah != null ? `${e.souly}/${e.prah}` : `${e.souly}`];
  if (e.do_max != null) parts.push(t('mapa.petDoMax', { n: e.do_max }));
  return parts.join(' · ');
}

export interface DrawnMarker extends Znacka {
  sebrano: boolean;
  stitek?: string;
  stavPetu?: PetState;
}

export function drawnMarkers(map: Mapa, f: MarkerFilter, petName: (slug: string) => string | undefined, t: T): DrawnMarker[] {
  const collected = new Set(f.sebrane);
  return visibleMarkers(map, f).map((z) => {
    const base: DrawnMarker = { ...z, sebrano: collected.has(z.id) };
    if (!z.petId) return base;
    const { stav, zaznam } = petMarkerState(z.petId, f);
    const tag = petTag(stav, zaznam, t);
    const tip = petTooltip(stav, zaznam, t);
    const nazev = petName(z.petId) ?? (z.poznamka ? z.poznamka.replace(/^Pet soul: /, '') : z.nazev);
    const out: DrawnMarker = { ...base, nazev, stavPetu: stav };
    if (tip !== null) out.poznamka = tip;
    else delete out.poznamka;
    if (tag) out.stitek = tag;
    return out;
  });
}

function mapPets(map: Mapa) {
  const visible = map.vrstvy.filter((l) => l.viditelna).flatMap((l) => l.znacky).filter((z) => z.petId).map((z) => z.petId!);
  if (visible.length) return { slugs: [...new Set(visible)], skryta: false };
  const all = map.vrstvy.filter((l) => !l.id.includes('neovereno')).flatMap((l) => l.znacky).filter((z) => z.petId).map((z) => z.petId!);
  return { slugs: [...new Set(all)], skryta: all.length > 0 };
}

export function missingPets(map: Mapa, f: MarkerFilter, petName: (slug: string) => string | undefined, t: T) {
  if (!f.neMaxZeHry || !f.katalogPetu) return [];
  const weight = (s: PetState, e?: NeMax) => (s === 'chybi' ? 1_000_000_000 : 0) + (e?.do_max ?? 0);
  return mapPets(map).slugs
    .map((slug) => ({ slug, ...petMarkerState(slug, f) }))
    .filter((p) => p.stav === 'chybi' || p.stav === 'rozpracovany')
    .sort((a, b) => weight(b.stav, b.zaznam) - weight(a.stav, a.zaznam) || (a.slug < b.slug ? -1 : a.slug > b.slug ? 1 : 0))
    .map((p) => ({ petId: p.slug, nazev: petName(p.slug) ?? p.slug, stitek: petTag(p.stav, p.zaznam, t) ?? '' }));
}

export function petSummary(map: Mapa, f: MarkerFilter, t: T): string | null {
  if (!f.neMaxZeHry || !f.katalogPetu) return null;
  const { slugs, skryta } = mapPets(map);
  const states = slugs.map((s) => petMarkerState(s, f).stav);
  const n = states.filter((s) => s === 'chybi' || s === 'rozpracovany').length;
  if (!n) return t('mapa.souhrnVseMax');
  const m = states.filter((s) => s === 'chybi').length;
  const text = t('mapa.souhrnDoMax', { n, peti: t(n === 1 ? 'mapa.pet1' : n <= 4 ? 'mapa.pet2' : 'mapa.pet5'), m });
  return skryta ? `${text} ${t('mapa.souhrnVrstvaSkryta')}` : text;
}

export function missingPetsText(list: { nazev: string; stitek: string }[]): string {
  return list.map((p) => (p.stitek ? `${p.nazev} (${p.stitek})` : p.nazev)).join(', ');
}

export function petsOnMaps(maps: Mapa[]) {
  const out = new Map<string, { mapa: string; nazev: string; znacek: number }[]>();
  for (const map of maps) {
    const counts = new Map<string, number>();
    for (const z of map.vrstvy.flatMap((l) => l.znacky)) if (z.petId) counts.set(z.petId, (counts.get(z.petId) ?? 0) + 1);
    for (const [slug, n] of counts) out.set(slug, [...(out.get(slug) ?? []), { mapa: map.id, nazev: map.nazev, znacek: n }]);
  }
  return out;
}

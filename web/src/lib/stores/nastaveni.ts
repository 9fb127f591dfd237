// The settings record `nastaveni`: defaults, normalisation at every load and change, and the migrations of older forms.
import { normalizujRect, VSECHNY_OVERLAYE, type OverlayId, type OverlayRect } from '../overlay/rozlozeni';
import { normalizujVzhled, VYCHOZI_VZHLED, type OverlayLook } from '../overlay/vzhled';
import { VYCHOZI_ZKRATKY, type Akce } from '../zkratky/akcelerator';
import { detectLanguage, jeJazyk, type Jazyk } from '../texty/jazyk';

export interface Nastaveni {
  jazyk: Jazyk;
  region: string | null;
  predstih: Record<string, number>;
  zkratky: Record<Akce, string> & Record<string, string>;
  overlaye: Record<OverlayId, OverlayRect>;
  mojeHry: string[];
  uvodHotovo: boolean;
  vzhledOverlayu: OverlayLook;
  vzhledPrepsat: Partial<Record<OverlayId, OverlayLook>>;
}

export interface Prostredi {
  // The browser's language (navigator.language), for the default interface language.
  jazykProhlizece: string;
}

const jeObjekt = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export function vychoziNastaveni(p: Prostredi): Nastaveni {
  return normalizujNastaveni(null, p);
}

function zkratky(ulozene: unknown): Nastaveni['zkratky'] {
  const z: Record<string, unknown> = jeObjekt(ulozene) ? { ...ulozene } : {};
  if ('overlayTrasa' in z) {
    if (!('overlayMapa' in z)) z.overlayMapa = z.overlayTrasa;
    delete z.overlayTrasa;
  }
  // Older builds put the map on Alt+3, now the combat overlay's, and edit mode on combinations games take.
  if (z.overlayMapa === 'Alt+3') delete z.overlayMapa;
  if (z.rezimUprav === 'Alt+Shift+E' || z.rezimUprav === 'Ctrl+Shift+1') delete z.rezimUprav;
  const vysledek: Record<string, string> = { ...VYCHOZI_ZKRATKY };
  for (const [k, v] of Object.entries(z)) if (typeof v === 'string') vysledek[k] = v;
  return vysledek as Nastaveni['zkratky'];
}

function overlaye(ulozene: unknown): Nastaveni['overlaye'] {
  const o = jeObjekt(ulozene) ? ulozene : {};
  const vysledek = {} as Nastaveni['overlaye'];
  for (const id of VSECHNY_OVERLAYE) {
    let saved: Record<string, unknown> = jeObjekt(o[id]) ? { ...o[id] } : {};
    if (id === 'mapa') {
      saved = { ...(jeObjekt(o.trasa) ? o.trasa : {}), ...saved };
      if (saved.sirka === 280 && saved.vyska === 160) Object.assign(saved, { sirka: 560, vyska: 420 });
    }
    if (id === 'pety' && ((saved.sirka === 260 && saved.vyska === 220) || (saved.sirka === 300 && saved.vyska === 420)))
      Object.assign(saved, { sirka: 300, vyska: 540 });
    vysledek[id] = normalizujRect(id, saved);
  }
  return vysledek;
}

const POE2_OVERLAYE_IDS = ['poe2-krok', 'poe2-obchod', 'poe2-kurzy'] as const;

// The Path of Exile 2 overlays once had a look of their own outside the common look.
function migrujVzhledPoe2(ulozene: Record<string, unknown>, n: Nastaveni): void {
  const stary = ulozene.vzhledPoe2;
  if (!jeObjekt(stary)) return;
  if (POE2_OVERLAYE_IDS.some((id) => n.vzhledPrepsat[id])) return;
  const motiv = stary.motiv === 'svetly' || stary.motiv === 'pruhledny' ? stary.motiv : 'tmavy';
  const cislo = (v: unknown, od: number, po: number, vych: number) =>
    typeof v === 'number' && Number.isFinite(v) ? Math.min(po, Math.max(od, v)) : vych;
  const pruhlednost = cislo(stary.pruhlednost, 0.2, 1, 0.85);
  const pismo = cislo(stary.pismo, 0.8, 1.6, 1);
  if (motiv === 'tmavy' && pruhlednost === 0.85 && pismo === 1) return;
  const vzhled = normalizujVzhled({
    ...VYCHOZI_VZHLED,
    ...(motiv === 'svetly' ? { pozadi: '#e9edf3' } : {}),
    ...(motiv === 'pruhledny' ? { ramStyl: 'zadny' } : {}),
    velikost: Math.round(14 * pismo),
    velikostCisel: Math.round(13 * pismo)
  });
  for (const id of POE2_OVERLAYE_IDS) {
    n.vzhledPrepsat[id] = { ...vzhled };
    n.overlaye[id] = { ...n.overlaye[id], pruhlednost: motiv === 'pruhledny' ? 0 : pruhlednost };
  }
}

export function normalizujNastaveni(ulozene: unknown, p: Prostredi): Nastaveni {
  const u = jeObjekt(ulozene) ? ulozene : {};
  const predstih: Record<string, number> = {};
  if (jeObjekt(u.predstih)) for (const [k, v] of Object.entries(u.predstih)) if (typeof v === 'number') predstih[k] = v;
  const vzhledPrepsat: Nastaveni['vzhledPrepsat'] = {};
  if (jeObjekt(u.vzhledPrepsat))
    for (const id of VSECHNY_OVERLAYE) if (id in u.vzhledPrepsat) vzhledPrepsat[id] = normalizujVzhled(u.vzhledPrepsat[id]);
  const region = typeof u.region === 'string' ? u.region : null;
  const n: Nastaveni = {
    jazyk: jeJazyk(u.jazyk) ? u.jazyk : detectLanguage(p.jazykProhlizece),
    region,
    predstih,
    zkratky: zkratky(u.zkratky),
    overlaye: overlaye(u.overlaye),
    mojeHry: Array.isArray(u.mojeHry) ? u.mojeHry.filter((h): h is string => typeof h === 'string') : [],
    // Users from before the introduction existed had already chosen a region.
    uvodHotovo: typeof u.uvodHotovo === 'boolean' ? u.uvodHotovo : region !== null,
    vzhledOverlayu: normalizujVzhled(u.vzhledOverlayu),
    vzhledPrepsat
  };
  migrujVzhledPoe2(u, n);
  return n;
}

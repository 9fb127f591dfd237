// The game library: a fixed list in this order, with each game's tools.
export type Kategorie = 'timery' | 'mapa' | 'postava';

export interface Modul {
  id: string;
  kategorie: Kategorie;
  stitek?: 'live' | 'nove';
}

export interface Hra {
  id: string;
  nazev: string;
  hotova: boolean;
  web: boolean;
  moduly: Modul[];
}

// The Path of Exile 2 tools are a switch of this build.
export const POE2_ZAPNUTO = import.meta.env?.VITE_ZV_POE2 !== 'off';

const POE2_MODULY: Modul[] = [
  ...['poe2-pruvodce', 'poe2-postava', 'poe2-predmet', 'poe2-obchod', 'poe2-statistiky', 'poe2-kurzy', 'poe2-vyveska', 'poe2-kampan'].map(
    (id): Modul => ({ id, kategorie: 'postava', stitek: 'nove' })
  ),
  { id: 'poe2-nastaveni', kategorie: 'mapa' }
];

export function sestavKnihovnu(poe2: boolean): readonly Hra[] {
  return [
    {
      id: 'aion2',
      nazev: 'AION 2',
      hotova: true,
      web: true,
      moduly: [
        { id: 'timery', kategorie: 'timery', stitek: 'live' },
        { id: 'checklist', kategorie: 'timery' },
        { id: 'mapa', kategorie: 'mapa', stitek: 'nove' },
        { id: 'armory', kategorie: 'postava', stitek: 'nove' },
        { id: 'boj', kategorie: 'postava', stitek: 'nove' },
        { id: 'pety', kategorie: 'postava', stitek: 'nove' },
        { id: 'buffy', kategorie: 'postava', stitek: 'nove' },
        { id: 'overlaye', kategorie: 'mapa' }
      ]
    },
    { id: 'wowf', nazev: 'WoW Forever', hotova: false, web: true, moduly: [] },
    { id: 'poe2', nazev: 'Path of Exile 2', hotova: poe2, web: true, moduly: poe2 ? POE2_MODULY : [] },
    { id: 'gw3', nazev: 'Guild Wars 3', hotova: false, web: false, moduly: [] },
    { id: 'bpsr', nazev: 'Blue Protocol: Star Resonance', hotova: false, web: false, moduly: [] },
    { id: 'co', nazev: 'Chrono Odyssey', hotova: false, web: false, moduly: [] },
    { id: 'aac', nazev: 'ArcheAge Chronicles', hotova: false, web: false, moduly: [] },
    { id: 'dune', nazev: 'Dune: Awakening', hotova: false, web: false, moduly: [] },
    { id: 'farever', nazev: 'Farever', hotova: false, web: false, moduly: [] },
    { id: 'embers', nazev: 'Embers of the Uncrowned', hotova: false, web: false, moduly: [] },
    { id: 'tfd', nazev: 'The First Descendant', hotova: false, web: false, moduly: [] }
  ];
}

export const KNIHOVNA = sestavKnihovnu(POE2_ZAPNUTO);

export function najdiHru(id: string, knihovna: readonly Hra[] = KNIHOVNA): Hra {
  return knihovna.find((h) => h.id === id) ?? knihovna[0];
}

// The user's games in library order; when none of them exists, the ready games stand in.
export function mojeHry(ids: readonly string[], knihovna: readonly Hra[] = KNIHOVNA): Hra[] {
  const moje = knihovna.filter((h) => ids.includes(h.id));
  return moje.length ? moje : knihovna.filter((h) => h.hotova);
}

export function vsechnyModuly(knihovna: readonly Hra[] = KNIHOVNA): { hra: Hra; modul: Modul }[] {
  return knihovna.flatMap((hra) => hra.moduly.map((modul) => ({ hra, modul })));
}

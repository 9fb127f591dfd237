// The maps' part of the main controller: maps, layers and markers in mapy.json, the published maps,
// pets on the maps, calibration and own position, and the map overlay's events.
import { nextRefreshTime } from '../aktualizace/konfigurace';
import type { AppController } from '../ovladac/AppController.svelte';
import type { CastOvladace } from '../ovladac/casti';
import { ADRESY } from '../sluzba/adresy';
import { cachedFetchJson } from '../sluzba/stahovani';
import { SOUBORY, storeGet, storeSet } from '../stores/uloziste';
import { preloz, prelozKlic } from '../texty/preloz';
import { addMarkerToOwnLayer, mergePublishedMaps, type Mapa, type PublishedData } from './model';
import { drawnMarkers, gameFilterParts, missingPets, missingPetsText, petSummary, petsOnMaps, type DrawnMarker, type MarkerFilter, type PetView } from './peti';
import { calibrationClick, mapForZone, ownPosition, type CalAnswer, type CalPoint, type Calibration, type StatusPosition } from './prohlizec';
import { acceptActive, ChangedOnly, readMapStore, readPetNames } from './soubor';

type Klic = 'mapy' | 'aktivni' | 'mamPety' | 'jenDoMax' | 'sebrane' | 'skrytSebrane';

export const PETI_NAZVY = '/peti-nazvy.json';
const novyId = () => crypto.randomUUID();
const t = (k: string, p?: Record<string, string | number>) => prelozKlic(k, p);

export class MapyOvladac implements CastOvladace {
  mapy = $state<Mapa[]>([]);
  aktivniMapa = $state<string | null>(null);
  peti = $state<{ id: string; nazev: string }[]>([]);
  mamPety = $state<string[]>([]);
  jenChybejiciPeti = $state(true);
  sebrane = $state<string[]>([]);
  skrytSebrane = $state(false);
  zamerenyPet = $state<string | null>(null);
  kalibrace = $state<{ mapaId: string; body: CalPoint[] } | null>(null);
  nazvyPetu = $state<Map<string, string>>(new Map());

  private zapsane = new ChangedOnly();
  private zonaPetu: number | null | undefined = undefined;
  private zonaStavu: number | null | undefined = undefined;
  private posledniStav: unknown = null;
  private casPolohy: number | null = null;

  constructor(private readonly c: AppController) {
    c.rozsireni.obnovMapy = () => this.obnovMapyZv();
    c.rozsireni.prepniMapuPodleZony = () => this.podleHry();
    c.rozsireni.mapaUdalost = (u, d) => this.udalost(u, d);
  }

  async init(): Promise<void> {
    const get = (soubor: string, k: string) => storeGet(soubor, k).catch(() => null);
    const ulozene: Record<string, unknown> = {};
    for (const k of ['mapy', 'aktivni', 'mamPety', 'jenDoMax', 'sebrane', 'skrytSebrane'] as const) {
      const v = await get(SOUBORY.mapy, k);
      if (v !== null) {
        ulozene[k] = v;
        // What the file holds already needs no write.
        this.zapsane.changed(k, v);
      }
    }
    const trasy = Array.isArray(ulozene.mapy) ? null : { trasy: await get(SOUBORY.trasy, 'trasy'), aktivni: await get(SOUBORY.trasy, 'aktivni') };
    const s = readMapStore(ulozene, trasy, novyId);
    this.mapy = s.mapy;
    this.aktivniMapa = s.aktivni;
    this.mamPety = s.mamPety;
    this.jenChybejiciPeti = s.jenDoMax;
    this.sebrane = s.sebrane;
    this.skrytSebrane = s.skrytSebrane;
    void this.nactiNazvyPetu();
  }

  private async nactiNazvyPetu(): Promise<void> {
    try {
      const r = await fetch(PETI_NAZVY);
      if (r.ok) this.nazvyPetu = readPetNames(await r.json());
    } catch {
      // Without the table the maps know the published pets only.
    }
  }

  private async zapis(k: Klic, hodnota: unknown): Promise<void> {
    if (!this.zapsane.changed(k, hodnota)) return;
    await storeSet(SOUBORY.mapy, k, hodnota);
  }

  get aktivni(): Mapa | null {
    return this.mapy.find((m) => m.id === this.aktivniMapa) ?? null;
  }

  async ulozMapy(mapy: Mapa[], aktivni: string | null = this.aktivniMapa): Promise<void> {
    this.mapy = mapy;
    this.aktivniMapa = aktivni !== null && mapy.some((m) => m.id === aktivni) ? aktivni : null;
    await this.zapis('mapy', $state.snapshot(this.mapy));
    await this.zapis('aktivni', this.aktivniMapa);
    await this.c.rozesliStav();
  }

  private async nastav(k: Klic, hodnota: unknown): Promise<void> {
    await this.zapis(k, hodnota);
    await this.c.rozesliStav();
  }

  // --- Pets on the maps

  nazevPetu(slug: string): string | undefined {
    return this.peti.find((p) => p.id === slug)?.nazev ?? this.nazvyPetu.get(slug);
  }

  get petView(): PetView | null {
    const v = this.c.petyZeHry;
    return v && typeof v === 'object' ? (v as PetView) : null;
  }

  get filtr(): MarkerFilter {
    const katalog = new Set([...this.nazvyPetu.keys(), ...this.peti.map((p) => p.id)]);
    return {
      jenChybejiciPeti: this.jenChybejiciPeti,
      mamPety: this.mamPety,
      sebrane: this.sebrane,
      skrytSebrane: this.skrytSebrane,
      ...gameFilterParts(this.petView, katalog)
    };
  }

  znackyMapy(map: Mapa): (DrawnMarker & { zvyraznena?: boolean })[] {
    return drawnMarkers(map, this.filtr, (s) => this.nazevPetu(s), t).map((z) =>
      this.zamerenyPet && z.petId === this.zamerenyPet ? { ...z, zvyraznena: true } : z
    );
  }

  souhrnPetu(map: Mapa): string | null {
    return petSummary(map, this.filtr, t);
  }

  chybejiciPeti(map: Mapa) {
    return missingPets(map, this.filtr, (s) => this.nazevPetu(s), t);
  }

  get petyNaMapach() {
    return petsOnMaps(this.mapy);
  }

  async ukazPetaNaMape(slug: string, mapId?: string): Promise<void> {
    const target =
      this.mapy.find((m) => m.id === mapId) ??
      this.mapy.find((m) => m.vrstvy.some((l) => l.znacky.some((z) => z.petId === slug))) ??
      this.aktivni;
    this.zamerenyPet = slug;
    if (!this.jenChybejiciPeti) await this.nastavJenChybejici(true);
    if (!target) return;
    const upravena = { ...target, vrstvy: target.vrstvy.map((l) => (l.znacky.some((z) => z.petId) ? { ...l, viditelna: true } : l)) };
    await this.ulozMapy(this.mapy.map((m) => (m.id === target.id ? upravena : m)), target.id);
  }

  async prepniPeta(slug: string): Promise<void> {
    this.mamPety = this.mamPety.includes(slug) ? this.mamPety.filter((s) => s !== slug) : [...this.mamPety, slug];
    await this.nastav('mamPety', [...this.mamPety]);
  }

  // The account sync brings the whole list.
  async nastavMamPety(list: string[]): Promise<void> {
    this.mamPety = list;
    await this.nastav('mamPety', [...list]);
  }

  async prepniSebranou(id: string): Promise<void> {
    await this.nastavSebrane(this.sebrane.includes(id) ? this.sebrane.filter((s) => s !== id) : [...this.sebrane, id]);
  }

  async nastavSebrane(list: string[]): Promise<void> {
    this.sebrane = list;
    await this.nastav('sebrane', [...list]);
  }

  async nastavSkrytSebrane(on: boolean): Promise<void> {
    this.skrytSebrane = on;
    await this.nastav('skrytSebrane', on);
  }

  async nastavJenChybejici(on: boolean): Promise<void> {
    this.jenChybejiciPeti = on;
    await this.nastav('jenDoMax', on);
  }

  pocetVlastnichVrstev(): number {
    return this.mapy.reduce((n, m) => n + m.vrstvy.filter((l) => l.zdroj === 'vlastni').length, 0);
  }

  // --- The map overlay's events

  async znackaZOverlaye(payload: unknown): Promise<void> {
    const map = this.aktivni;
    if (!map) return;
    try {
      const d = (payload ?? {}) as Record<string, unknown>;
      const input = { x: Number(d.x), y: Number(d.y), ikona: d.ikona, nazev: typeof d.nazev === 'string' ? d.nazev : '' };
      const nova = addMarkerToOwnLayer(map, input, preloz('mapa.mojeVrstva'), novyId);
      await this.ulozMapy(this.mapy.map((m) => (m.id === map.id ? nova : m)));
    } catch (e) {
      const klic = e instanceof Error && e.message.startsWith('mapa.') ? e.message : 'mapa.chybaZnacky';
      this.c.oznam(prelozKlic(klic), 'mapa-znacka');
    }
  }

  private udalost(u: string, d: unknown): void {
    if (u === 'mapa-znacka') void this.znackaZOverlaye(d);
    else if (u === 'mapa-sebrano' && typeof d === 'string') void this.prepniSebranou(d);
    else if (u === 'mapa-aktivni') {
      // An id that names no map would leave the overlay and the page showing nothing.
      const id = acceptActive(this.mapy, d);
      if (id !== undefined) void this.ulozMapy(this.mapy, id);
    }
  }

  // --- Published maps

  async obnovMapyZv(): Promise<void> {
    const r = await cachedFetchJson<PublishedData>(`${ADRESY.aion2Web}/app/mapy/aion2.json`, 'mapy-zv', 24);
    this.c.dalsiMapyZv = nextRefreshTime(Date.now(), r.data ? 24 : 1);
    const data = r.data;
    if (!data || typeof data !== 'object' || data.verze !== 1) return;
    this.peti = (Array.isArray(data.peti) ? data.peti : []).filter((p) => p && typeof p.id === 'string' && typeof p.nazev === 'string');
    const mapy = mergePublishedMaps(this.mapy, data);
    await this.ulozMapy(mapy, this.aktivniMapa ?? mapy.find((m) => m.zdroj === 'zv')?.id ?? null);
  }

  // --- Zone, position and calibration

  private get status(): StatusPosition | null {
    return this.c.stavCteni as StatusPosition | null;
  }

  private podleHry(): void {
    const view = this.petView;
    const stav = this.c.stavCteni;
    if (stav !== this.posledniStav) {
      this.posledniStav = stav;
      const s = stav as StatusPosition | null;
      const cas = s?.poloha?.cas_ms ?? null;
      if (cas !== this.casPolohy) {
        this.casPolohy = cas;
        if (this.aktivni?.kalibrace) void this.c.rozesliStav();
      }
      const zona = s?.mapa ?? null;
      if (!view && zona !== this.zonaStavu) this.prepniMapuPodleZony(zona, this.zonaStavu ?? null);
      this.zonaStavu = zona;
    }
    if (view) {
      const zona = typeof view.mapa === 'number' ? view.mapa : null;
      if (zona !== this.zonaPetu) this.prepniMapuPodleZony(zona, this.zonaPetu ?? null);
      this.zonaPetu = zona;
    }
  }

  prepniMapuPodleZony(zona: number | null, predchozi: number | null): void {
    const cil = mapForZone(zona, predchozi, this.aktivniMapa, this.mapy.map((m) => m.id));
    if (cil) void this.ulozMapy(this.mapy, cil);
  }

  mojePoloha(map: Mapa) {
    return ownPosition(map.kalibrace as Calibration | undefined, this.status, this.c.ted);
  }

  zacniKalibraci(mapaId: string): void {
    this.kalibrace = { mapaId, body: [] };
  }

  zrusKalibraci(): void {
    this.kalibrace = null;
  }

  async bodKalibrace(mx: number, my: number): Promise<CalAnswer> {
    const k = this.kalibrace;
    if (!k) return 'dalsi';
    const r = calibrationClick(k.body, this.status, mx, my, Date.now());
    if (r.answer === 'hotovo' && r.kalibrace) {
      this.kalibrace = null;
      await this.ulozMapy(this.mapy.map((m) => (m.id === k.mapaId ? { ...m, kalibrace: r.kalibrace } : m)));
    } else this.kalibrace = { mapaId: k.mapaId, body: r.body };
    return r.answer;
  }

  async smazKalibraci(mapaId: string): Promise<void> {
    await this.ulozMapy(this.mapy.map((m) => { if (m.id !== mapaId) return m; const { kalibrace: _, ...bez } = m; return bez; }));
  }

  doStavu(): Record<string, unknown> {
    const map = this.aktivni;
    return {
      mapy: this.mapy.map((m) => ({ id: m.id, nazev: m.nazev })),
      aktivniMapa: this.aktivniMapa,
      mapa: map
        ? {
            nazev: map.nazev,
            obrazek: map.obrazek,
            znacky: this.znackyMapy(map).map((z) => ({
              id: z.id, x: z.x, y: z.y, ikona: z.ikona, nazev: z.nazev, poznamka: z.poznamka, obr: z.obr, sebrano: z.sebrano,
              ...(z.stitek ? { stitek: z.stitek } : {}),
              ...(z.stavPetu ? { stavPetu: z.stavPetu } : {})
            })),
            souhrnPetu: this.souhrnPetu(map),
            chybejiciPeti: missingPetsText(this.chybejiciPeti(map)),
            ja: this.mojePoloha(map)
          }
        : null
    };
  }
}

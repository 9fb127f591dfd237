// The character lookups of the main window: the combat-power cache behind the meter's rows, the
// publisher's hosts, the user's own characters, the live equipment from the game and the hand-off
// of a name from the meter to the lookup screen.
import type { AppController } from '../ovladac/AppController.svelte';
import type { CastOvladace } from '../ovladac/casti';
import { invoke } from '../most';
import type { MeterStatus } from '../boj/zaznamy';
import { isOwnPlaceholder } from '../boj/popisky';
import { najdiRegion, type Region } from '../regiony/regiony';
import { poslouchej } from '../shell/event';
import * as store from '../shell/store';
import { LOKALNI, ctiLokalni, smazLokalni, zapisLokalni } from '../stores/lokalni';
import { SOUBORY, storeGet, storeSet } from '../stores/uloziste';
import { DOMENA_SLUZBY } from '../sluzba/adresy';
import { cachedFetchJson } from '../sluzba/stahovani';
import type { CachedResult } from '../sit/cachedFetchJson';
import { KLIC_KMENU, kmenPostavy, zaradKmen } from './orezCache';
import { CpLookupCache, KLIC_CP } from './cpCache';
import { shellGet } from './http';
import { addOwn, markedName, ownKey, readOwnCharacters, removeOwn, type OwnCharacter } from './postavy';
import { parseCharacter, parseSearch, parseServers, type SearchHit } from './parsery';
import { characterUrl, fetchPublisherJson, searchUrl, serverListUrl, VYCHOZI_HOSTY, type PublisherHosts } from './vydavatel';
import type { EquipmentView } from './vybava';

function loguj(co: string, e?: unknown) {
  console.warn(`${co}:`, e);
}

// The service's own web site (character pages, the summary's closing line): the build's main web address.
export const VYCHOZI_WEB = DOMENA_SLUZBY;

export function readHosts(v: unknown): PublisherHosts {
  const o = v && typeof v === 'object' ? (v as Record<string, unknown>) : {};
  const https = (x: unknown, d: string) => (typeof x === 'string' && /^https?:\/\//.test(x) ? x : d);
  return { hledani: https(o.hledani, VYCHOZI_HOSTY.hledani), api: https(o.api, VYCHOZI_HOSTY.api), apiTw: https(o.apiTw, VYCHOZI_HOSTY.apiTw) };
}

// Removes a key from cache.json (the store helper has only get and set).
async function smazZCache(klic: string): Promise<void> {
  const rid = await store.nactiSoubor(SOUBORY.cache);
  await invoke('plugin:store|delete', { rid, key: klic });
  await store.uloz(rid);
}

export class ArmoryOvladac implements CastOvladace {
  hosty = $state<PublisherHosts>(VYCHOZI_HOSTY);
  web = $state(VYCHOZI_WEB);
  // Bumped whenever the combat-power cache changes, so views that read it redraw.
  cpVerze = $state(0);
  predani = $state<{ jmeno: string; server: number | null } | null>(null);
  zive = $state<EquipmentView | null>(null);
  ziveCas = $state(0);
  oznacena = $state<string | null>(ctiLokalni(LOKALNI.mojePostava));
  readonly cp: CpLookupCache;

  constructor(private readonly c: AppController) {
    this.cp = new CpLookupCache({
      now: () => Date.now(),
      storage: {
        getItem: (k) => ctiLokalni(k),
        setItem: (k, v) => zapisLokalni(k, v),
        removeItem: (k) => smazLokalni(k)
      },
      search: (r, jmeno, server) => this.hledej(r, jmeno, server),
      info: async (r, hit) => parseCharacter(await this.stahni(characterUrl(this.hosty, r, 'info', hit.characterId, hit.serverId)), {}),
      log: loguj
    });
    this.cp.subscribe(() => this.cpVerze++);
    c.rozsireni.zjistiSiluHracu = () => {};
    // The introduction's character step.
    c.rozsireni.hledejPostavy = async (regionId, jmeno, server) => {
      const r = najdiRegion(regionId);
      if (!r) return [];
      return (await this.hledej(r, jmeno, server)).map((h) => ({
        region: r.id,
        serverId: h.serverId,
        characterId: h.characterId,
        jmeno: h.jmeno,
        serverNazev: h.serverNazev,
        uroven: h.level ?? 0
      }));
    };
    c.rozsireni.serveryRegionu = async (regionId) => {
      const r = najdiRegion(regionId);
      return r ? parseServers(await this.servery(r)).map((s) => ({ id: s.serverId, nazev: s.nazev })) : [];
    };
    c.rozsireni.ulozMojiPostavu = async (p) => {
      const { region, serverId, characterId, jmeno, serverNazev } = p;
      await this.pridej({ region, serverId, characterId, jmeno, serverNazev });
    };
  }

  async init(): Promise<void> {
    this.hosty = readHosts(await storeGet(SOUBORY.nastaveni, 'vydavatel').catch(() => null));
    const web = await storeGet<string>(SOUBORY.nastaveni, 'webSluzby').catch(() => null);
    if (typeof web === 'string' && web) this.web = web;
    poslouchej<EquipmentView>('boj-vybava', (v) => this.prijmiVybavu(v));
    poslouchej<MeterStatus>('boj-stav', (s) => this.dohledejRadky(s));
    if (typeof window !== 'undefined')
      window.addEventListener('storage', (e) => {
        if (e.key === KLIC_CP) this.cp.reload();
      });
  }

  get mojePostavy(): OwnCharacter[] {
    return readOwnCharacters(this.c.mojePostavy);
  }

  private stahni(url: string): Promise<unknown> {
    return fetchPublisherJson(shellGet, url);
  }

  async hledej(r: Region, jmeno: string, server: number | null): Promise<SearchHit[]> {
    return parseSearch(await this.stahni(searchUrl(this.hosty, r, jmeno, server)));
  }

  async servery(r: Region): Promise<unknown> {
    const url = serverListUrl(this.hosty, r);
    if (!url) return null;
    return (await this.cached(url, `servery-${r.id}`, 24)).data;
  }

  async cached(url: string, klic: string, hodin: number): Promise<CachedResult> {
    const r = await cachedFetchJson(url, klic, hodin);
    const kmen = kmenPostavy(klic);
    if (kmen && !r.zCache) await this.orezPostavy(kmen).catch((e) => loguj('cache.json', e));
    return r;
  }

  private async orezPostavy(kmen: string): Promise<void> {
    const { kmeny, odebrane } = zaradKmen(await storeGet(SOUBORY.cache, KLIC_KMENU), kmen);
    await storeSet(SOUBORY.cache, KLIC_KMENU, kmeny);
    for (const k of odebrane) {
      await smazZCache(`${k}-info`);
      await smazZCache(`${k}-vybava`);
    }
  }

  prijmiVybavu(v: EquipmentView | null): void {
    if (!v) return;
    this.zive = v;
    this.ziveCas = Date.now();
  }

  async nactiZivou(): Promise<void> {
    const v = await invoke<EquipmentView | null>('boj_vybava').catch(() => null);
    if (v && !this.zive) this.prijmiVybavu(v);
  }

  // Every row of the live fight but the user's own placeholder gets its combat power looked up.
  dohledejRadky(s: MeterStatus | null): void {
    for (const r of s?.souboj?.radky ?? []) {
      if (!isOwnPlaceholder(r.nazev, r.ja)) this.cp.dohledej(this.c.region, r.nazev, r.server_id);
    }
  }

  async ulozPostavy(list: OwnCharacter[]): Promise<void> {
    this.c.mojePostavy = list;
    await storeSet(SOUBORY.postavy, 'moje', list);
  }

  async pridej(p: OwnCharacter): Promise<void> {
    await this.ulozPostavy(addOwn(this.mojePostavy, p));
  }

  async odeber(klic: string): Promise<void> {
    await this.ulozPostavy(removeOwn(this.mojePostavy, klic));
    if (this.oznacena === klic) await this.oznac(null);
  }

  async oznac(klic: string | null): Promise<void> {
    this.oznacena = klic;
    if (klic) zapisLokalni(LOKALNI.mojePostava, klic);
    else smazLokalni(LOKALNI.mojePostava);
    await this.mojePostavaCteni();
  }

  async mojePostavaCteni(): Promise<void> {
    const jmeno = markedName(this.mojePostavy, this.oznacena);
    await invoke('boj_moje_postava', { jmeno }).catch((e) => loguj('boj_moje_postava', e));
  }

  predej(jmeno: string, server: number | null): void {
    this.predani = { jmeno, server };
  }

  static klic(p: OwnCharacter): string {
    return ownKey(p);
  }
}

// The lookup screen's state: the search, the open character and its card, the tab.
import type { Region } from '../regiony/regiony';
import type { ArmoryOvladac } from './ovladac.svelte';
import { parseCharacter, parseServers, type ArmoryCharacter, type SearchHit, type ServerEntry } from './parsery';
import { ownKey, type OwnCharacter } from './postavy';
import { characterUrl } from './vydavatel';

function loguj(co: string, e?: unknown) {
  console.warn(`${co}:`, e);
}

export class ArmoryStranka {
  jmeno = $state('');
  server = $state<number | null>(null);
  servery = $state<ServerEntry[]>([]);
  hledam = $state(false);
  vysledky = $state<SearchHit[] | null>(null);
  chybaHledani = $state(false);
  otevrena = $state<OwnCharacter | null>(null);
  karta = $state<ArmoryCharacter | null>(null);
  nacitam = $state(false);
  chybaKarty = $state<string | null>(null);
  zCache = $state(false);
  zalozka = $state<'prehled' | 'zlepsit'>('prehled');
  private otevreni = 0;

  constructor(
    private readonly armory: ArmoryOvladac,
    private readonly region: () => Region | null
  ) {}

  async start(): Promise<void> {
    const r = this.region();
    if (!r) return;
    const predani = this.armory.predani;
    if (predani) {
      this.armory.predani = null;
      this.jmeno = predani.jmeno;
      this.server = predani.server;
      void this.hledej();
    } else {
      const prvni = this.armory.mojePostavy.find((p) => p.region === r.id);
      if (prvni) void this.otevri(prvni);
    }
    try {
      this.servery = parseServers(await this.armory.servery(r));
    } catch (e) {
      loguj('servery', e);
    }
  }

  async hledej(): Promise<void> {
    const r = this.region();
    const jmeno = this.jmeno.trim();
    if (!r || !jmeno || this.hledam) return;
    this.hledam = true;
    this.chybaHledani = false;
    try {
      this.vysledky = await this.armory.hledej(r, jmeno, this.server);
    } catch (e) {
      loguj('hledání selhalo', e);
      this.vysledky = null;
      this.chybaHledani = true;
    } finally {
      this.hledam = false;
    }
  }

  async pridej(hit: SearchHit): Promise<void> {
    const r = this.region();
    if (!r) return;
    const p: OwnCharacter = { region: r.id, serverId: hit.serverId, characterId: hit.characterId, jmeno: hit.jmeno, serverNazev: hit.serverNazev };
    await this.armory.pridej(p);
    this.jmeno = '';
    this.vysledky = null;
    await this.otevri(p);
  }

  async otevri(p: OwnCharacter, vynutit = false): Promise<void> {
    const r = this.region();
    if (!r) return;
    const cislo = ++this.otevreni;
    this.otevrena = p;
    this.nacitam = true;
    this.chybaKarty = null;
    const kmen = `postava-${r.id}-${p.serverId}-${p.characterId}`;
    const hodin = vynutit ? 0 : 1;
    const h = this.armory.hosty;
    const [info, vybava] = await Promise.all([
      this.armory.cached(characterUrl(h, r, 'info', p.characterId, p.serverId), `${kmen}-info`, hodin),
      this.armory.cached(characterUrl(h, r, 'equipment', p.characterId, p.serverId), `${kmen}-vybava`, hodin)
    ]);
    if (cislo !== this.otevreni) return;
    this.nacitam = false;
    this.zCache = (info.chybaSite && info.zCache) || (vybava.chybaSite && vybava.zCache);
    try {
      this.karta = parseCharacter(info.data, vybava.data);
    } catch {
      this.karta = null;
      this.chybaKarty = info.data !== null ? 'armory.nenalezena' : 'armory.chyba';
    }
  }

  async odeber(p: OwnCharacter): Promise<void> {
    await this.armory.odeber(ownKey(p));
    if (this.otevrena && ownKey(this.otevrena) === ownKey(p)) {
      this.otevrena = null;
      this.karta = null;
    }
  }
}

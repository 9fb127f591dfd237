// The account's part of the main controller: the `ucet` object, observable, fed with the synced sections.
import { invoke, listen } from '../most';
import { moduleEnabled } from '../aktualizace/konfigurace';
import type { AppController } from '../ovladac/AppController.svelte';
import type { CastOvladace } from '../ovladac/casti';
import { fetch as httpFetch } from '../shell/http';
import { otevriOdkaz } from '../shell/otevirac';
import { ADRESY } from '../sluzba/adresy';
import { sHlavickouBuildu } from '../sluzba/stahovani';
import { SOUBORY, storeGet, storeSet } from '../stores/uloziste';
import { currentLanguage, prelozKlic } from '../texty/preloz';
import { applyMapsSection, checklistSection, mapsSection, readChecklistSection } from './sekce';
import type { Section, SyncSource } from './sync';
import { Ucet, type StavSync } from './ucet';

// Sections a tool owns register how to read and apply them; a section nobody registered syncs as empty.
export interface SekceNastroje {
  ziskej(): unknown;
  aplikuj(data: unknown): Promise<void>;
}

export class UcetOvladac implements CastOvladace {
  stavSync = $state<StavSync>('odhlasen');
  jmeno = $state<string | null>(null);
  chyba = $state('');
  posledni = $state<number | null>(null);
  profil = $state<Ucet['profil']>(null);
  prihlasen = $state(false);
  readonly ucet: Ucet;
  private sekce = new Map<Section, SekceNastroje>();

  constructor(private readonly c: AppController) {
    const source: SyncSource = {
      ziskej: (s) => this.sekce.get(s)?.ziskej() ?? null,
      aplikuj: async (s, data) => {
        await this.sekce.get(s)?.aplikuj(data);
      }
    };
    this.ucet = new Ucet({
      invoke: (cmd, args) => invoke(cmd, args),
      listen: (e, h) => listen(e, h),
      openUrl: (u) => otevriOdkaz(u),
      http: async (method, url, headers, body) => {
        const r = await httpFetch(url, { method, headers, body: body === undefined ? undefined : JSON.stringify(body), connectTimeout: 10_000 });
        return { status: r.status, json: () => r.json() };
      },
      buildHeaders: (url, h) => sHlavickouBuildu(url, h),
      store: { get: (k) => storeGet(SOUBORY.ucet, k), set: (k, v) => storeSet(SOUBORY.ucet, k, v) },
      crypto: globalThis.crypto as unknown as ConstructorParameters<typeof Ucet>[0]['crypto'],
      source,
      web: ADRESY.hlavniWeb,
      api: ADRESY.hlavniWeb,
      avatarHost: new URL(ADRESY.avatary).host,
      jazyk: () => currentLanguage(),
      zapnuty: () => this.zapnuty,
      now: () => Date.now(),
      random: () => Math.random(),
      setTimeout: (f, ms) => setTimeout(f, ms),
      clearTimeout: (t) => clearTimeout(t as ReturnType<typeof setTimeout>),
      prevzato: (sekce) =>
        c.oznam(prelozKlic('ucet.prevzato', { sekce: sekce.map((s) => prelozKlic(`ucet.sekce_${s}`)).join(', ') }), 'ucet-prevzato')
    });
    this.ucet.onChange(() => this.zrcadli());
    this.registruj('checklist', {
      ziskej: () => {
        const ck = c.casti.checklist;
        return checklistSection($state.snapshot(ck.vlastni), $state.snapshot(ck.checklistStav));
      },
      aplikuj: async (data) => {
        const d = readChecklistSection(data);
        await c.casti.checklist.nastavZeSynchronizace(d.vlastni, d.stav);
      }
    });
    this.registruj('mapy', {
      ziskej: () => {
        const m = c.casti.mapa;
        return mapsSection(
          { mapy: $state.snapshot(m.mapy), mamPety: $state.snapshot(m.mamPety), sebrane: $state.snapshot(m.sebrane), jenChybejici: m.jenChybejiciPeti, skrytSebrane: m.skrytSebrane },
          this.ucet.cizi
        );
      },
      aplikuj: async (data) => {
        const m = c.casti.mapa;
        const { state, cizi } = applyMapsSection(
          { mapy: $state.snapshot(m.mapy), mamPety: m.mamPety, sebrane: m.sebrane, jenChybejici: m.jenChybejiciPeti, skrytSebrane: m.skrytSebrane },
          data
        );
        this.ucet.cizi = cizi;
        await storeSet(SOUBORY.ucet, 'ciziVrstvy', cizi);
        await m.nastavMamPety(state.mamPety);
        await m.nastavSebrane(state.sebrane);
        await m.nastavJenChybejici(state.jenChybejici);
        await m.nastavSkrytSebrane(state.skrytSebrane);
        await m.ulozMapy(state.mapy);
      }
    });
    this.registruj('postavy', {
      ziskej: () => ({ moje: $state.snapshot(c.mojePostavy) }),
      aplikuj: async (data) => {
        const moje = (data as { moje?: unknown } | null)?.moje;
        c.mojePostavy = Array.isArray(moje) ? moje : [];
        await storeSet(SOUBORY.postavy, 'moje', $state.snapshot(c.mojePostavy));
      }
    });
  }

  registruj(sekce: Section, s: SekceNastroje): void {
    this.sekce.set(sekce, s);
  }

  get zapnuty(): boolean {
    return moduleEnabled(this.c.konfigurace, 'ucet', null);
  }

  private zrcadli(): void {
    const u = this.ucet;
    this.stavSync = u.stavSync;
    this.jmeno = u.jmeno;
    this.chyba = u.chyba;
    this.posledni = u.posledni;
    this.profil = u.profil;
    this.prihlasen = u.prihlasen;
    this.c.jmenoUctu = u.prihlasen ? u.jmeno : null;
  }

  async init(): Promise<void> {
    await this.ucet.init();
  }

  doStavu(): Record<string, unknown> {
    return {};
  }
}

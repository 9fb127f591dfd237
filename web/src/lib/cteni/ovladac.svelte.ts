// Game reading in the main window: consent, the automatic and manual start, the manual stop, the
// feature switches and the recordings. The rules live in ./rizeni.ts and ./stav.ts.
import type { AppController, Funkce as NazevFunkce } from '../ovladac/AppController.svelte';
import type { CastOvladace } from '../ovladac/casti';
import { invoke } from '../most';
import { markedName, readOwnCharacters } from '../armory/postavy';
import type { MeterStatus } from '../boj/zaznamy';
import { LOKALNI, ctiLokalni, smazLokalni, zapisLokalni } from '../stores/lokalni';
import * as rizeni from './rizeni';
import { overlaysOfFeature, readingState, type ReadingState } from './stav';

function loguj(co: string, e?: unknown) {
  console.warn(`${co}:`, e);
}

const sessionStore: rizeni.KeyStorage = {
  getItem: (k) => sessionStorage.getItem(k),
  setItem: (k, v) => sessionStorage.setItem(k, v),
  removeItem: (k) => sessionStorage.removeItem(k)
};
const localStore: rizeni.KeyStorage = {
  getItem: (k) => ctiLokalni(k),
  setItem: (k, v) => zapisLokalni(k, v),
  removeItem: (k) => smazLokalni(k)
};

export class CteniOvladac implements CastOvladace {
  // The buffs tool's alert tracker plugs in here.
  resetBuffAlerts: () => void = () => {};
  feedBuffAlerts: (rows: unknown[]) => void = () => {};

  constructor(private readonly c: AppController) {
    c.rozsireni.spustCteniPokudLze = (zrusit) => rizeni.spustCteniPokudLze(this.deps(), zrusit);
    c.nastavFunkci = (f, zapnout) => this.nastavFunkci(f, zapnout);
    c.rozsireni.odvolejSouhlas = () => this.odvolejSouhlas();
  }

  // The automatic start at program start is the frame's own call of spustCteniPokudLze, made once every
  // part has started; nothing else to do here.
  init(): void {}

  private deps(): rizeni.ReadingDeps {
    const c = this.c;
    return {
      invoke: (name, args) => invoke(name, args ?? {}),
      local: localStore,
      session: sessionStore,
      sleep: (ms) => new Promise((r) => setTimeout(r, ms)),
      log: loguj,
      funkce: () => ({ ...c.funkce }),
      cteniPovoleno: () => this.povoleno,
      povinnaAktualizace: () => c.stavStartu === 'povinna',
      region: () => c.nastaveni.region ?? null,
      mojePostava: () => markedName(readOwnCharacters(c.mojePostavy), ctiLokalni(LOKALNI.mojePostava)),
      resetBuffAlerts: () => this.resetBuffAlerts(),
      feedBuffAlerts: (rows) => this.feedBuffAlerts(rows),
      setStatus: (s) => (c.stavCteni = s as unknown as Record<string, unknown>)
    };
  }

  get status(): MeterStatus | null {
    return this.c.stavCteni as unknown as MeterStatus | null;
  }

  get petyZapnuty(): boolean {
    return this.c.modulZapnuty('aion2.pety');
  }

  get povoleno(): boolean {
    return this.c.modulZapnuty('aion2.boj') || this.petyZapnuty;
  }

  get stav(): ReadingState {
    return readingState(this.povoleno, this.c.funkce, this.c.souhlasCteni, this.status);
  }

  async potvrdSouhlas(): Promise<void> {
    this.c.souhlasCteni = true;
    zapisLokalni(LOKALNI.souhlas, '1');
    await rizeni.spustCteniPokudLze(this.deps(), true);
  }

  async odvolejSouhlas(): Promise<void> {
    this.c.souhlasCteni = false;
    smazLokalni(LOKALNI.souhlas);
    await invoke('boj_zastav').catch((e) => loguj('boj_zastav', e));
    await this.c.obnovStavCteni();
  }

  // Its error reaches the page, which shows it.
  spustCteniRucne(): Promise<void> {
    return rizeni.spustCteniRucne(this.deps());
  }

  zastavCteni(): Promise<void> {
    return rizeni.zastavCteni(this.deps());
  }

  async nastavFunkci(f: NazevFunkce, zapnout: boolean): Promise<void> {
    const c = this.c;
    c.funkce = { ...c.funkce, [f]: zapnout };
    zapisLokalni(LOKALNI.funkceCteni, JSON.stringify(c.funkce));
    if (!zapnout) {
      if (f === 'buffy') {
        c.rozsireni.prijmiBuffy(null);
        this.resetBuffAlerts();
      }
      if (f === 'pety') c.petyZeHry = null;
      for (const id of overlaysOfFeature(f)) {
        if (c.nastaveni.overlaye[id as keyof typeof c.nastaveni.overlaye]?.zapnuto)
          await c.prepniOverlay(id as Parameters<AppController['prepniOverlay']>[0]);
      }
    }
    await invoke('boj_funkce', { funkce: { ...c.funkce } }).catch((e) => loguj('boj_funkce', e));
    if (zapnout) await rizeni.spustCteniPokudLze(this.deps(), false);
    await c.obnovStavCteni();
  }

  // --- Recordings and the administrator step (settings page)

  async nahravat(zap: boolean): Promise<void> {
    try {
      await invoke('boj_nahravat', { zap });
    } finally {
      await this.c.obnovStavCteni();
    }
  }

  async otevriNahravky(): Promise<void> {
    try {
      await invoke('boj_otevri_nahravky');
    } finally {
      await this.c.obnovStavCteni();
    }
  }

  async smazNahravky(): Promise<number> {
    try {
      return (await invoke<number>('boj_smaz_nahravky')) ?? 0;
    } finally {
      await this.c.obnovStavCteni();
    }
  }

  restartJakoSpravce(): Promise<unknown> {
    return invoke('restart_jako_spravce');
  }
}

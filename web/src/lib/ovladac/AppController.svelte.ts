// The one controller of the main window's page: settings, shared state, the program's and the overlays'
// events, the 30 s loop, overlays and global shortcuts. Tools attach their parts through ./casti.ts and
// fill the operations they own through ./rozsireni.ts.
import { invoke } from '../most';
import { POE2_ZAPNUTO } from '../hry/knihovna';
import { posliNotifikaci } from '../notifikace/posliNotifikaci';
import { AION2_OVERLAYE, idOverlayu, normalizujRect, vychoziRect, type OverlayId } from '../overlay/rozlozeni';
import { normalizujVzhled } from '../overlay/vzhled';
import { najdiRegion, regionNazev, type Region } from '../regiony/regiony';
import * as app from '../shell/app';
import { poslouchej, posliVsem } from '../shell/event';
import * as okno from '../shell/okno';
import * as zkratky from '../shell/zkratky';
import { LOKALNI, ctiLokalni, zapisLokalni } from '../stores/lokalni';
import { normalizujNastaveni, vychoziNastaveni, type Nastaveni } from '../stores/nastaveni';
import { SOUBORY, storeGet, storeSet } from '../stores/uloziste';
import { currentLanguage, preloz, setLanguage } from '../texty/preloz';
import { akceSestaveni, normalizujAkcelerator, type Akce } from '../zkratky/akcelerator';
import { TOVARNY_CASTI, type CastOvladace, type Casti } from './casti';
import { vychoziRozsireni, type Rozsireni } from './rozsireni';

export type Funkce = 'dps' | 'pety' | 'buffy' | 'vybava';
export const FUNKCE: readonly Funkce[] = ['dps', 'pety', 'buffy', 'vybava'];

// Overlays that show what game reading gives them, and the shortcut actions that toggle overlays.
export const FUNKCE_OVERLAYE: Partial<Record<OverlayId, Funkce>> = { boj: 'dps', pety: 'pety', buffy: 'buffy' };
export const OVERLAY_AKCE: Partial<Record<Akce, OverlayId>> = {
  overlayTimer: 'timer',
  overlayChecklist: 'checklist',
  overlayMapa: 'mapa',
  overlayBoj: 'boj',
  overlayPety: 'pety',
  overlayBuffy: 'buffy',
  overlayPoe2Krok: 'poe2-krok',
  overlayPoe2Obchod: 'poe2-obchod',
  overlayPoe2Kurzy: 'poe2-kurzy'
};

export type StavStartu = 'kontroluji' | 'povinna' | 'volno';

const prostredi = () => ({ jazykProhlizece: typeof navigator === 'undefined' ? '' : navigator.language });

function loguj(co: string, e: unknown) {
  console.warn(`${co}:`, e);
}

export class AppController {
  nactenoStav = $state(false);
  nastaveni = $state<Nastaveni>(vychoziNastaveni(prostredi()));
  pocetEventu = $state(4);
  konfigurace = $state<Record<string, unknown> | null>(null);
  rozvrh = $state<unknown>(null);
  rozvrhOffline = $state(false);
  mojePostavy = $state<unknown[]>([]);
  mapaInteraktivni = $state(false);
  petyZeHry = $state<unknown>(null);
  rezimUprav = $state(false);
  ted = $state(Date.now());
  verze = $state('');
  build = $state<string | null>(null);
  aktualizaceKDispozici = $state(false);
  verzeAktualizace = $state<string | null>(null);
  kontrolaStartu = $state<'nova' | 'zadna' | 'chyba' | null>(null);
  instalujiAktualizaci = $state(false);
  chybaAktualizace = $state<string | null>(null);
  chybaZkratek = $state<Akce[]>([]);
  funkce = $state<Record<Funkce, boolean>>(ctiFunkce());
  souhlasCteni = $state(ctiLokalni(LOKALNI.souhlas) === '1');
  stavCteni = $state<Record<string, unknown> | null>(null);
  toast = $state<string | null>(null);
  // The signed-in account's name, set by the account tool.
  jmenoUctu = $state<string | null>(null);
  posledniKontrola = Date.now();
  dalsiKonfigurace = 0;
  dalsiRozvrh = 0;
  dalsiMapyZv = 0;
  registrovane: string[] = [];

  readonly poe2 = POE2_ZAPNUTO;
  readonly rozsireni: Rozsireni = vychoziRozsireni(this);
  readonly casti: Casti;

  // The outdated-version flag and the service's message belong to the updates tool.
  zastaralaVerze = $state(false);
  zpravaSluzby = $state<string | null>(null);

  region: Region | null = $derived(najdiRegion(this.nastaveni.region));
  stavStartu: StavStartu = $derived(
    this.kontrolaStartu === null
      ? 'kontroluji'
      : this.kontrolaStartu === 'nova' && this.konfigurace?.povinnaAktualizace !== false
        ? 'povinna'
        : 'volno'
  );

  private smyckaBezi = false;
  private casToastu: ReturnType<typeof setTimeout> | undefined;
  private odhlaseni: (() => void)[] = [];

  constructor() {
    // Until the settings are read, the loading screen speaks the system's language, the settings' default.
    setLanguage(this.nastaveni.jazyk);
    const casti: Record<string, CastOvladace> = {};
    for (const [id, tovarna] of Object.entries(TOVARNY_CASTI)) casti[id] = (tovarna as (c: AppController) => CastOvladace)(this);
    this.casti = casti as Casti;
  }

  private get vsechnyCasti(): [string, CastOvladace][] {
    return Object.entries(this.casti as Record<string, CastOvladace>);
  }

  async init(): Promise<void> {
    // 1. Settings and their language.
    this.nastaveni = await nactiNastaveni();
    setLanguage(this.nastaveni.jazyk);
    // 2. The frame's own stores; the tools read theirs in their part's init.
    const pocet = await storeGet<number>(SOUBORY.nastaveni, 'pocetEventu').catch(() => null);
    this.pocetEventu = typeof pocet === 'number' ? Math.min(8, Math.max(1, Math.round(pocet))) : 4;
    this.mojePostavy = (await storeGet<unknown[]>(SOUBORY.postavy, 'moje').catch(() => null)) ?? [];
    // 3. Version; the page may draw from here on.
    this.verze = await app.verze().catch(() => '');
    this.build = await invoke<string>('app_build').catch(() => null);
    this.nactenoStav = true;
    // 4. Tray labels and shortcuts.
    void this.prelozListu();
    this.odhlaseni.push(zkratky.poslouchejZkratky((s) => this.priZkratce(s.shortcut, s.state)));
    await this.registrujZkratky();
    // 5. Layout changes from overlays, the tray's overlay switch, pets from the game.
    this.poslouchej('rozlozeni', (d: { id: OverlayId } & Record<string, number>) => void this.priRozlozeni(d));
    this.poslouchej('prepni-overlaye', () => void this.prepniVsechnyOverlaye());
    this.poslouchej('boj-pety', (d) => {
      this.petyZeHry = d;
      this.rozsireni.prepniMapuPodleZony();
      void this.rozesliStav();
    });
    // 6. The region for the meter, pets known so far.
    await invoke('boj_region', { region: this.nastaveni.region }).catch((e) => loguj('boj_region', e));
    try {
      const pety = await invoke('boj_pety');
      if (pety && this.petyZeHry === null) {
        this.petyZeHry = pety;
        this.rozsireni.prepniMapuPodleZony();
        void this.rozesliStav();
      }
    } catch {
      /* the meter may not be running yet */
    }
    // 7. Voice alerts and the own character's name.
    this.rozsireni.spustHlasy();
    await invoke('boj_moje_postava', { jmeno: this.mojePostavaJmeno() }).catch((e) => loguj('boj_moje_postava', e));
    // 8. Buffs and status from the program.
    this.poslouchej('boj-buffy', (d) => this.rozsireni.prijmiBuffy(d));
    this.poslouchej('boj-stav', (d: Record<string, unknown>) => this.priStavu(d));
    // 9. Reading features, status now and every 5 s, buffs once.
    await invoke('boj_funkce', { funkce: { ...this.funkce } }).catch((e) => loguj('boj_funkce', e));
    void this.obnovStavCteni();
    setInterval(() => void this.obnovStavCteni(), 5_000);
    invoke('boj_buffy').then((b) => b && this.rozsireni.prijmiBuffy(b), () => {});
    // 10. The overlays' events.
    this.poslouchej('overlay-vzhled', (d: { id: OverlayId; pruhlednost?: number; meritko?: number }) => void this.nastavVzhledOverlaye(d));
    // A new overlay window needs the state even when nothing changed.
    this.poslouchej('overlay-pripraven', () => void this.rozesliStav(true));
    // The overlays send their id as the payload.
    const idZ = (d: unknown) => (typeof d === 'string' ? d : (d as { id?: string } | null)?.id) as OverlayId;
    this.poslouchej('overlay-zavrit', (d: unknown) => {
      const id = idZ(d);
      if (this.nastaveni.overlaye[id]?.zapnuto) void this.prepniOverlay(id);
    });
    this.poslouchej('overlay-obnovit', (d: unknown) => void this.obnovPolohu(idZ(d)));
    this.poslouchej('rezim-uprav-konec', () => void this.nastavRezimUprav(false));
    for (const u of ['mapa-znacka', 'mapa-aktivni', 'mapa-zavrit', 'mapa-sebrano'])
      this.poslouchej(u, (d) => (u === 'mapa-zavrit' ? void this.prepniMapu() : this.rozsireni.mapaUdalost(u, d)));
    // 11. Clock and loop.
    setInterval(() => (this.ted = Date.now()), 1_000);
    setInterval(() => void this.smyckaJednou(), 30_000);
    // 12. Overlay windows never reopen by themselves after a start.
    if (idOverlayu(this.poe2).some((id) => this.nastaveni.overlaye[id].zapnuto)) {
      const overlaye = { ...this.nastaveni.overlaye };
      for (const id of idOverlayu(this.poe2)) overlaye[id] = { ...overlaye[id], zapnuto: false };
      await this.ulozNastaveni({ overlaye });
    }
    // The tools' parts.
    for (const [id, cast] of this.vsechnyCasti) {
      try {
        await cast.init?.();
      } catch (e) {
        loguj(`init ${id}`, e);
      }
    }
    // 13. One loop turn, the start-up update check, and the check every 12 hours.
    await this.smyckaJednou();
    this.kontrolaStartu = await this.rozsireni.kontrolaPriStartu().catch(() => 'chyba' as const);
    setInterval(() => void this.rozsireni.zkontrolujAktualizaciRucne(), 43_200_000);
  }

  // The page's start order: the controller, the automatic start of game reading, then the tools that start late.
  async spust(): Promise<void> {
    await this.init();
    await this.rozsireni.spustCteniPokudLze(false).catch((e) => loguj('spustCteniPokudLze', e));
    for (const [id, cast] of this.vsechnyCasti) {
      try {
        await cast.spust?.();
      } catch (e) {
        loguj(`spust ${id}`, e);
      }
    }
  }

  private poslouchej<T>(udalost: string, obsluha: (d: T) => void) {
    this.odhlaseni.push(poslouchej<T>(udalost, obsluha));
  }

  mojePostavaJmeno(): string | null {
    const klic = ctiLokalni(LOKALNI.mojePostava);
    const p = this.mojePostavy.find(
      (x): x is { jmeno: string } =>
        typeof x === 'object' && x !== null && `${(x as Record<string, unknown>).serverId}:${(x as Record<string, unknown>).characterId}` === klic
    );
    return p?.jmeno ?? null;
  }

  async smyckaJednou(): Promise<void> {
    if (this.smyckaBezi) return;
    this.smyckaBezi = true;
    try {
      await this.smycka();
    } catch (e) {
      loguj('smycka', e);
    } finally {
      this.smyckaBezi = false;
    }
  }

  async smycka(): Promise<void> {
    const ted = Date.now();
    this.ted = ted;
    for (const n of this.rozsireni.planujNotifikace(this.posledniKontrola, ted)) {
      const min = Math.round((n.start - ted) / 60_000);
      void posliNotifikaci({
        klic: n.klic,
        nadpis: n.nazev,
        text: min > 0 ? preloz('timer.notifikaceText', { nazev: n.nazev, min }) : preloz('timer.notifikaceTed', { nazev: n.nazev })
      }).catch(() => {});
    }
    this.posledniKontrola = ted;
    if (ted >= this.dalsiKonfigurace) {
      this.dalsiKonfigurace = sJitterem(ted, 6);
      const ok = await this.rozsireni.nactiKonfiguraci();
      this.dalsiKonfigurace = sJitterem(Date.now(), ok ? 6 : 0.5);
    }
    // The schedule and the map data come when they come: the loop turn, and the start-up check behind the first
    // one, must not wait for a slow or unreachable service. Each sets its own next try.
    if (this.nastaveni.region && ted >= this.dalsiRozvrh) {
      this.dalsiRozvrh = ted + 3_600_000;
      void this.rozsireni.obnovRozvrh().catch((e) => loguj('obnovRozvrh', e));
    }
    if (ted >= this.dalsiMapyZv) {
      this.dalsiMapyZv = ted + 3_600_000;
      void this.rozsireni.obnovMapy().catch((e) => loguj('obnovMapy', e));
    }
    for (const [id, cast] of this.vsechnyCasti) {
      try {
        await cast.smycka?.(ted);
      } catch (e) {
        loguj(`smycka ${id}`, e);
      }
    }
    await this.rozesliStav();
  }

  async ulozNastaveni(zmena: Partial<Nastaveni>): Promise<void> {
    const pred = this.nastaveni;
    const nove = normalizujNastaveni({ ...$state.snapshot(pred), ...zmena }, prostredi());
    // The texts switch before the record does, so the redraw the record starts already speaks the new language.
    const jinyJazyk = nove.jazyk !== currentLanguage();
    if (jinyJazyk) setLanguage(nove.jazyk);
    this.nastaveni = nove;
    await storeSet(SOUBORY.nastaveni, 'nastaveni', $state.snapshot(this.nastaveni));
    if (jinyJazyk) void this.prelozListu();
    if (nove.region !== pred.region) {
      invoke('boj_region', { region: nove.region }).catch((e) => loguj('boj_region', e));
      this.rozvrh = null;
      this.dalsiRozvrh = Date.now();
      if (nove.region) void this.rozsireni.obnovRozvrh();
    }
    if ('zkratky' in zmena) await this.registrujZkratky();
    await this.rozesliStav();
  }

  async prelozListu(): Promise<void> {
    await invoke('nastav_listu', {
      otevrit: preloz('lista.otevrit'),
      overlaye: preloz('lista.overlaye'),
      konec: preloz('lista.konec')
    }).catch((e) => loguj('nastav_listu', e));
  }

  // --- Shortcuts

  async registrujZkratky(): Promise<void> {
    await this.pozastavZkratky();
    const chyby: Akce[] = [];
    for (const akce of akceSestaveni(this.poe2)) {
      const akcelerator = this.nastaveni.zkratky[akce];
      if (!akcelerator) continue;
      try {
        await zkratky.registruj(akcelerator);
        this.registrovane.push(akcelerator);
      } catch {
        chyby.push(akce);
      }
    }
    this.chybaZkratek = chyby;
  }

  async pozastavZkratky(): Promise<void> {
    for (const a of this.registrovane) await zkratky.odregistruj(a).catch(() => {});
    this.registrovane = [];
  }

  private priZkratce(akcelerator: string, stav: string) {
    if (stav !== 'Pressed') return;
    const stisk = normalizujAkcelerator(akcelerator);
    for (const akce of akceSestaveni(this.poe2))
      if (normalizujAkcelerator(this.nastaveni.zkratky[akce] ?? '') === stisk) void this.provedAkci(akce);
  }

  async provedAkci(akce: Akce): Promise<void> {
    if (akce === 'otevrit') {
      await okno.ukaz().catch(() => {});
      await okno.obnovZMinimalizace().catch(() => {});
      await okno.zamer().catch(() => {});
    } else if (akce === 'rezimUprav') await this.nastavRezimUprav(!this.rezimUprav);
    else if (akce === 'overlayMapa') await this.prepniMapu();
    else {
      const id = OVERLAY_AKCE[akce];
      if (id) await this.prepniOverlay(id);
    }
  }

  // --- Overlays

  async nastavRezimUprav(zapnout: boolean): Promise<void> {
    this.rezimUprav = zapnout;
    await this.rozesliStav();
  }

  async otevriOverlay(id: OverlayId): Promise<void> {
    const r = this.nastaveni.overlaye[id];
    await invoke('otevri_overlay', { id, x: r.x, y: r.y, sirka: r.sirka, vyska: r.vyska });
  }

  zapnuteOverlaye(): OverlayId[] {
    return idOverlayu(this.poe2).filter((id) => this.nastaveni.overlaye[id].zapnuto);
  }

  modulZapnuty(_modul: string): boolean {
    // The remote configuration's switches by region come with the updates tool (`moduleEnabled`).
    return true;
  }

  dostupneOverlaye(): OverlayId[] {
    return AION2_OVERLAYE.filter((id) => {
      const f = FUNKCE_OVERLAYE[id];
      if (f && !this.funkce[f]) return false;
      if (id === 'boj') return this.modulZapnuty('aion2.boj');
      if (id === 'pety' || id === 'buffy') return this.modulZapnuty('aion2.pety');
      return true;
    });
  }

  async prepniOverlay(id: OverlayId): Promise<void> {
    const zapnout = !this.nastaveni.overlaye[id].zapnuto;
    const f = FUNKCE_OVERLAYE[id];
    if (zapnout && f && !this.funkce[f]) {
      this.oznam(preloz('funkce.vypnutaHlaska', { funkce: preloz(`funkce.${f}`) }), `funkce-vypnuta-${f}`);
      return;
    }
    if (zapnout && this.stavStartu !== 'volno') return;
    if (zapnout && f) await this.rozsireni.spustCteniPokudLze(true);
    if (!zapnout && id === 'mapa') this.mapaInteraktivni = false;
    const overlaye = { ...this.nastaveni.overlaye, [id]: { ...this.nastaveni.overlaye[id], zapnuto: zapnout } };
    await this.ulozNastaveni({ overlaye });
    try {
      if (zapnout) await this.otevriOverlay(id);
      else await invoke('zavri_overlay', { id });
    } catch (e) {
      loguj(zapnout ? 'otevri_overlay' : 'zavri_overlay', e);
    }
    await this.rozesliStav();
  }

  async prepniVsechnyOverlaye(): Promise<void> {
    if (this.stavStartu !== 'volno') return;
    const zapnute = AION2_OVERLAYE.filter((id) => this.nastaveni.overlaye[id].zapnuto);
    if (zapnute.length) {
      for (const id of zapnute) await this.prepniOverlay(id);
      await this.nastavRezimUprav(false);
    } else {
      for (const id of this.dostupneOverlaye()) await this.prepniOverlay(id);
      await this.nastavRezimUprav(true);
    }
  }

  async prepniMapu(): Promise<void> {
    const mapa = this.nastaveni.overlaye.mapa;
    if (mapa.zapnuto && this.mapaInteraktivni) {
      this.mapaInteraktivni = false;
      await this.prepniOverlay('mapa');
    } else {
      this.mapaInteraktivni = true;
      if (mapa.zapnuto) await this.rozesliStav();
      else await this.prepniOverlay('mapa');
    }
  }

  private async priRozlozeni(d: { id: OverlayId } & Record<string, number>) {
    if (!(d.id in this.nastaveni.overlaye)) return;
    const r = this.nastaveni.overlaye[d.id];
    const novy = normalizujRect(d.id, { ...r, x: d.x ?? r.x, y: d.y ?? r.y, sirka: d.sirka ?? r.sirka, vyska: d.vyska ?? r.vyska });
    await this.ulozNastaveni({ overlaye: { ...this.nastaveni.overlaye, [d.id]: novy } });
  }

  async nastavVzhledOverlaye(d: { id: OverlayId; pruhlednost?: number; meritko?: number }): Promise<void> {
    if (!(d.id in this.nastaveni.overlaye)) return;
    const r = { ...this.nastaveni.overlaye[d.id] };
    if (typeof d.pruhlednost === 'number') r.pruhlednost = d.pruhlednost;
    if (typeof d.meritko === 'number') r.meritko = d.meritko;
    await this.ulozNastaveni({ overlaye: { ...this.nastaveni.overlaye, [d.id]: normalizujRect(d.id, r) } });
  }

  async obnovPolohu(id: OverlayId): Promise<void> {
    const z = vychoziRect(id);
    const r = this.nastaveni.overlaye[id];
    await this.ulozNastaveni({ overlaye: { ...this.nastaveni.overlaye, [id]: { ...r, x: z.x, y: z.y, sirka: z.sirka, vyska: z.vyska } } });
  }

  async nastavPocetEventu(pocet: number): Promise<void> {
    this.pocetEventu = Math.min(8, Math.max(1, Math.round(pocet)));
    await storeSet(SOUBORY.nastaveni, 'pocetEventu', this.pocetEventu);
    await this.rozesliStav();
  }

  vzhledOverlaye(id: OverlayId) {
    return normalizujVzhled(this.nastaveni.vzhledPrepsat[id] ?? this.nastaveni.vzhledOverlayu);
  }

  // The state every overlay lives from; the tools add their members through their parts.
  // The last state sent: a broadcast whose content did not change is skipped, since the state (the whole
  // active map among it) is rebuilt on every loop turn and position change.
  private posledniStav = '';

  async rozesliStav(vynutit = false): Promise<void> {
    const rozlozeni: Record<string, unknown> = {};
    const vzhled: Record<string, unknown> = {};
    for (const id of idOverlayu(this.poe2)) {
      const r = $state.snapshot(this.nastaveni.overlaye[id]);
      rozlozeni[id] = id.startsWith('poe2-') ? { ...r, meritko: 1 } : r;
      vzhled[id] = this.vzhledOverlaye(id);
    }
    const stav: Record<string, unknown> = {
      jazyk: this.nastaveni.jazyk,
      region: this.nastaveni.region,
      rezimUprav: this.rezimUprav,
      zkratkaUprav: this.nastaveni.zkratky.rezimUprav,
      rozlozeni,
      pocetEventu: this.pocetEventu,
      vyskyty: [],
      checklist: [],
      mapaInteraktivni: this.mapaInteraktivni,
      vzhled,
      mapy: [],
      aktivniMapa: null
    };
    for (const [, cast] of this.vsechnyCasti) Object.assign(stav, cast.doStavu?.() ?? {});
    const text = JSON.stringify(stav);
    if (!vynutit && text === this.posledniStav) return;
    this.posledniStav = text;
    await posliVsem('stav', stav).catch((e) => loguj('stav', e));
  }

  // --- Reading state (the reading tool adds consent, start and stop)

  async obnovStavCteni(): Promise<void> {
    try {
      this.stavCteni = await invoke<Record<string, unknown>>('boj_stav');
    } catch {
      /* the next poll or event brings it */
    }
  }

  // The reading tool adds what a switch means for a running capture; the frame keeps and sends the switches.
  async nastavFunkci(f: Funkce, zapnout: boolean): Promise<void> {
    this.funkce = { ...this.funkce, [f]: zapnout };
    zapisLokalni(LOKALNI.funkceCteni, JSON.stringify(this.funkce));
    await invoke('boj_funkce', { funkce: { ...this.funkce } }).catch((e) => loguj('boj_funkce', e));
  }

  private priStavu(d: Record<string, unknown>) {
    this.stavCteni = d;
    this.rozsireni.prepniMapuPodleZony();
    const souboj = d.souboj as { hraci?: { jmeno?: string }[] } | null | undefined;
    const jmena = (souboj?.hraci ?? []).map((h) => h.jmeno).filter((j): j is string => !!j && j !== 'Ty');
    if (jmena.length) this.rozsireni.zjistiSiluHracu(jmena);
  }

  // --- Toast

  oznam(text: string, klic: string): void {
    this.toast = text;
    clearTimeout(this.casToastu);
    this.casToastu = setTimeout(() => (this.toast = null), 5_000);
    void (async () => {
      const viditelne = await okno.jeViditelne().catch(() => true);
      const minimalizovane = await okno.jeMinimalizovane().catch(() => false);
      if (!viditelne || minimalizovane) await posliNotifikaci({ klic, nadpis: 'ZV App', text }).catch(() => false);
    })();
  }

  regionNazev(id: string): string {
    return regionNazev(id, this.nastaveni.jazyk);
  }

  // The schedule's name of an event, or its id.
  nazevEventu(id: string): string {
    const nazvy = (this.rozvrh as { nazvy?: Record<string, unknown> } | null)?.nazvy;
    const n = nazvy && Object.hasOwn(nazvy, id) ? nazvy[id] : undefined;
    return typeof n === 'string' ? n : id;
  }
}

async function nactiNastaveni(): Promise<Nastaveni> {
  const ulozene = await storeGet(SOUBORY.nastaveni, 'nastaveni').catch(() => null);
  return normalizujNastaveni(ulozene, prostredi());
}

function ctiFunkce(): Record<Funkce, boolean> {
  let ulozene: Record<string, unknown> = {};
  try {
    const v: unknown = JSON.parse(ctiLokalni(LOKALNI.funkceCteni) ?? '{}');
    if (v && typeof v === 'object') ulozene = v as Record<string, unknown>;
  } catch {
    /* every feature counts as on */
  }
  return Object.fromEntries(FUNKCE.map((f) => [f, typeof ulozene[f] === 'boolean' ? ulozene[f] : true])) as Record<Funkce, boolean>;
}

// Refresh times spread over a window, so many clients do not ask at the same moment.
export function sJitterem(ted: number, hodin: number, nahoda = Math.random()): number {
  return ted + hodin * 3_600_000 * (0.8 + 0.4 * nahoda);
}

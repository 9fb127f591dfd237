// The Path of Exile 2 tools' controller: following Client.txt, the characters seen in the log, the build
// guide's step, trade cards, rates, play statistics, league, party board, campaign and the item verdict.
// Created once; every Path of Exile 2 screen calls `init`, only the first call does the work.
import { invoke, listen } from '../most';
import { posliNotifikaci } from '../notifikace/posliNotifikaci';
import { posliVsem } from '../shell/event';
import * as clipboard from '../shell/clipboard';
import * as win from '../shell/window';
import { SOUBORY, storeGet, storeSet } from '../stores/uloziste';
import { currentLanguage, prelozKlic } from '../texty/preloz';
import { poe2Klient } from './klient';
import { computeStep, type BuildDetail } from './krok';
import { ratesBroadcast, readRates, ratesWithoutData, toggleCurrency, type Poe2Rates } from './kurzy';
import {
  checkBoard, itemsOfArea, missedOnLeaving, newStamp, newerThan, patchToAnnounce, readCampaign, readLeague, readListings, readTicks,
  toggleTickFor, itemText, type CampaignItem, type Poe2Campaign, type Poe2League, type Poe2Listing
} from './liga';
import {
  addSearch, applyToCharacters, keepsHandChoice, ownCharacter, readCharacters, readSettings, storedCharacters, variantSlug,
  type Poe2Characters, type Poe2Settings
} from './nastaveni';
import { addCard, cardFromWhisper, clipboardTextFor, markDone, notificationFor, overlayCards, readCards, type Poe2TradeCard } from './obchod';
import { applyEvent, closeIdleSession, readStats, type Poe2PlayStats } from './statistiky';
import { isPoe2Event, type Poe2Event } from './udalosti';

const nowS = () => Math.floor(Date.now() / 1000);
const loguj = (co: string, e: unknown) => console.warn(co, e);

export class Poe2Ovladac {
  nastaveni = $state<Poe2Settings>(readSettings(null));
  postavy = $state<Poe2Characters>(readCharacters(null));
  kandidati = $state<string[]>([]);
  chyba = $state<string | null>(null);
  bezi = $state(false);
  varianta = $state<BuildDetail | null>(null);
  verdikt = $state<{ zaklad: string; verdikt: string } | null>(null);
  obchody = $state<Poe2TradeCard[]>([]);
  statistiky = $state<Poe2PlayStats>(readStats(null));
  kurzy = $state<Poe2Rates | null>(null);
  kurzyBezDat = $state(true);
  liga = $state<Poe2League | null>(null);
  vyveska = $state<Poe2Listing[] | null>(null);
  vyveskaChyba = $state(false);
  kampan = $state<Poe2Campaign | null>(null);
  kampanHotovo = $state<Record<string, string[]>>({});
  kampanNevzal = $state<CampaignItem[]>([]);

  private started: Promise<void> | null = null;
  private retez: Promise<void> = Promise.resolve();
  private nactenySlug: string | null = null;
  private ulozeniStatistik: ReturnType<typeof setTimeout> | null = null;

  get moje() {
    return ownCharacter(this.postavy, this.nastaveni);
  }
  get slugVarianty() {
    return variantSlug(this.postavy, this.nastaveni);
  }
  get hotovoKampane(): Set<string> {
    const me = this.moje;
    return new Set(me ? (this.kampanHotovo[me.postava] ?? []) : []);
  }

  init(): Promise<void> {
    return (this.started ??= this.start());
  }

  private async start(): Promise<void> {
    const get = (soubor: string, klic: string) => storeGet(soubor, klic).catch(() => null);
    this.nastaveni = readSettings(await get(SOUBORY.poe2Postavy, 'nastaveni'));
    this.obchody = readCards(await get(SOUBORY.poe2Postavy, 'obchody'));
    this.kampanHotovo = readTicks(await get(SOUBORY.poe2Postavy, 'kampan'));
    this.postavy = readCharacters(await get(SOUBORY.poe2Postavy, 'postavy'));
    this.statistiky = closeIdleSession(readStats(await get(SOUBORY.poe2Statistiky, 'stav')), nowS());
    listen<unknown>('poe2-udalost', (e) => this.zaradUdalost(e));
    listen('overlay-pripraven', () => void this.rozesli());
    listen<{ akce: 'pozvat' | 'septat' | 'hotovo'; karta: Poe2TradeCard }>('poe2-obchod-akce', (d) => void this.akceObchodu(d));
    if (typeof document !== 'undefined') {
      document.addEventListener('visibilitychange', () => document.hidden && void this.ulozStatistiky());
      window.addEventListener('pagehide', () => void this.ulozStatistiky());
    }
    void this.obnovKurzy();
    setInterval(() => void this.obnovKurzy(), 900_000);
    void this.obnovLigu();
    setInterval(() => void this.obnovLigu(), 1_800_000);
    void this.obnovKampan();
    setInterval(() => void this.rozesliObchod(), 60_000);
    void this.hlidejVyvesku();
    setInterval(() => void this.hlidejVyvesku(), 300_000);
    this.kandidati = await invoke<string[]>('poe2_najdi_client_txt').catch(() => []);
    if (this.nastaveni.sledovat) await this.spust(this.nastaveni.cesta ?? this.kandidati[0] ?? '');
  }

  // --- Following the log

  async spust(cesta: string): Promise<void> {
    this.chyba = null;
    try {
      await invoke('poe2_sleduj', { cesta });
      this.bezi = true;
      this.nastaveni = { ...this.nastaveni, cesta, sledovat: true };
      const udalosti = (await invoke<unknown[]>('poe2_stav')).filter(isPoe2Event);
      const postavy = readCharacters(storedCharacters(this.postavy));
      for (const e of udalosti) applyToCharacters(postavy, e);
      this.postavy = postavy;
      for (const e of udalosti) this.doStatistik(e);
      await storeSet(SOUBORY.poe2Postavy, 'postavy', $state.snapshot(storedCharacters(this.postavy)));
    } catch (e) {
      this.bezi = false;
      this.chyba = typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
    }
    await this.ulozNastaveni();
    await this.nactiVariantu();
  }

  async zastav(): Promise<void> {
    await this.ulozStatistiky();
    await invoke('poe2_zastav').catch((e) => loguj('poe2_zastav', e));
    this.bezi = false;
    this.nastaveni = { ...this.nastaveni, sledovat: false };
    await this.ulozNastaveni();
  }

  private zaradUdalost(e: unknown): void {
    // One event at a time, in arrival order, each with its writes and broadcasts done.
    this.retez = this.retez.then(() => this.zpracuj(e)).catch((chyba) => loguj('PoE2: zpracování události selhalo', chyba));
  }

  private async zpracuj(e: unknown): Promise<void> {
    if (!isPoe2Event(e)) return;
    if (e.typ === 'Septani') return this.septani(e);
    const predJa = this.postavy.ja;
    const predOblast = this.postavy.oblast?.kod ?? null;
    const postavy = { ...this.postavy };
    applyToCharacters(postavy, e);
    this.postavy = postavy;
    if (e.typ === 'Oblast' && e.kod !== predOblast) this.opustenaOblast(predOblast);
    this.doStatistik(e);
    if (e.typ === 'Level' || e.typ === 'HlasLevelu') {
      if (!keepsHandChoice(this.nastaveni, predJa, this.postavy.ja)) {
        this.nastaveni = { ...this.nastaveni, jaRucne: null };
        await this.ulozNastaveni();
      }
      await storeSet(SOUBORY.poe2Postavy, 'postavy', $state.snapshot(storedCharacters(this.postavy)));
    } else if (e.typ === 'Smrt') {
      await storeSet(SOUBORY.poe2Postavy, 'postavy', $state.snapshot(storedCharacters(this.postavy)));
    }
    await this.nactiVariantu();
    await this.rozesli();
  }

  // --- Settings, own character, variant

  async ulozNastaveni(): Promise<void> {
    await storeSet(SOUBORY.poe2Postavy, 'nastaveni', $state.snapshot(this.nastaveni)).catch((e) => loguj('poe2 nastaveni', e));
  }

  async nastavJa(jmeno: string | null): Promise<void> {
    this.nastaveni = { ...this.nastaveni, jaRucne: jmeno };
    await this.ulozNastaveni();
    await this.nactiVariantu();
  }

  async vyberVariantu(postava: string, slug: string): Promise<void> {
    this.nastaveni = { ...this.nastaveni, varianty: { ...this.nastaveni.varianty, [postava]: slug } };
    await this.ulozNastaveni();
    await this.nactiVariantu();
  }

  async nactiVariantu(): Promise<void> {
    const slug = this.slugVarianty;
    if (slug === this.nactenySlug) return;
    this.nactenySlug = slug;
    this.varianta = null;
    this.verdikt = null;
    if (slug) {
      try {
        const a = await poe2Klient().nactiDetail(slug);
        // A later change of the character or variant wins over this answer.
        if (this.nactenySlug === slug) this.varianta = a.data as BuildDetail;
      } catch {
        /* the screen waits in its loading state */
      }
    }
    await this.rozesli();
  }

  nastavVerdikt(v: { zaklad: string; verdikt: string } | null): void {
    this.verdikt = v;
    void this.rozesli();
  }

  async nastavKontroluPredmetu(zapnuto: boolean): Promise<void> {
    this.nastaveni = { ...this.nastaveni, kontrolaPredmetu: zapnuto };
    await this.ulozNastaveni();
  }

  async ulozHledani(text: string): Promise<void> {
    const hledani = addSearch(this.nastaveni.hledani, text);
    if (hledani === this.nastaveni.hledani) return;
    this.nastaveni = { ...this.nastaveni, hledani };
    await this.ulozNastaveni();
  }

  async smazHledani(text: string): Promise<void> {
    this.nastaveni = { ...this.nastaveni, hledani: this.nastaveni.hledani.filter((h) => h !== text) };
    await this.ulozNastaveni();
  }

  stavOverlaye() {
    const me = this.moje;
    const v = this.varianta;
    const nazev = v?.nazev ? ((v.nazev as Record<string, string>)[currentLanguage()] ?? (v.nazev as Record<string, string>).cs ?? null) : null;
    return {
      postava: me?.postava ?? null,
      uroven: me?.uroven ?? null,
      nazevVarianty: nazev,
      krok: me && v ? computeStep(v, me.uroven, this.postavy.oblast?.akt ?? null) : null,
      verdikt: this.verdikt,
      kampan: { tady: itemsOfArea(this.kampan, this.postavy.oblast?.kod ?? null, this.hotovoKampane), nevzal: this.kampanNevzal }
    };
  }

  async rozesli(): Promise<void> {
    await posliVsem('poe2-krok', $state.snapshot(this.stavOverlaye())).catch(() => {});
    await this.rozesliObchod();
    await this.rozesliKurzy();
  }

  // --- Trade

  private async septani(e: Extract<Poe2Event, { typ: 'Septani' }>): Promise<void> {
    if (!this.nastaveni.obchod.zapnuto) return;
    const karta = cardFromWhisper(e.text, e.cas, e.od);
    if (!karta) return;
    const dalsi = addCard(this.obchody, karta);
    if (!dalsi) return;
    this.obchody = dalsi;
    await storeSet(SOUBORY.poe2Postavy, 'obchody', $state.snapshot(this.obchody)).catch((x) => loguj('obchody', x));
    await this.rozesliObchod();
    if (this.nastaveni.obchod.zvuk) pipni();
    if (this.nastaveni.obchod.upozorneni) {
      const zamereno = await win.isFocused().catch(() => false);
      if (!zamereno) {
        const n = notificationFor(karta);
        void posliNotifikaci({ klic: n.klic, nadpis: prelozKlic('poe2.obchod.upozorneni', { od: karta.od }), text: n.text }).catch(() => {});
      }
    }
  }

  async akceObchodu(d: { akce: 'pozvat' | 'septat' | 'hotovo'; karta: Poe2TradeCard }): Promise<void> {
    if (!d?.karta) return;
    if (d.akce === 'hotovo') {
      this.obchody = markDone(this.obchody, d.karta);
      await storeSet(SOUBORY.poe2Postavy, 'obchody', $state.snapshot(this.obchody)).catch(() => {});
      await this.rozesliObchod();
    } else await clipboard.writeText(clipboardTextFor(d.akce, d.karta.od)).catch(() => {});
  }

  async rozesliObchod(): Promise<void> {
    await posliVsem('poe2-obchod', $state.snapshot(overlayCards(this.obchody, nowS(), this.nastaveni.obchod.zapnuto))).catch(() => {});
  }

  async nastavObchod(zmena: Partial<Poe2Settings['obchod']>): Promise<void> {
    this.nastaveni = { ...this.nastaveni, obchod: { ...this.nastaveni.obchod, ...zmena } };
    await this.ulozNastaveni();
    await this.rozesliObchod();
  }

  // --- Rates

  async obnovKurzy(): Promise<void> {
    try {
      const a = await poe2Klient().nactiKurzy();
      this.kurzy = readRates(a.data);
    } catch {
      /* the previous rates stay */
    }
    this.kurzyBezDat = ratesWithoutData(this.kurzy);
    await this.rozesliKurzy();
  }

  stavKurzu() {
    return ratesBroadcast(this.kurzy, this.nastaveni.kurzy);
  }

  async rozesliKurzy(): Promise<void> {
    await posliVsem('poe2-kurzy', $state.snapshot(this.stavKurzu())).catch(() => {});
  }

  async prepniMenu(id: string): Promise<void> {
    this.nastaveni = { ...this.nastaveni, kurzy: toggleCurrency(this.nastaveni.kurzy, id) };
    await this.ulozNastaveni();
    await this.rozesliKurzy();
  }

  // --- Statistics

  private doStatistik(e: Poe2Event): void {
    const me = this.nastaveni.jaRucne ?? this.postavy.ja ?? null;
    const stats = JSON.parse(JSON.stringify($state.snapshot(this.statistiky))) as Poe2PlayStats;
    if (!applyEvent(stats, e, me, nowS())) return;
    this.statistiky = stats;
    this.ulozeniStatistik ??= setTimeout(() => {
      this.ulozeniStatistik = null;
      void storeSet(SOUBORY.poe2Statistiky, 'stav', $state.snapshot(this.statistiky)).catch((x) => loguj('statistiky', x));
    }, 5_000);
  }

  async ulozStatistiky(): Promise<void> {
    if (this.ulozeniStatistik === null) return;
    clearTimeout(this.ulozeniStatistik);
    this.ulozeniStatistik = null;
    await storeSet(SOUBORY.poe2Statistiky, 'stav', $state.snapshot(this.statistiky)).catch((x) => loguj('statistiky', x));
  }

  // --- League, party board, campaign

  async obnovLigu(): Promise<void> {
    try {
      const liga = readLeague((await poe2Klient().nactiLigu()).data);
      this.liga = liga;
      const videny = await storeGet<string>(SOUBORY.poe2Postavy, 'patchVideny').catch(() => null);
      const patch = patchToAnnounce(liga, videny);
      if (patch) {
        await storeSet(SOUBORY.poe2Postavy, 'patchVideny', patch.url);
        void posliNotifikaci({ klic: `poe2-patch-${patch.url}`, nadpis: prelozKlic('poe2.liga.novyPatch'), text: patch.titulek }).catch(() => {});
      }
    } catch {
      /* the previous league stays */
    }
  }

  async obnovVyvesku(): Promise<void> {
    try {
      this.vyveska = readListings((await poe2Klient().nactiVyvesku()).data);
      this.vyveskaChyba = false;
    } catch {
      if (this.vyveska === null) this.vyveskaChyba = true;
    }
  }

  async hlidejVyvesku(): Promise<void> {
    if (!this.nastaveni.vyveska.upozornit) return;
    await this.obnovVyvesku();
    if (!this.vyveska) return;
    const v = this.nastaveni.vyveska;
    const kontrola = checkBoard(this.vyveska, v);
    if (kontrola.upozorneno !== v.upozorneno) {
      this.nastaveni = { ...this.nastaveni, vyveska: { ...v, upozorneno: kontrola.upozorneno } };
      await this.ulozNastaveni();
    }
    if (kontrola.oznameni) {
      const o = kontrola.oznameni;
      void posliNotifikaci({ klic: o.klic, nadpis: prelozKlic('poe2.vyveska.upozorneni', { n: o.n }), text: o.text }).catch(() => {});
    }
  }

  async oznacVyveskuZobrazenou(): Promise<Poe2Listing[]> {
    if (!this.vyveska) return [];
    const v = this.nastaveni.vyveska;
    const nove = newerThan(this.vyveska, v.zobrazeno);
    const zobrazeno = newStamp(v.zobrazeno, this.vyveska);
    if (zobrazeno !== v.zobrazeno) {
      this.nastaveni = { ...this.nastaveni, vyveska: { ...v, zobrazeno } };
      await this.ulozNastaveni();
    }
    return nove;
  }

  async nastavVyvesku(zmena: Partial<Poe2Settings['vyveska']>): Promise<void> {
    this.nastaveni = { ...this.nastaveni, vyveska: { ...this.nastaveni.vyveska, ...zmena } };
    await this.ulozNastaveni();
  }

  async obnovKampan(): Promise<void> {
    try {
      this.kampan = readCampaign((await poe2Klient().nactiKampan()).data);
    } catch {
      /* the previous campaign stays */
    }
  }

  async prepniKampan(id: string): Promise<void> {
    const me = this.moje;
    if (!me) return;
    this.kampanHotovo = toggleTickFor(this.kampanHotovo, me.postava, id);
    this.kampanNevzal = this.kampanNevzal.filter((p) => p.id !== id);
    await storeSet(SOUBORY.poe2Postavy, 'kampan', $state.snapshot(this.kampanHotovo)).catch(() => {});
    await this.rozesli();
  }

  private opustenaOblast(kod: string | null): void {
    if (!this.kampan) return;
    this.kampanNevzal = missedOnLeaving(this.kampan, kod, this.hotovoKampane);
    const jazyk = currentLanguage();
    for (const p of this.kampanNevzal) {
      void posliNotifikaci({ klic: `poe2-kampan-${p.id}`, nadpis: prelozKlic('poe2.kampan.nevzal'), text: itemText(p, jazyk) }).catch(() => {});
    }
  }
}

// The trade alert: an 880 Hz tone fading out over 0.35 s.
function pipni(): void {
  try {
    const Ctx = (window as unknown as { AudioContext?: typeof AudioContext }).AudioContext;
    if (!Ctx) return;
    const ctx = new Ctx();
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    osc.type = 'sine';
    osc.frequency.value = 880;
    gain.gain.setValueAtTime(0.15, ctx.currentTime);
    gain.gain.exponentialRampToValueAtTime(0.001, ctx.currentTime + 0.35);
    osc.connect(gain).connect(ctx.destination);
    osc.start();
    osc.stop(ctx.currentTime + 0.35);
    osc.onended = () => void ctx.close();
  } catch {
    /* no sound device: the card and the notification still come */
  }
}

// Made on first use, so that importing the module (the controller's parts do) creates no state.
let jediny: Poe2Ovladac | undefined;
const instance = () => (jediny ??= new Poe2Ovladac());
export const poe2: Poe2Ovladac = new Proxy({} as Poe2Ovladac, {
  get: (_, k) => {
    const v = Reflect.get(instance(), k, instance());
    return typeof v === 'function' ? v.bind(instance()) : v;
  },
  set: (_, k, v) => Reflect.set(instance(), k, v)
});

// The combat page's state for one visit: the status, the view and tab, the history with its
// filter and what is expanded.
import { invoke, listen } from '../most';
import { addRecord, newestFirst } from './historie';
import { initialTabs, nextTabs, type TabMemory } from './zalozky';
import type { FiltrHistorie, MeterStatus, Pohled, Zalozka, Zaznam } from './zaznamy';

export class BojStranka {
  // Raw: a status is replaced whole at every tick and never changed in place, so it needs no deep proxies.
  status = $state.raw<MeterStatus | null>(null);
  chyba = $state<string | null>(null);
  pohled = $state<Pohled>('poskozeni');
  jenBossove = $state(true);
  historie = $state.raw<Zaznam[]>([]);
  filtr = $state<FiltrHistorie>('vse');
  rozbaleny = $state<string | null>(null);
  rozbalenyZaznam = $state<string | null>(null);
  rozbalenyHrac = $state<string | null>(null);
  zprava = $state<string | null>(null);
  private tabs = $state<TabMemory>(initialTabs());
  private odhlaseni: (() => void)[] = [];
  private opusteno = false;

  get zalozka(): Zalozka {
    return this.tabs.zalozka;
  }

  set zalozka(z: Zalozka) {
    this.tabs = { ...this.tabs, zalozka: z };
  }

  async pripoj(): Promise<void> {
    const stav = listen<MeterStatus>('boj-stav', (s) => this.prijmi(s));
    const hist = listen<Zaznam>('boj-historie', (z) => (this.historie = addRecord(this.historie, z)));
    if (this.opusteno) {
      stav();
      hist();
      return;
    }
    this.odhlaseni.push(stav, hist);
    try {
      this.prijmi(await invoke<MeterStatus>('boj_stav'));
    } catch (e) {
      this.chyba = textChyby(e);
    }
    try {
      const list = await invoke<Zaznam[]>('boj_historie');
      if (Array.isArray(list)) this.historie = newestFirst(list);
    } catch {
      // The events fill the list as fights end.
    }
  }

  odpoj(): void {
    this.opusteno = true;
    for (const f of this.odhlaseni.splice(0)) f();
  }

  prijmi(s: MeterStatus | null): void {
    this.status = s;
    const souboj = s?.souboj;
    if (souboj?.rezim) this.jenBossove = souboj.rezim === 'boss';
    this.tabs = nextTabs(this.tabs, souboj);
  }

  async nastavRezim(jenBossove: boolean): Promise<void> {
    this.jenBossove = jenBossove;
    try {
      await invoke('boj_rezim', { jenBossove });
    } catch (e) {
      this.chyba = textChyby(e);
    }
  }

  async novySouboj(): Promise<void> {
    await invoke('boj_novy').catch((e) => (this.chyba = textChyby(e)));
  }

  prepniRadek(klic: string): void {
    this.rozbaleny = this.rozbaleny === klic ? null : klic;
  }

  prepniZaznam(klic: string): void {
    this.rozbalenyZaznam = this.rozbalenyZaznam === klic ? null : klic;
    this.rozbalenyHrac = null;
  }

  // The buttons ask for the second click themselves (PotvrzovaciTlacitko).
  async smaz(casMs: number): Promise<void> {
    try {
      const list = await invoke<Zaznam[]>('boj_smaz_zaznam', { casMs });
      this.historie = newestFirst(Array.isArray(list) ? list : []);
      this.rozbalenyZaznam = null;
    } catch (e) {
      this.chyba = textChyby(e);
    }
  }

  async vycisti(): Promise<void> {
    try {
      await invoke('boj_vycisti_historii');
      this.historie = [];
      this.rozbalenyZaznam = null;
    } catch (e) {
      this.chyba = textChyby(e);
    }
  }
}

export function textChyby(e: unknown): string {
  if (e && typeof e === 'object' && 'text' in e && typeof (e as { text: unknown }).text === 'string') return (e as { text: string }).text;
  return e instanceof Error ? e.message : String(e);
}

// The buffs' part of the main controller: the latest buffs view, the learned catalogue and the spoken
// alerts, which run in the main window for the life of the program.
import type { AppController } from '../ovladac/AppController.svelte';
import type { CastOvladace } from '../ovladac/casti';
import { LOKALNI, ctiLokalni, zapisLokalni } from '../stores/lokalni';
import { currentLanguage, prelozKlic } from '../texty/preloz';
import { BuffAlertTracker } from './alerty';
import { buffKey, mergeLearned, readLearned, readVoiceSettings, setGroupRules, toggleRule, type AlertEvent, type BuffViewRow, type CatalogEntry, type VoiceSettings } from './buffy';
import { browserSpeech, BuffVoiceAlerts, chooseVoices, type Voice } from './hlasy';

export const TICK_MS = 250;

function ctiHlasy(): VoiceSettings {
  try {
    return readVoiceSettings(JSON.parse(ctiLokalni(LOKALNI.hlasyBuffu) ?? '{}'));
  } catch {
    return readVoiceSettings(null);
  }
}

export async function nactiKatalog(): Promise<CatalogEntry[]> {
  try {
    const r = await fetch('/buffy-katalog.json');
    const v: unknown = await r.json();
    return Array.isArray(v) ? (v as CatalogEntry[]) : [];
  } catch {
    return [];
  }
}

export class BuffyOvladac implements CastOvladace {
  buffyZeHry = $state<{ buffy?: BuffViewRow[] } | null>(null);
  katalogBuffu = $state(readLearned(ctiLokalni(LOKALNI.buffyKatalog)));
  hlasy = $state<VoiceSettings>(ctiHlasy());
  private tracker = new BuffAlertTracker();
  private nazvy = new Map<string, string>();
  private hlas: BuffVoiceAlerts | null = null;
  private bezi = false;

  constructor(private readonly c: AppController) {
    c.rozsireni.prijmiBuffy = (d) => this.prijmiBuffy(d);
    c.rozsireni.spustHlasy = () => this.spust();
  }

  private get speech() {
    return typeof window === 'undefined' ? null : browserSpeech(window as unknown as Parameters<typeof browserSpeech>[0]);
  }

  spust(): void {
    if (this.bezi || typeof window === 'undefined') return;
    this.bezi = true;
    this.hlas = new BuffVoiceAlerts(
      this.speech,
      () => this.hlasy,
      () => currentLanguage() === 'cs',
      (k) => this.nazvy.get(k),
      () => prelozKlic('hlasy.buff')
    );
    setInterval(() => this.hlas?.offer(this.tracker.tik(Date.now(), this.hlasy.predstih)), TICK_MS);
    // Alert settings once lived in a browser database; they now sit in local storage.
    if (ctiLokalni(LOKALNI.hlasyBuffuDbSmazana) !== '1') {
      try {
        indexedDB.deleteDatabase('zv-hlasy-buffu');
      } catch {
        /* no database to remove */
      }
      zapisLokalni(LOKALNI.hlasyBuffuDbSmazana, '1');
    }
    void nactiKatalog().then((k) => k.forEach((e) => e.nazev && this.nazvy.set(e.klic, e.nazev)));
  }

  prijmiBuffy(view: unknown): void {
    const v = (view && typeof view === 'object' ? view : null) as { buffy?: BuffViewRow[] } | null;
    this.buffyZeHry = v;
    const rows = Array.isArray(v?.buffy) ? v.buffy : [];
    this.hlas?.offer(this.tracker.prijmi(rows, Date.now(), this.hlasy.predstih));
    const learned = mergeLearned(this.katalogBuffu, rows);
    if (learned) {
      this.katalogBuffu = learned;
      zapisLokalni(LOKALNI.buffyKatalog, JSON.stringify(learned));
    }
  }

  doStavu(): Record<string, unknown> {
    return {};
  }

  // At every start of reading, and when the buffs switch goes off.
  reset(): void {
    this.tracker.reset();
  }

  private uloz(zmena: Partial<VoiceSettings>): void {
    this.hlasy = readVoiceSettings({ ...$state.snapshot(this.hlasy), ...zmena });
    zapisLokalni(LOKALNI.hlasyBuffu, JSON.stringify(this.hlasy));
  }

  zapni(on: boolean) { this.uloz({ zapnuto: on }); }
  nastavHlasy(ramec: string | null, nazvy: string | null) { this.uloz({ hlasRamec: ramec, hlasNazvy: nazvy }); }
  nastavHlasitost(x: number) { this.uloz({ hlasitost: x }); }
  nastavPredstih(s: number) { this.uloz({ predstih: s }); }
  prepni(klic: string, e: AlertEvent) { this.uloz({ pravidla: toggleRule(this.hlasy.pravidla, klic, e) }); }
  nastavSkupinu(klice: string[], udalosti: AlertEvent[]) { this.uloz({ pravidla: setGroupRules(this.hlasy.pravidla, klice, udalosti) }); }

  seznamHlasu(): Voice[] {
    return this.speech?.voices() ?? [];
  }

  // Waits once for the voice list when the system has not filled it yet.
  async nactiHlasy(): Promise<Voice[]> {
    const s = typeof window === 'undefined' ? undefined : window.speechSynthesis;
    if (!s) return [];
    if (s.getVoices().length) return this.seznamHlasu();
    await new Promise<void>((hotovo) => {
      const limit = setTimeout(hotovo, 1500);
      s.addEventListener('voiceschanged', () => (clearTimeout(limit), hotovo()), { once: true });
    });
    return this.seznamHlasu();
  }

  vyzkousej(nazev: string): { hlas: string | null; nazvy: string | null; jazykSedi: boolean; podpora: boolean } {
    const speech = this.speech;
    if (!speech) return { hlas: null, nazvy: null, jazykSedi: false, podpora: false };
    const czech = currentLanguage() === 'cs';
    const v = chooseVoices(speech.voices(), this.hlasy, czech);
    this.hlas?.offer([{ klic: 'test', udalost: 'konci', nazev }], true);
    const jazyk = currentLanguage();
    return { hlas: v.ramec?.name ?? null, nazvy: v.nazvy?.name ?? null, jazykSedi: !!v.ramec && v.ramec.lang.toLowerCase().startsWith(jazyk), podpora: true };
  }

  ukazka(klic: string, nazev: string): void {
    this.hlas?.offer([{ klic: klic || 'ukazka', udalost: 'konci', nazev }], true);
  }

  klic(r: BuffViewRow) {
    return buffKey(r);
  }
}

// The updates' part of the main controller: the remote configuration, the update check at start and later,
// and the install that first stops game reading.
import { invoke } from '../most';
import type { AppController } from '../ovladac/AppController.svelte';
import type { CastOvladace } from '../ovladac/casti';
import * as process from '../shell/process';
import * as updater from '../shell/updater';
import { ADRESY } from '../sluzba/adresy';
import { cachedFetchJson, sHlavickouBuildu } from '../sluzba/stahovani';
import { moduleEnabled, outdated, raceStartCheck, serviceMessage, stopReadingForInstall, type RemoteConfig } from './konfigurace';

export class AktualizaceOvladac implements CastOvladace {
  private nalezena: updater.Update | null = null;

  constructor(private readonly c: AppController) {
    c.rozsireni.nactiKonfiguraci = () => this.nactiKonfiguraci();
    c.rozsireni.kontrolaPriStartu = () => this.kontrolaPriStartu();
    c.rozsireni.zkontrolujAktualizaciRucne = () => this.zkontrolujAktualizaciRucne();
    c.modulZapnuty = (modul: string) => moduleEnabled(this.konfigurace, modul, c.nastaveni.region);
  }

  get konfigurace(): RemoteConfig | null {
    return (this.c.konfigurace as RemoteConfig | null) ?? null;
  }

  private obnovOdvozene(): void {
    this.c.zastaralaVerze = outdated(this.konfigurace, this.c.verze || null);
    this.c.zpravaSluzby = serviceMessage(this.konfigurace, this.c.nastaveni.jazyk);
  }

  async nactiKonfiguraci(): Promise<boolean> {
    const r = await cachedFetchJson<RemoteConfig>(`${ADRESY.aion2Web}/app/konfigurace.json`, 'konfigurace', 6);
    this.c.konfigurace = r.data && typeof r.data === 'object' ? (r.data as Record<string, unknown>) : null;
    this.obnovOdvozene();
    return !r.chybaSite;
  }

  private async check(): Promise<updater.Update | null> {
    const headers = await sHlavickouBuildu(`${ADRESY.aion2Web}/app/latest.json`);
    return updater.check({ headers });
  }

  private vezmi(u: updater.Update | null): void {
    this.nalezena = u;
    this.c.aktualizaceKDispozici = !!u;
    if (u) this.c.verzeAktualizace = u.version;
  }

  kontrolaPriStartu(): Promise<'nova' | 'zadna' | 'chyba'> {
    return raceStartCheck(
      () => this.check().then((u) => (u ? (this.vezmi(u), { version: u.version }) : (this.vezmi(null), null))),
      () => {},
      (ms) => new Promise((r) => setTimeout(r, ms))
    );
  }

  async zkontrolujAktualizaciRucne(): Promise<boolean | 'chyba'> {
    try {
      const u = await this.check();
      this.vezmi(u);
      return !!u;
    } catch {
      return 'chyba';
    }
  }

  // Whether an update exists; with `install` it is also installed and the program started again.
  async zkontrolujAktualizaci(install: boolean): Promise<boolean> {
    try {
      const u = await this.check();
      this.vezmi(u);
      if (!u) return false;
      if (install) await this.instaluj(u);
      return true;
    } catch {
      return false;
    }
  }

  private async instaluj(u: updater.Update): Promise<void> {
    await u.download();
    await stopReadingForInstall({
      stav: () => invoke<{ bezi: boolean }>('boj_stav'),
      zastav: () => invoke('boj_zastav'),
      wait: (ms) => new Promise((r) => setTimeout(r, ms)),
      now: () => Date.now()
    });
    await u.install();
    await process.relaunch();
  }

  async aktualizujPovinne(): Promise<void> {
    this.c.instalujiAktualizaci = true;
    this.c.chybaAktualizace = null;
    const ok = await this.zkontrolujAktualizaci(true);
    this.c.instalujiAktualizaci = false;
    if (!ok) this.c.chybaAktualizace = 'aktualizace.selhalo';
  }

  // The service's download page in the interface language, for an install that keeps failing.
  get odkazRucne(): string {
    return `${ADRESY.aion2Web}/${this.c.nastaveni.jazyk}/download/`;
  }

  smycka(): void {
    this.obnovOdvozene();
  }
}

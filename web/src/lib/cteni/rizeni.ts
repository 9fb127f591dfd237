// Starting and stopping the capture from the pages. Everything outside
// (commands, storage, the clock, the other tools) comes in through
// ReadingDeps so the rules run under test as they run in the window.

import type { Funkce, MeterStatus } from '../boj/zaznamy';
import { anySwitchOn, autoStartAllowed, KLIC_SOUHLAS, KLIC_ZASTAVENO } from './stav';

export interface KeyStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface ReadingDeps {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  local: KeyStorage;
  session: KeyStorage;
  sleep(ms: number): Promise<void>;
  log(message: string, detail?: unknown): void;
  funkce(): Funkce;
  cteniPovoleno(): boolean;
  povinnaAktualizace(): boolean;
  region(): string | null;
  mojePostava(): string | null;
  // The buff-alert tracker of the buffs tool: reset and first rows.
  resetBuffAlerts(): void;
  feedBuffAlerts(rows: unknown[]): void;
  setStatus(s: MeterStatus): void;
}

export const POKUSU_SPUSTENI = 5;
export const PRODLEVA_POKUSU_MS = 1000;

function errorCode(e: unknown): string | undefined {
  if (e && typeof e === 'object' && 'code' in e && typeof (e as { code: unknown }).code === 'string')
    return (e as { code: string }).code;
  const text = e instanceof Error ? e.message : typeof e === 'string' ? e : '';
  const m = /^(?:Error: )?kod:([^|]*)/.exec(text);
  return m ? m[1] : undefined;
}

function safeStorage(f: () => void): void {
  try {
    f();
  } catch {
    // Storage that refuses a write changes nothing the capture depends on.
  }
}

function readStorage(s: KeyStorage, key: string): string | null {
  try {
    return s.getItem(key);
  } catch {
    return null;
  }
}

async function logged(d: ReadingDeps, what: string, call: () => Promise<unknown>): Promise<void> {
  try {
    await call();
  } catch (e) {
    d.log(what, e);
  }
}

export async function spustCteni(d: ReadingDeps): Promise<void> {
  d.resetBuffAlerts();
  const region = d.region();
  if (region) await logged(d, 'boj_region', () => d.invoke('boj_region', { region }));
  await logged(d, 'boj_moje_postava', () => d.invoke('boj_moje_postava', { jmeno: d.mojePostava() }));
  await logged(d, 'boj_funkce', () => d.invoke('boj_funkce', { funkce: d.funkce() }));
  await logged(d, 'boj_buffy', async () => {
    const view = (await d.invoke('boj_buffy')) as { buffy?: unknown[] } | null;
    if (view && Array.isArray(view.buffy)) d.feedBuffAlerts(view.buffy);
  });
  for (let pokus = 1; ; pokus++) {
    try {
      await d.invoke('boj_spust');
      return;
    } catch (e) {
      // The previous capture may still be winding down; it lets go within a few seconds.
      if (errorCode(e) !== 'cteni_zastavuje' || pokus >= POKUSU_SPUSTENI) throw e;
      await d.sleep(PRODLEVA_POKUSU_MS);
    }
  }
}

export async function obnovStavCteni(d: ReadingDeps): Promise<void> {
  try {
    d.setStatus((await d.invoke('boj_stav')) as MeterStatus);
  } catch (e) {
    d.log('boj_stav', e);
  }
}

export async function spustCteniPokudLze(d: ReadingDeps, clearManualStop: boolean): Promise<void> {
  if (d.povinnaAktualizace()) return;
  safeStorage(() => d.local.removeItem(KLIC_ZASTAVENO));
  if (clearManualStop) safeStorage(() => d.session.removeItem(KLIC_ZASTAVENO));
  try {
    const s = (await d.invoke('boj_stav')) as MeterStatus;
    d.setStatus(s);
    const allowed = autoStartAllowed({
      souhlas: readStorage(d.local, KLIC_SOUHLAS) === '1',
      zapnuto: d.cteniPovoleno() && anySwitchOn(d.funkce()),
      npcap: Boolean(s?.npcap),
      bezi: Boolean(s?.bezi),
      rucneZastaveno: readStorage(d.session, KLIC_ZASTAVENO) === '1'
    });
    if (allowed) await spustCteni(d);
  } catch (e) {
    d.log('čtení hry se nespustilo', e);
  }
  await obnovStavCteni(d);
}

export async function spustCteniRucne(d: ReadingDeps): Promise<void> {
  safeStorage(() => d.session.removeItem(KLIC_ZASTAVENO));
  try {
    await spustCteni(d);
  } finally {
    await obnovStavCteni(d);
  }
}

export async function zastavCteni(d: ReadingDeps): Promise<void> {
  safeStorage(() => d.session.setItem(KLIC_ZASTAVENO, '1'));
  await logged(d, 'boj_zastav', () => d.invoke('boj_zastav'));
  await obnovStavCteni(d);
}

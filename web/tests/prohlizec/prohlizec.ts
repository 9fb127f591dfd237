// Starts Debian's chromium through playwright-core and opens pages with the fake bridge installed.
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { inject } from 'vitest';
import { fakeBridge, type FakeBridgeSetup } from '../fake-bridge';

const snimky = process.env.ZV_SNIMKY ?? fileURLToPath(new URL('../vystup/snimky', import.meta.url));

export async function spustProhlizec(): Promise<Browser> {
  const args = ['--disable-gpu', '--disable-dev-shm-usage'];
  // Chromium's sandbox cannot start as root (CI); a normal user keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: process.env.ZV_CHROMIUM ?? '/usr/bin/chromium', args, headless: true });
}

export interface Otevreni {
  setup?: FakeBridgeSetup;
  locale?: string;
  timezoneId?: string;
  sirka?: number;
  vyska?: number;
  cesta?: string;
  // Installs page.clock at this time before the page loads.
  cas?: Date;
  // A script run in the page before the fake bridge (stand-ins of browser facilities).
  pred?: () => void;
}

export async function otevri(prohlizec: Browser, o: Otevreni = {}): Promise<{ kontext: BrowserContext; stranka: Page }> {
  const kontext = await prohlizec.newContext({
    locale: o.locale ?? 'cs-CZ',
    timezoneId: o.timezoneId ?? 'Europe/Prague',
    viewport: { width: o.sirka ?? 1280, height: o.vyska ?? 800 }
  });
  if (o.cas) await kontext.clock.install({ time: o.cas });
  if (o.pred) await kontext.addInitScript(o.pred);
  await kontext.addInitScript(fakeBridge, { sluzba: inject('adresaSluzby'), ...(o.setup ?? {}) });
  const stranka = await kontext.newPage();
  const chyby: string[] = [];
  stranka.on('pageerror', (e) => chyby.push(String(e)));
  (stranka as Page & { chyby: string[] }).chyby = chyby;
  await stranka.goto(inject('adresaStranek') + (o.cesta ?? '/'));
  return { kontext, stranka };
}

export function chybyStranky(stranka: Page): string[] {
  return (stranka as Page & { chyby?: string[] }).chyby ?? [];
}

// Saved as test output, so a reader can look at what the user sees.
export async function snimek(stranka: Page, jmeno: string): Promise<void> {
  mkdirSync(snimky, { recursive: true });
  await stranka.screenshot({ path: `${snimky}/${jmeno}.png` });
}

// Changes one answer of the fake service for the rest of the test file (until nastavSluzbu.reset()).
export async function nastavSluzbu(cesta: string, status: number, telo?: unknown): Promise<void> {
  await fetch(`${inject('adresaSluzby')}/__nastav`, { method: 'POST', body: JSON.stringify({ cesta, status, telo }) });
}
nastavSluzbu.reset = async () => {
  await fetch(`${inject('adresaSluzby')}/__reset`, { method: 'POST' });
};

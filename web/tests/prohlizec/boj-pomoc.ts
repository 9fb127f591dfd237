// Shared set-up of the meter, reading and lookup browser tests: the program's answers, the settings,
// and the fixtures the program's own replay produced (fixtures/boj, see obnov.sh there).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import type { FakeBridgeSetup } from '../fake-bridge';

export function fixture<T = Record<string, unknown>>(cesta: string): T {
  return JSON.parse(readFileSync(fileURLToPath(new URL(`../fixtures/${cesta}`, import.meta.url)), 'utf8')) as T;
}

export const PRIKAZY: Record<string, unknown> = {
  boj_spust: null,
  boj_zastav: null,
  boj_region: null,
  boj_moje_postava: null,
  boj_funkce: null,
  boj_buffy: null,
  boj_pety: null,
  boj_vybava: null,
  boj_novy: null,
  boj_rezim: null,
  boj_historie: [],
  boj_vycisti_historii: null,
  boj_nahravat: null,
  boj_otevri_nahravky: null,
  boj_smaz_nahravky: 0,
  app_build: '67252d5c61-20261214T0626Z',
  nastav_listu: null,
  otevri_overlay: null,
  zavri_overlay: null
};

export interface Priprava {
  jazyk?: string;
  souhlas?: boolean;
  stav?: unknown;
  historie?: unknown[];
  vydavatel?: string;
  odpovedi?: Record<string, unknown>;
  uloziste?: Record<string, Record<string, unknown>>;
  lokalni?: Record<string, string>;
}

export function setup(p: Priprava = {}): FakeBridgeSetup {
  const hosty = p.vydavatel ? { hledani: p.vydavatel, api: p.vydavatel, apiTw: p.vydavatel } : undefined;
  return {
    odpovedi: {
      ...PRIKAZY,
      boj_stav: p.stav ?? { ...fixture<Record<string, unknown>>('boj/stav-konec.json'), bezi: false },
      boj_historie: p.historie ?? [],
      ...(p.odpovedi ?? {})
    },
    uloziste: {
      'nastaveni.json': {
        nastaveni: { uvodHotovo: true, region: 'global-eu', jazyk: p.jazyk ?? 'cs' },
        ...(hosty ? { vydavatel: hosty } : {}),
        webSluzby: 'zv-app.example'
      },
      ...(p.uloziste ?? {})
    },
    lokalni: { ...(p.souhlas === false ? {} : { 'zv-boj-souhlas': '1' }), ...(p.lokalni ?? {}) }
  };
}

export async function volani(stranka: Page, jmeno: string): Promise<unknown[]> {
  return stranka.evaluate((n) => window.__fake.volani.filter((v) => v.name === n).map((v) => v.args), jmeno);
}

export async function posli(stranka: Page, udalost: string, data: unknown): Promise<void> {
  await stranka.evaluate(([u, d]) => window.__fake.posli(u as string, d), [udalost, data] as const);
}

export async function odpovez(stranka: Page, prikaz: string, hodnota: unknown): Promise<void> {
  await stranka.evaluate(([n, v]) => window.__fake.odpovez(n as string, v), [prikaz, hodnota] as const);
}

export async function otevriNastroj(stranka: Page, id: string): Promise<void> {
  await stranka.locator(`[data-nastroj="${id}"]`).first().click();
  await stranka.locator(`[data-obrazovka="${id}"]`).waitFor();
}

// What the frame's browser tests share: a user who finished the introduction, and small page helpers.
import type { Page } from 'playwright-core';
import type { FakeBridgeSetup } from '../fake-bridge';

export function hotovyUzivatel(jazyk: 'cs' | 'en' | 'de' = 'cs', dalsi: Record<string, unknown> = {}): FakeBridgeSetup {
  return {
    uloziste: { 'nastaveni.json': { nastaveni: { jazyk, region: 'global-eu', uvodHotovo: true, mojeHry: ['aion2', 'poe2'], ...dalsi } } },
    lokalni: { 'zv-nedavne': JSON.stringify([{ hra: 'aion2', modul: null }, { hra: 'poe2', modul: null }]) }
  };
}

export async function volani(stranka: Page, jmeno: string): Promise<unknown[]> {
  return stranka.evaluate((j) => window.__fake.volani.filter((v) => v.name === j).map((v) => v.args), jmeno);
}

export async function ulozeneNastaveni(stranka: Page): Promise<Record<string, unknown>> {
  return stranka.evaluate(() => window.__fake.uloziste()['nastaveni.json']?.nastaveni as Record<string, unknown>);
}

export async function pohled(stranka: Page): Promise<string | null> {
  return stranka.locator('[data-pohled]').first().getAttribute('data-pohled');
}

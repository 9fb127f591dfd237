// Text lookup for the page's current language. Plain module state: every page (main, overlay) sets it for itself.
import { cs, type Klic } from './cs';
import { de } from './de';
import { en } from './en';
import type { Jazyk } from './jazyk';

export type { Klic };
export type Parametry = Record<string, string | number>;

const TABULKY: Record<Jazyk, Record<string, string>> = { cs: cs as Record<string, string>, en, de };

let aktualni: Jazyk = 'en';

export function setLanguage(jazyk: Jazyk): void {
  aktualni = jazyk;
}

export function currentLanguage(): Jazyk {
  return aktualni;
}

// Missing in the current language falls back to English, missing everywhere shows the key, so no page breaks.
export function preloz(klic: Klic, parametry?: Parametry): string {
  return prelozKlic(klic, parametry);
}

// For keys built from ids (`menu.${id}`): the tests check every id of the tables against all three languages.
export function prelozKlic(klic: string, parametry?: Parametry): string {
  return prelozV(TABULKY, aktualni, klic, parametry);
}

export function prelozV(tabulky: Record<Jazyk, Record<string, string>>, jazyk: Jazyk, klic: string, parametry?: Parametry): string {
  const najdi = (t: Record<string, string>) => (Object.hasOwn(t, klic) && typeof t[klic] === 'string' ? t[klic] : undefined);
  const text = najdi(tabulky[jazyk]) ?? najdi(tabulky.en) ?? klic;
  return parametry ? doplnParametry(text, parametry) : text;
}

export function doplnParametry(text: string, parametry: Parametry): string {
  return text.replace(/\{([A-Za-z0-9_]+)\}/g, (cele, jmeno: string) =>
    Object.hasOwn(parametry, jmeno) ? String(parametry[jmeno]) : cele
  );
}

export function maKlic(jazyk: Jazyk, klic: string): boolean {
  return Object.hasOwn(TABULKY[jazyk], klic);
}

export function tabulka(jazyk: Jazyk): Readonly<Record<string, string>> {
  return TABULKY[jazyk];
}

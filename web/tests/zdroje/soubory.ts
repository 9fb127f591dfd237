// Reading the sources for the checks that look at the code itself.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const WEB = fileURLToPath(new URL('../../', import.meta.url));
export const KOREN = join(WEB, '..');

export function soubory(slozka: string, pripony: string[]): { cesta: string; text: string }[] {
  const vysledek: { cesta: string; text: string }[] = [];
  const projdi = (s: string) => {
    for (const jmeno of readdirSync(s)) {
      if (jmeno === 'node_modules' || jmeno.startsWith('.')) continue;
      const cesta = join(s, jmeno);
      if (statSync(cesta).isDirectory()) projdi(cesta);
      else if (pripony.some((p) => jmeno.endsWith(p))) vysledek.push({ cesta, text: readFileSync(cesta, 'utf8') });
    }
  };
  projdi(slozka);
  return vysledek;
}

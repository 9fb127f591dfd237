// Outside text (player names, whispers, service messages) must never become markup.
import { expect, test } from 'vitest';
import { join } from 'node:path';
import { soubory, WEB } from './soubory';

const ZAKAZANE = [/\{@html\b/, /\.innerHTML\b/, /\.outerHTML\s*=/, /insertAdjacentHTML/, /document\.write\s*\(/, /createContextualFragment/];

test('no page source inserts text as HTML', () => {
  const nalezy: string[] = [];
  for (const { cesta, text } of soubory(join(WEB, 'src'), ['.svelte', '.ts', '.js'])) {
    if (cesta.endsWith('.test.ts')) continue;
    text.split('\n').forEach((radek, i) => {
      if (ZAKAZANE.some((z) => z.test(radek))) nalezy.push(`${cesta}:${i + 1}: ${radek.trim()}`);
    });
  }
  expect(nalezy).toEqual([]);
});

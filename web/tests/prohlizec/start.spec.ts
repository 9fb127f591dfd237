import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { chybyStranky, otevri, snimek, spustProhlizec } from './prohlizec';

let prohlizec: Browser;
beforeAll(async () => {
  prohlizec = await spustProhlizec();
});
afterAll(async () => {
  await prohlizec?.close();
});

test('the main page starts with the fake bridge and draws its frame', async () => {
  const { kontext, stranka } = await otevri(prohlizec);
  await stranka.locator('[data-zv-stranka="hlavni"]').waitFor();
  await snimek(stranka, 'start');
  expect(chybyStranky(stranka)).toEqual([]);
  await kontext.close();
});

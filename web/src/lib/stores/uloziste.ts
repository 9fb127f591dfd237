// storeGet/storeSet over the shell's store files: one handle per file and page, opened once even by
// callers that ask while the first open is still running; every write is saved at once.
import * as store from '../shell/store';

const otevrene = new Map<string, Promise<store.StoreId>>();

function handle(soubor: string): Promise<store.StoreId> {
  let h = otevrene.get(soubor);
  if (!h) {
    h = store.nactiSoubor(soubor);
    // A failed open is tried again by the next caller rather than remembered.
    h.catch(() => otevrene.delete(soubor));
    otevrene.set(soubor, h);
  }
  return h;
}

export async function storeGet<T = unknown>(soubor: string, klic: string): Promise<T | null> {
  const v = await store.hodnota(await handle(soubor), klic);
  return v === undefined ? null : (v as T | null);
}

export async function storeSet(soubor: string, klic: string, hodnota: unknown): Promise<void> {
  const rid = await handle(soubor);
  await store.nastav(rid, klic, hodnota);
  await store.uloz(rid);
}

// The store files and keys the pages use; a tool adds its file here.
export const SOUBORY = {
  nastaveni: 'nastaveni.json',
  checklist: 'checklist.json',
  mapy: 'mapy.json',
  trasy: 'trasy.json',
  postavy: 'postavy.json',
  ucet: 'ucet.json',
  cache: 'cache.json',
  poe2Cache: 'poe2-cache.json',
  poe2Postavy: 'poe2-postavy.json',
  poe2Statistiky: 'poe2-statistiky.json'
} as const;

// The webview's local storage: per-device preferences, every key begins with "zv-".
export const LOKALNI = {
  nedavne: 'zv-nedavne',
  souhlas: 'zv-boj-souhlas',
  funkceCteni: 'zv-funkce-cteni',
  mojePostava: 'zv-armory-moje-postava',
  cpHracu: 'zv-cp-hracu',
  buffyKatalog: 'zv-buffy-katalog',
  buffySkryte: 'zv-buffy-skryte',
  buffyFormat: 'zv-buffy-format',
  buffyNezname: 'zv-buffy-nezname',
  hlasyBuffu: 'zv-hlasy-buffu',
  hlasyBuffuDbSmazana: 'zv-hlasy-buffu-db-smazana',
  petyObchodRazeni: 'zv-pety-obchod-razeni'
} as const;

// The one session-storage key: the user stopped game reading by hand in this run of the program.
export const RELACE_ZASTAVENO = 'zv-boj-zastaveno';

// Storage can be switched off or full; callers then keep their defaults.
export function ctiLokalni(klic: string): string | null {
  try {
    return localStorage.getItem(klic);
  } catch {
    return null;
  }
}

export function zapisLokalni(klic: string, hodnota: string): void {
  try {
    localStorage.setItem(klic, hodnota);
  } catch {
    /* a full or disabled storage only loses the preference */
  }
}

export function smazLokalni(klic: string): void {
  try {
    localStorage.removeItem(klic);
  } catch {
    /* nothing to remove from a disabled storage */
  }
}

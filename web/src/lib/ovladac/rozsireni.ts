// Operations of the controller that later tools own. The frame calls them through `app.rozsireni`;
// a tool's part replaces the member in its constructor (`c.rozsireni.obnovRozvrh = () => ...`).
// Until then the frame's stand-in below runs, which keeps the page usable without that tool.
import type { AppController } from './AppController.svelte';

export interface Rozsireni {
  // Game reading (consent, automatic start, manual stop): the reading tool.
  spustCteniPokudLze(zrusitRucniZastaveni: boolean): Promise<void>;
  // Update check at start; gives "nova", "zadna" or "chyba" for `kontrolaStartu`: the updates tool.
  kontrolaPriStartu(): Promise<'nova' | 'zadna' | 'chyba'>;
  zkontrolujAktualizaciRucne(): Promise<boolean | 'chyba'>;
  // Remote configuration: the updates tool. Gives false after a network error; a configuration that does not
  // permit game reading also calls `boj_zastav`.
  nactiKonfiguraci(): Promise<boolean>;
  // Event schedule of the region and the notification planner: the timers tool.
  obnovRozvrh(): Promise<void>;
  planujNotifikace(od: number, do_: number): { klic: string; nazev: string; start: number }[];
  // Map data: the maps tool. `prepniMapuPodleZony` runs on every status and pets record; the maps tool decides
  // (no pets data known, zone changed) and sends `stav` when the own position moved on a calibrated map.
  obnovMapy(): Promise<void>;
  prepniMapuPodleZony(): void;
  // Buffs from the game and voice alerts: the buffs tool.
  prijmiBuffy(data: unknown): void;
  spustHlasy(): void;
  // Combat-power lookups of players in the live fight: the character lookup tool.
  zjistiSiluHracu(jmena: string[]): void;
  // Map overlay events: the maps tool.
  mapaUdalost(udalost: string, data: unknown): void;
  // Character search of the introduction and the region's servers: the character lookup tool.
  hledejPostavy(region: string, jmeno: string, serverId: number | null): Promise<NalezenaPostava[]>;
  serveryRegionu(region: string): Promise<{ id: number; nazev: string }[]>;
  ulozMojiPostavu(postava: NalezenaPostava): Promise<void>;
  // What the home screen and the game page show of the timers and the checklist: the timers and checklist tools.
  dalsiUdalosti(pocet: number): Udalost[];
  ukolyChecklistu(pocet: number): UkolChecklistu[];
  prepniUkol(id: string): void;
  // Withdrawing the consent to game reading: the reading tool.
  odvolejSouhlas(): Promise<void>;
}

export interface Udalost {
  id: string;
  nazev: string;
  start: number;
  konec: number;
}

export interface UkolChecklistu {
  id: string;
  nazev: string;
  hotovo: boolean;
}

export interface NalezenaPostava {
  region: string;
  serverId: number;
  characterId: string;
  jmeno: string;
  serverNazev: string;
  uroven: number;
}

export function vychoziRozsireni(c: AppController): Rozsireni {
  return {
    spustCteniPokudLze: async () => {},
    kontrolaPriStartu: async () => 'zadna',
    zkontrolujAktualizaciRucne: async () => false,
    nactiKonfiguraci: async () => true,
    obnovRozvrh: async () => {
      c.dalsiRozvrh = Date.now() + 6 * 3_600_000;
    },
    planujNotifikace: () => [],
    obnovMapy: async () => {
      c.dalsiMapyZv = Date.now() + 24 * 3_600_000;
    },
    prepniMapuPodleZony: () => {},
    prijmiBuffy: () => {},
    spustHlasy: () => {},
    zjistiSiluHracu: () => {},
    mapaUdalost: () => {},
    dalsiUdalosti: () => [],
    ukolyChecklistu: () => [],
    prepniUkol: () => {},
    hledejPostavy: async () => [],
    serveryRegionu: async () => [],
    ulozMojiPostavu: async (p) => {
      c.mojePostavy = [p, ...c.mojePostavy];
    },
    odvolejSouhlas: async () => {
      c.souhlasCteni = false;
    }
  };
}

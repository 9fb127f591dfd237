// The tools' parts of the main controller. A tool adds one line: its id and the factory of its part
// (a class in lib/<tool>/ovladac.svelte.ts holding its $state and operations). The controller creates
// every part before `init`, runs their `init` after its own steps, their `spust` once the page has started,
// and their `smycka` in every loop turn.
import { AktualizaceOvladac } from '../aktualizace/ovladac.svelte';
import { BuffyOvladac } from '../buffy/ovladac.svelte';
import { UcetOvladac } from '../ucet/ovladac.svelte';
import { ChecklistOvladac } from '../checklist/ovladac.svelte';
import { MapyOvladac } from '../mapa/ovladac.svelte';
import { OverlayeOvladac } from '../overlaye/ovladac.svelte';
import { poe2 } from '../poe2/ovladac.svelte';
import { TimeryOvladac } from '../timery/ovladac.svelte';
import type { AppController } from './AppController.svelte';
import { ArmoryOvladac } from '../armory/ovladac.svelte';
import { CteniOvladac } from '../cteni/ovladac.svelte';

export interface CastOvladace {
  // After the frame's start steps; a failure is logged and the others still start.
  init?(): void | Promise<void>;
  // After `init` and the automatic start of game reading: the Path of Exile 2 controller, the account.
  spust?(): void | Promise<void>;
  // One turn of the 30 s loop, before `stav` is sent.
  smycka?(ted: number): void | Promise<void>;
  // Members this tool adds to the `stav` broadcast to the overlays.
  doStavu?(): Record<string, unknown>;
}

export const TOVARNY_CASTI = {
  timery: (c: AppController) => new TimeryOvladac(c),
  checklist: (c: AppController) => new ChecklistOvladac(c),
  aktualizace: (c: AppController) => new AktualizaceOvladac(c),
  overlaye: (c: AppController) => new OverlayeOvladac(c),
  mapa: (c: AppController) => new MapyOvladac(c),
  buffy: (c: AppController) => new BuffyOvladac(c),
  ucet: (c: AppController) => new UcetOvladac(c),
  // The Path of Exile 2 tools have one controller of their own; with the tools switched off it never starts.
  poe2: (c: AppController) => ({ spust: () => (c.poe2 ? poe2.init() : undefined) }),
  cteni: (c: AppController) => new CteniOvladac(c),
  armory: (c: AppController) => new ArmoryOvladac(c),
} satisfies Record<string, (c: AppController) => CastOvladace>;

export type Casti = { [K in keyof typeof TOVARNY_CASTI]: ReturnType<(typeof TOVARNY_CASTI)[K]> };

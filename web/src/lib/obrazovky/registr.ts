// Tool id -> its screen, loaded when first opened. A tool adds one line.
// A screen receives { app: AppController, nav: AppNavigation } as props.
import type { Component } from 'svelte';
import type { AppNavigation } from '../navigace/AppNavigation.svelte';
import type { AppController } from '../ovladac/AppController.svelte';

export interface ObrazovkaProps {
  app: AppController;
  nav: AppNavigation;
}

type Nacti = () => Promise<{ default: Component<ObrazovkaProps> }>;

export const OBRAZOVKY: Record<string, Nacti> = {
  timery: () => import('../timery/Timery.svelte'),
  checklist: () => import('../checklist/Checklist.svelte'),
  overlaye: () => import('../overlaye/Overlaye.svelte'),
  mapa: () => import('../mapa/Mapa.svelte'),
  pety: () => import('../pety/Pety.svelte'),
  buffy: () => import('../buffy/Buffy.svelte'),
  'poe2-pruvodce': () => import('../poe2/Pruvodce.svelte'),
  'poe2-postava': () => import('../poe2/Postava.svelte'),
  'poe2-nastaveni': () => import('../poe2/Nastaveni.svelte'),
  'poe2-obchod': () => import('../poe2/Obchod.svelte'),
  'poe2-kurzy': () => import('../poe2/Kurzy.svelte'),
  'poe2-statistiky': () => import('../poe2/Statistiky.svelte'),
  'poe2-vyveska': () => import('../poe2/Vyveska.svelte'),
  'poe2-kampan': () => import('../poe2/Kampan.svelte'),
  'poe2-predmet': () => import('../poe2/Predmet.svelte'),
  boj: () => import('../boj/Boj.svelte'),
  armory: () => import('../armory/Armory.svelte'),
};

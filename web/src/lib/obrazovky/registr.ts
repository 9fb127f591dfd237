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
  // timery: () => import('../timery/Timery.svelte'),
  boj: () => import('../boj/Boj.svelte'),
  armory: () => import('../armory/Armory.svelte'),
};

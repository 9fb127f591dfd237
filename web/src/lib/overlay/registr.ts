// Overlay id -> its panel, loaded in the overlay window. A tool adds one line.
// A panel receives { id, stav } as props: `stav` is the main window's latest broadcast, or null before the first.
import type { Component } from 'svelte';

export interface PanelProps {
  id: string;
  stav: Record<string, unknown> | null;
}

type Nacti = () => Promise<{ default: Component<PanelProps> }>;

export const PANELY: Record<string, Nacti> = {
  timer: () => import('../timery/TimerPanel.svelte'),
  checklist: () => import('../checklist/ChecklistPanel.svelte'),
  mapa: () => import('../mapa/MapaPanel.svelte'),
  pety: () => import('../pety/PetyPanel.svelte'),
  buffy: () => import('../buffy/BuffyPanel.svelte'),
  'poe2-krok': () => import('../poe2/KrokPanel.svelte'),
  'poe2-obchod': () => import('../poe2/ObchodPanel.svelte'),
  'poe2-kurzy': () => import('../poe2/KurzyPanel.svelte'),
  boj: () => import('../boj/BojPanel.svelte'),
};

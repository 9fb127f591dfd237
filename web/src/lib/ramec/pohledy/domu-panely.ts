// Panels of the home screen that tools draw (the today panel of the timers, the checklist list).
// A tool adds its component here; while the list is empty the home screen shows its stand-in.
import type { Component } from 'svelte';
import type { ObrazovkaProps } from '../../obrazovky/registr';
import DnesPanel from '../../timery/DnesPanel.svelte';

export const DOMU_PANELY: Component<ObrazovkaProps>[] = [DnesPanel];

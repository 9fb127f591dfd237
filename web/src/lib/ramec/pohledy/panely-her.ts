// A game's dashboard on its page, drawn by that game's tools (AION 2 timers, the Path of Exile 2 guide).
// One line per game; without an entry the frame shows its stand-in dashboard.
import type { Component } from 'svelte';
import type { ObrazovkaProps } from '../../obrazovky/registr';
import Aion2Panel from '../../timery/Aion2Panel.svelte';
import Poe2Panel from '../../poe2/Dashboard.svelte';

export const PANELY_HER: Record<string, Component<ObrazovkaProps>> = { aion2: Aion2Panel, poe2: Poe2Panel };

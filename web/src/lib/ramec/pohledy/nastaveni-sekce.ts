// Sections of the settings page that tools draw: the account, the reading consent extras, the recordings panel.
// A tool sets its entry (one line); an empty entry leaves the section's heading with the frame's stand-in.
import type { Component } from 'svelte';
import type { ObrazovkaProps } from '../../obrazovky/registr';
import NahravkyPanel from '../../cteni/NahravkyPanel.svelte';
import UcetSekce from '../../ucet/UcetSekce.svelte';

export const NASTAVENI_SEKCE: { ucet?: Component<ObrazovkaProps>; ladeni?: Component<ObrazovkaProps> } = {
  ucet: UcetSekce,
  ladeni: NahravkyPanel
};

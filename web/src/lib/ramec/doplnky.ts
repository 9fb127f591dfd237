// Parts of the header that tools draw: the reading indicator and the account button.
// A tool sets its entry (one line); while it is empty the frame draws its stand-in.
import type { Component } from 'svelte';
import type { ObrazovkaProps } from '../obrazovky/registr';
import IndikatorCteni from '../cteni/IndikatorCteni.svelte';
import TlacitkoUctu from '../ucet/TlacitkoUctu.svelte';

export const DOPLNKY_HLAVICKY: { cteni?: Component<ObrazovkaProps>; ucet?: Component<ObrazovkaProps> } = {
  cteni: IndikatorCteni,
  ucet: TlacitkoUctu
};

// Addresses of the maker's web site, the games' web sections and the community invitation.
export const ODKAZY = {
  web: import.meta.env?.VITE_ZV_WEB ?? 'https://example.invalid/',
  komunita: import.meta.env?.VITE_ZV_KOMUNITA ?? 'https://example.invalid/komunita',
  hra: (id: string) => `${import.meta.env?.VITE_ZV_WEB ?? 'https://example.invalid/'}${id}`
};

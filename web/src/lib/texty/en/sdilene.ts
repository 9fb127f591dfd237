import type cs from '../cs/sdilene';

export default {
  'timer.notifikaceText': '{nazev} starts in {min} min.',
  'timer.notifikaceTed': '{nazev} is starting now.',

  'overlay.hotovo': 'Done',
  'overlay.uprava': 'Overlay editing is on. End it with {zkratka}.',
  'overlay.timer': 'Timers',
  'overlay.checklist': 'Checklist',
  'overlay.mapa': 'Map',
  'overlay.boj': 'Combat meter',
  'overlay.pety': 'Pets',
  'overlay.buffy': 'Buffs',
  'overlay.poe2-krok': 'PoE2: next step',
  'overlay.poe2-obchod': 'PoE2: trades',
  'overlay.poe2-kurzy': 'PoE2: currency rates',

  'boj.soukromi': 'Game reading is allowed. The data stays on this computer.',
  'boj.odvolat': 'Withdraw consent to game reading',

  'ucet.nadpis': 'Account',
  'ucet.prihlasit': 'Sign in',
  'ucet.prihlasen': 'Signed in as {jmeno}',
  'ucet.odhlasit': 'Sign out',
  'ucet.nastaveni': 'Account settings',

  'armory.chyba': 'The character search failed. Please try again in a moment.'
} satisfies Record<keyof typeof cs, string>;

import type cs from '../cs/ucet';

export default {
  'ucet.prevzato': 'After signing in, your account\'s data replaced: {sekce}.',
  'ucet.sekce_checklist': 'checklist',
  'ucet.sekce_mapy': 'maps',
  'ucet.sekce_postavy': 'characters',
  'ucet.vypnuto': 'Accounts are switched off right now.',
  'ucet.stav_odhlasen': 'Not signed in',
  'ucet.stav_prihlasuji': 'Signing in…',
  'ucet.stav_synchronizuji': 'Syncing…',
  'ucet.stav_ok': 'In sync',
  'ucet.stav_chyba': 'Sync failed',
  'ucet.posledni': 'last {kdy}',
  'ucet.synchronizovat': 'Sync now',
  'ucet.zarizeni': 'Account devices',
  'ucet.popis': 'Signing in carries your checklist, own maps and characters between computers.',
  'ucet.cekam': 'Finish signing in in the browser…'
} satisfies Record<keyof typeof cs, string>;

import type cs from '../cs/ucet';

export default {
  'ucet.prevzato': 'Nach der Anmeldung wurden die Daten des Kontos übernommen: {sekce}.',
  'ucet.sekce_checklist': 'Checkliste',
  'ucet.sekce_mapy': 'Karten',
  'ucet.sekce_postavy': 'Charaktere',
  'ucet.vypnuto': 'Konten sind gerade abgeschaltet.',
  'ucet.stav_odhlasen': 'Nicht angemeldet',
  'ucet.stav_prihlasuji': 'Anmeldung läuft…',
  'ucet.stav_synchronizuji': 'Synchronisiere…',
  'ucet.stav_ok': 'Synchronisiert',
  'ucet.stav_chyba': 'Synchronisierung fehlgeschlagen',
  'ucet.posledni': 'zuletzt {kdy}',
  'ucet.synchronizovat': 'Jetzt synchronisieren',
  'ucet.zarizeni': 'Geräte des Kontos',
  'ucet.popis': 'Die Anmeldung überträgt Checkliste, eigene Karten und Charaktere zwischen Computern.',
  'ucet.cekam': 'Schließe die Anmeldung im Browser ab…'
} satisfies Record<keyof typeof cs, string>;

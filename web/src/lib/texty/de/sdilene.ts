import type cs from '../cs/sdilene';

export default {
  'timer.notifikaceText': '{nazev} beginnt in {min} Min.',
  'timer.notifikaceTed': '{nazev} beginnt jetzt.',

  'overlay.hotovo': 'Fertig',
  'overlay.uprava': 'Die Overlay-Bearbeitung ist an. Beende sie mit {zkratka}.',
  'overlay.timer': 'Timer',
  'overlay.checklist': 'Checkliste',
  'overlay.mapa': 'Karte',
  'overlay.boj': 'Kampfmesser',
  'overlay.pety': 'Begleiter',
  'overlay.buffy': 'Buffs',
  'overlay.poe2-krok': 'PoE2: nächster Schritt',
  'overlay.poe2-obchod': 'PoE2: Handel',
  'overlay.poe2-kurzy': 'PoE2: Währungskurse',

  'boj.soukromi': 'Das Auslesen des Spiels ist erlaubt. Die Daten bleiben auf diesem Computer.',
  'boj.odvolat': 'Zustimmung zum Auslesen widerrufen',

  'ucet.nadpis': 'Konto',
  'ucet.prihlasit': 'Anmelden',
  'ucet.prihlasen': 'Angemeldet als {jmeno}',
  'ucet.odhlasit': 'Abmelden',
  'ucet.nastaveni': 'Kontoeinstellungen',

  'armory.chyba': 'Die Charaktersuche ist fehlgeschlagen. Bitte versuch es gleich noch einmal.'
} satisfies Record<keyof typeof cs, string>;

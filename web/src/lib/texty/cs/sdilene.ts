// Keys of the tools' sections that the frame itself shows (settings page, header, notifications).
// A tool's own file may take them over: move the line, keep the key.
export default {
  'timer.notifikaceText': '{nazev} začíná za {min} min.',
  'timer.notifikaceTed': '{nazev} právě začíná.',

  'overlay.hotovo': 'Hotovo',
  'overlay.uprava': 'Úprava overlayů je zapnutá. Ukončíš ji zkratkou {zkratka}.',
  'overlay.timer': 'Časovače',
  'overlay.checklist': 'Checklist',
  'overlay.mapa': 'Mapa',
  'overlay.boj': 'Měřič boje',
  'overlay.pety': 'Peti',
  'overlay.buffy': 'Buffy',
  'overlay.poe2-krok': 'PoE2: další krok',
  'overlay.poe2-obchod': 'PoE2: obchody',
  'overlay.poe2-kurzy': 'PoE2: kurzy měn',

  'boj.soukromi': 'Čtení hry je povolené. Data zůstávají v tomhle počítači.',
  'boj.odvolat': 'Odvolat souhlas se čtením hry',

  'ucet.nadpis': 'Účet',
  'ucet.prihlasit': 'Přihlásit se',
  'ucet.prihlasen': 'Přihlášen jako {jmeno}',
  'ucet.odhlasit': 'Odhlásit se',
  'ucet.nastaveni': 'Nastavení účtu',

  'armory.chyba': 'Hledání postav se nepovedlo. Zkus to prosím za chvíli.'
};

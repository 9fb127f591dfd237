import type cs from '../cs/checklist';

export default {
  'checklist.denni': 'Täglich',
  'checklist.tydenni': 'Wöchentlich',
  'checklist.hotovo': '{hotovo} von {celkem} erledigt',
  'checklist.resetZa': 'Zurücksetzung {kdy}',
  'checklist.nahoru': 'Nach oben',
  'checklist.dolu': 'Nach unten',
  'checklist.prejmenovat': 'Umbenennen',
  'checklist.smazat': 'Löschen',
  'checklist.ulozit': 'Speichern',
  'checklist.zrusit': 'Abbrechen',
  'checklist.skryt': 'Ausblenden',
  'checklist.skrytTip': 'Eine Aufgabe ausblenden, die du nicht machst',
  'checklist.skryte': 'Ausgeblendete Aufgaben ({n})',
  'checklist.zobrazit': 'Anzeigen',
  'checklist.pridat': 'Eigene Aufgabe hinzufügen',
  'checklist.novy': 'Name der Aufgabe',
  'checklist.pridatUkol': 'Aufgabe hinzufügen'
} satisfies Record<keyof typeof cs, string>;

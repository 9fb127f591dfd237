// Texts of the checklist.
export default {
  'checklist.denni': 'Denní',
  'checklist.tydenni': 'Týdenní',
  'checklist.hotovo': 'Hotovo {hotovo} z {celkem}',
  'checklist.resetZa': 'Reset {kdy}',
  'checklist.nahoru': 'Posunout nahoru',
  'checklist.dolu': 'Posunout dolů',
  'checklist.prejmenovat': 'Přejmenovat',
  'checklist.smazat': 'Smazat',
  'checklist.ulozit': 'Uložit',
  'checklist.zrusit': 'Zrušit',
  'checklist.skryt': 'Skrýt',
  'checklist.skrytTip': 'Skrýt úkol, který neděláš',
  'checklist.skryte': 'Skryté úkoly ({n})',
  'checklist.zobrazit': 'Zobrazit',
  'checklist.pridat': 'Přidat vlastní úkol',
  'checklist.novy': 'Název úkolu',
  'checklist.pridatUkol': 'Přidat úkol'
};

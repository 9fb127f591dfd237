// Texts of the account and its sync.
export default {
  'ucet.prevzato': 'Po přihlášení se převzala data z účtu: {sekce}.',
  'ucet.sekce_checklist': 'checklist',
  'ucet.sekce_mapy': 'mapy',
  'ucet.sekce_postavy': 'postavy',
  'ucet.vypnuto': 'Účty jsou teď vypnuté.',
  'ucet.stav_odhlasen': 'Nepřihlášen',
  'ucet.stav_prihlasuji': 'Přihlašuji…',
  'ucet.stav_synchronizuji': 'Synchronizuji…',
  'ucet.stav_ok': 'Synchronizováno',
  'ucet.stav_chyba': 'Synchronizace se nepovedla',
  'ucet.posledni': 'naposledy {kdy}',
  'ucet.synchronizovat': 'Synchronizovat teď',
  'ucet.zarizeni': 'Zařízení účtu',
  'ucet.popis': 'Přihlášení přenáší checklist, vlastní mapy a postavy mezi počítači.',
  'ucet.cekam': 'Dokonči přihlášení v prohlížeči…'
};

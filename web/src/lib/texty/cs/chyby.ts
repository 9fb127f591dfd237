// Messages for the program's error codes, and the frame's own failures.
export default {
  'chyby.zastavuje': 'Čtení se ještě zastavuje, zkus to za vteřinu.',
  'chyby.npcapChybi': 'Čtení hry nejde spustit ({detail}).',
  'chyby.jenWindows': 'Čtení hry funguje jen ve Windows.',
  'chyby.adapterySeznam': 'Nejde načíst seznam síťových rozhraní: {detail}',
  'chyby.adapter': 'Žádné síťové rozhraní nejde číst ({detail}).',
  'chyby.spravce':
    'Čtení hry potřebuje práva správce. Spusť aplikaci znovu a v okně Windows potvrď „Ano“.',
  'chyby.stazeni': 'Stažení selhalo: {detail}',
  'chyby.interni': 'Nečekaná chyba: {detail}',
  'chyby.poe2ClientNenalezen':
    'Soubor Client.txt jsme nenašli. V Nastavení PoE2 vyber soubor ručně (složka hry › logs › Client.txt).',
  'chyby.stranka': 'Tahle stránka se nepovedla načíst.'
};

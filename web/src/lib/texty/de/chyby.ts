import type cs from '../cs/chyby';

export default {
  'chyby.zastavuje': 'Das Auslesen wird noch beendet, versuch es in einer Sekunde erneut.',
  'chyby.npcapChybi': 'Das Auslesen des Spiels lässt sich nicht starten ({detail}).',
  'chyby.jenWindows': 'Das Auslesen des Spiels funktioniert nur unter Windows.',
  'chyby.adapterySeznam': 'Die Liste der Netzwerkschnittstellen lässt sich nicht laden: {detail}',
  'chyby.adapter': 'Keine Netzwerkschnittstelle lässt sich auslesen ({detail}).',
  'chyby.spravce':
    'Das Auslesen des Spiels braucht Administratorrechte. Starte die App neu und bestätige im Windows-Dialog mit „Ja“.',
  'chyby.stazeni': 'Download fehlgeschlagen: {detail}',
  'chyby.interni': 'Unerwarteter Fehler: {detail}',
  'chyby.poe2ClientNenalezen':
    'Client.txt wurde nicht gefunden. Wähle die Datei in den PoE2-Einstellungen manuell aus (Spielordner › logs › Client.txt).',
  'chyby.stranka': 'Diese Seite konnte nicht geladen werden.'
} satisfies Record<keyof typeof cs, string>;

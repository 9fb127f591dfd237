import type cs from '../cs/chyby';

export default {
  'chyby.zastavuje': 'Reading is still stopping, try again in a second.',
  'chyby.npcapChybi': "Game reading can't be started ({detail}).",
  'chyby.jenWindows': 'Game reading only works on Windows.',
  'chyby.adapterySeznam': "Can't load the list of network interfaces: {detail}",
  'chyby.adapter': 'No network interface can be read ({detail}).',
  'chyby.spravce':
    'Reading the game needs administrator rights. Restart the app and confirm “Yes” in the Windows dialog.',
  'chyby.stazeni': 'Download failed: {detail}',
  'chyby.interni': 'Unexpected error: {detail}',
  'chyby.poe2ClientNenalezen':
    'We could not find Client.txt. Pick the file manually in PoE2 settings (game folder › logs › Client.txt).',
  'chyby.stranka': 'This page could not be loaded.'
} satisfies Record<keyof typeof cs, string>;

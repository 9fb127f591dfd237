import type cs from '../cs/timery';

export default {
  'timer.cekamNaData': 'Warte auf den Ereignisplan…',
  'timer.bezi': 'Läuft gerade',
  'timer.konciZa': 'endet in {min} Min.',
  'timer.nicNebezi': 'Gerade läuft kein Ereignis.',
  'timer.brzy': 'Beginnt bald',
  'timer.nicBrzy': 'Heute beginnt nichts mehr.',
  'timer.upozorneni': 'Vorwarnung',
  'timer.vypnuto': 'Aus',
  'timer.predem': '{min} Min. vorher',
  'timer.za': 'in {min} Min.',
  'timer.zaHod': 'in {hod} Std. {min} Min.',
  'overlay.prepinac': 'Overlay'
} satisfies Record<keyof typeof cs, string>;

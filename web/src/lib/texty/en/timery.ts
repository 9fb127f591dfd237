import type cs from '../cs/timery';

export default {
  'timer.cekamNaData': 'Waiting for the event schedule…',
  'timer.bezi': 'Running now',
  'timer.konciZa': 'ends in {min} min',
  'timer.nicNebezi': 'No event is running right now.',
  'timer.brzy': 'Starting soon',
  'timer.nicBrzy': 'Nothing else starts today.',
  'timer.upozorneni': 'Advance notice',
  'timer.vypnuto': 'Off',
  'timer.predem': '{min} min before',
  'timer.za': 'in {min} min',
  'timer.zaHod': 'in {hod} h {min} min',
  'overlay.prepinac': 'Overlay'
} satisfies Record<keyof typeof cs, string>;

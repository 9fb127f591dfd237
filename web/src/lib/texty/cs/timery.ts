// Texts of the event timers.
export default {
  'timer.cekamNaData': 'Čekám na rozvrh událostí…',
  'timer.bezi': 'Právě běží',
  'timer.konciZa': 'končí za {min} min',
  'timer.nicNebezi': 'Teď neběží žádná událost.',
  'timer.brzy': 'Brzy začíná',
  'timer.nicBrzy': 'Dnes už nic nezačíná.',
  'timer.upozorneni': 'Upozornění předem',
  'timer.vypnuto': 'Vypnuto',
  'timer.predem': '{min} min předem',
  'timer.za': 'za {min} min',
  'timer.zaHod': 'za {hod} h {min} min',
  'overlay.prepinac': 'Overlay'
};

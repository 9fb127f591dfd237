// The pages' system-notification sender: every notification of the pages goes through it.
import { Odesilac } from './odesilac';

export interface Notifikace {
  klic: string;
  nadpis: string;
  text: string;
}

// The facility module is loaded on the first notification, not with the page.
const odesilac = new Odesilac(async () => {
  const n = await import('../shell/notifikace');
  return {
    isPermissionGranted: () => n.povoleno(),
    requestPermission: async () => ((await n.pozadejOPovoleni()) ? 'granted' : 'denied'),
    notify: (title, body) => n.oznam(title, body)
  };
}, () => Date.now());

// True when the notification went out; false when it was a repeat or the system does not allow it.
export function posliNotifikaci(n: Notifikace): Promise<boolean> {
  return odesilac.posli(n);
}

import { describe, expect, it } from 'vitest';
import { Odesilac, type NotificationFacility } from './odesilac';

function facility(granted: boolean[], answer = 'denied') {
  const sent: string[] = [];
  let asked = 0;
  const f: NotificationFacility = {
    isPermissionGranted: async () => granted[Math.min(asked, granted.length - 1)],
    requestPermission: async () => (asked++, answer),
    notify: (title, body) => void sent.push(`${title}|${body}`)
  };
  return { f, sent, asked: () => asked };
}

describe('posliNotifikaci', () => {
  it('sends each key at most once in ten minutes', async () => {
    let now = 0;
    const { f, sent } = facility([true]);
    const o = new Odesilac(async () => f, () => now);
    const r = { klic: 'a', nadpis: 'T', text: 'B' };
    expect(await o.posli(r)).toBe(true);
    now = 599_999;
    expect(await o.posli(r)).toBe(false);
    now = 600_000;
    expect(await o.posli(r)).toBe(true);
    expect(sent).toEqual(['T|B', 'T|B']);
  });

  it('asks for permission and forgets a refused key', async () => {
    const refused = facility([false], 'denied');
    const o = new Odesilac(async () => refused.f, () => 0);
    expect(await o.posli({ klic: 'a', nadpis: 'T', text: 'B' })).toBe(false);
    expect(await o.posli({ klic: 'a', nadpis: 'T', text: 'B' })).toBe(false);
    expect(refused.asked()).toBe(2);
    const granted = facility([false], 'granted');
    const o2 = new Odesilac(async () => granted.f, () => 0);
    expect(await o2.posli({ klic: 'a', nadpis: 'T', text: 'B' })).toBe(true);
  });

  it('loads the facility once, on the first call', async () => {
    let loads = 0;
    const { f } = facility([true]);
    const o = new Odesilac(async () => (loads++, f), () => 0);
    await o.posli({ klic: 'a', nadpis: '', text: '' });
    await o.posli({ klic: 'b', nadpis: '', text: '' });
    expect(loads).toBe(1);
  });
});

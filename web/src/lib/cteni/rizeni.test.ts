import { describe, expect, it } from 'vitest';
import type { Funkce, MeterStatus } from '../boj/zaznamy';
import { spustCteni, spustCteniPokudLze, spustCteniRucne, zastavCteni, type KeyStorage, type ReadingDeps } from './rizeni';

class Pamet implements KeyStorage {
  m = new Map<string, string>();
  getItem(k: string) {
    return this.m.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.m.set(k, v);
  }
  removeItem(k: string) {
    this.m.delete(k);
  }
}

const status = (s: Partial<MeterStatus>) => ({ bezi: false, npcap: true, spojeni: null, ...s }) as MeterStatus;

// A program whose boj_spust refuses with "still stopping" the first `busy` times.
function deps(busy: number, opts: { status?: Partial<MeterStatus>; souhlas?: boolean; funkce?: Funkce } = {}) {
  const calls: string[] = [];
  const sleeps: number[] = [];
  const logs: string[] = [];
  let refused = 0;
  let current = status(opts.status ?? {});
  const local = new Pamet();
  const session = new Pamet();
  if (opts.souhlas ?? true) local.setItem('zv-boj-souhlas', '1');
  const d: ReadingDeps = {
    async invoke(name, args) {
      calls.push(args ? `${name} ${JSON.stringify(args)}` : name);
      if (name === 'boj_spust') {
        if (refused < busy) {
          refused++;
          throw Object.assign(new Error('kod:cteni_zastavuje'), { code: 'cteni_zastavuje' });
        }
        current = { ...current, bezi: true };
      }
      if (name === 'boj_zastav') current = { ...current, bezi: false };
      if (name === 'boj_stav') return current;
      if (name === 'boj_buffy') return { buffy: [{ id: 1 }] };
      if (name === 'boj_region') throw new Error('kod:interni');
      return null;
    },
    local,
    session,
    async sleep(ms) {
      sleeps.push(ms);
    },
    log: (m) => logs.push(m),
    funkce: () => opts.funkce ?? { dps: true, pety: true, buffy: true, vybava: true },
    cteniPovoleno: () => true,
    povinnaAktualizace: () => false,
    region: () => 'global-eu',
    mojePostava: () => 'Hrdina',
    resetBuffAlerts: () => calls.push('reset'),
    feedBuffAlerts: (rows) => calls.push(`feed ${rows.length}`),
    setStatus: (s) => {
      current = s;
    }
  };
  return { d, calls, sleeps, logs, local, session, status: () => current };
}

describe('spustCteni', () => {
  it('sends region, own character, switches and buffs before starting, and a failing step does not stop it', async () => {
    const { d, calls, logs } = deps(0);
    await spustCteni(d);
    expect(calls).toEqual([
      'reset',
      'boj_region {"region":"global-eu"}',
      'boj_moje_postava {"jmeno":"Hrdina"}',
      'boj_funkce {"funkce":{"dps":true,"pety":true,"buffy":true,"vybava":true}}',
      'boj_buffy',
      'feed 1',
      'boj_spust'
    ]);
    expect(logs).toEqual(['boj_region']);
  });

  it.each([
    [0, 1, []],
    [3, 4, [1000, 1000, 1000]],
    [4, 5, [1000, 1000, 1000, 1000]]
  ])('succeeds after %s refusals with %s tries', async (busy, tries, sleeps) => {
    const x = deps(busy);
    await spustCteni(x.d);
    expect(x.calls.filter((c) => c === 'boj_spust').length).toBe(tries);
    expect(x.sleeps).toEqual(sleeps);
  });

  it('gives up after the fifth refusal and passes other errors at once', async () => {
    const x = deps(5);
    await expect(spustCteni(x.d)).rejects.toThrow('kod:cteni_zastavuje');
    expect(x.calls.filter((c) => c === 'boj_spust').length).toBe(5);

    const y = deps(0);
    const invoke = y.d.invoke;
    y.d.invoke = async (n, a) => {
      if (n === 'boj_spust') throw new Error('kod:cteni_spravce');
      return invoke(n, a);
    };
    await expect(spustCteni(y.d)).rejects.toThrow('kod:cteni_spravce');
    expect(y.sleeps).toEqual([]);
  });
});

describe('automatic and manual start', () => {
  it('the manual stop holds against new statuses and switch changes, until consent or an overlay clears it', async () => {
    const x = deps(0, { status: { bezi: true } });
    await zastavCteni(x.d);
    expect(x.session.getItem('zv-boj-zastaveno')).toBe('1');
    expect(x.status().bezi).toBe(false);

    await spustCteniPokudLze(x.d, false);
    expect(x.calls).not.toContain('boj_spust');
    expect(x.status().bezi).toBe(false);

    await spustCteniPokudLze(x.d, true);
    expect(x.calls).toContain('boj_spust');
    expect(x.status().bezi).toBe(true);
    expect(x.session.getItem('zv-boj-zastaveno')).toBeNull();
  });

  it('does not start without consent, with the capture impossible, or with every switch off', async () => {
    for (const x of [
      deps(0, { souhlas: false }),
      deps(0, { status: { npcap: false } }),
      deps(0, { funkce: { dps: false, pety: false, buffy: false, vybava: false } })
    ]) {
      await spustCteniPokudLze(x.d, true);
      expect(x.calls).not.toContain('boj_spust');
    }
  });

  it('an automatic start that fails only logs; a manual one throws and still refreshes', async () => {
    const x = deps(9);
    await spustCteniPokudLze(x.d, false);
    expect(x.logs).toContain('čtení hry se nespustilo');
    expect(x.calls.at(-1)).toBe('boj_stav');

    const y = deps(9);
    y.session.setItem('zv-boj-zastaveno', '1');
    await expect(spustCteniRucne(y.d)).rejects.toThrow();
    expect(y.session.getItem('zv-boj-zastaveno')).toBeNull();
    expect(y.calls.at(-1)).toBe('boj_stav');
  });

  it('does nothing while a mandatory update is pending', async () => {
    const x = deps(0);
    x.d.povinnaAktualizace = () => true;
    await spustCteniPokudLze(x.d, true);
    expect(x.calls).toEqual([]);
  });
});

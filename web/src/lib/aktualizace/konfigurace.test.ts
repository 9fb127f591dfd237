import { describe, expect, it, vi } from 'vitest';
import {
  compareVersions, moduleEnabled, nextRefreshTime, outdated, raceStartCheck, startState, stopReadingForInstall,
  withBuildHeader
} from './konfigurace';

describe('remote configuration', () => {
  it.each([
    ['0.5.9', '0.5.11', -1],
    ['0.6', '0.5.11', 1],
    ['1.0', '1', 0],
    ['0.5.11', '0.5.11', 0],
    ['2', '10', -1]
  ])('compareVersions(%s, %s)', (a, b, sign) => expect(Math.sign(compareVersions(a, b))).toBe(sign));

  const cfg = { moduly: { 'aion2.boj': { zapnuto: true, regiony: ['kr'] }, 'aion2.pety': { zapnuto: false }, ucet: { zapnuto: 'yes' } } };
  it.each([
    [null, 'aion2.boj', 'kr', true],
    [{}, 'aion2.boj', null, true],
    [cfg, 'aion2.timery', null, true],
    [cfg, 'aion2.boj', null, false],
    [cfg, 'aion2.boj', 'global-eu', false],
    [cfg, 'aion2.boj', 'kr', true],
    [cfg, 'aion2.pety', 'kr', false],
    [cfg, 'ucet', null, false]
  ])('moduleEnabled %#', (c, m, r, expected) => expect(moduleEnabled(c, m, r)).toBe(expected));

  it('refresh times stay within 0.8..1.2 of the interval', () => {
    expect(nextRefreshTime(0, 6, () => 0)).toBe(0.8 * 6 * 3_600_000);
    expect(nextRefreshTime(1000, 0.5, () => 0.999999)).toBeCloseTo(1000 + 1.2 * 0.5 * 3_600_000, -3);
  });

  it('start states and outdated versions', () => {
    expect(startState(null, null)).toBe('kontroluji');
    expect(startState('nova', null)).toBe('povinna');
    expect(startState('nova', { povinnaAktualizace: false })).toBe('volno');
    expect(startState('chyba', null)).toBe('volno');
    expect(outdated({ minimalniVerze: '0.5.12' }, '0.5.11')).toBe(true);
    expect(outdated(null, '0.0.1')).toBe(false);
  });
});

describe('start check race', () => {
  it('an answer after 9 s still sets the update, but the start state came from the timer', async () => {
    vi.useFakeTimers();
    const found = vi.fn();
    const wait = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));
    const check = () => new Promise<{ version: string } | null>((r) => setTimeout(() => r({ version: '0.6.0' }), 9_000));
    const result = raceStartCheck(check, found, wait);
    await vi.advanceTimersByTimeAsync(8_000);
    expect(await result).toBe('chyba');
    expect(found).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(found).toHaveBeenCalledWith({ version: '0.6.0' });
    vi.useRealTimers();
  });

  it('gives nova, zadna or chyba from the check', async () => {
    const never = () => new Promise<void>(() => {});
    expect(await raceStartCheck(async () => ({ version: '1' }), () => {}, never)).toBe('nova');
    expect(await raceStartCheck(async () => null, () => {}, never)).toBe('zadna');
    expect(await raceStartCheck(async () => { throw new Error('x'); }, () => {}, never)).toBe('chyba');
  });
});

describe('build header', () => {
  it.each([
    ['https://aion2.example.net/app/x', true],
    ['https://example.net/', true],
    ['https://poe2.example.net/api/app/x', true],
    ['http://aion2.example.net/app/x', false],
    ['https://badexample.net/', false],
    ['https://publisher.example.com/', false],
    ['not a url', false]
  ])('%s', (url, added) => {
    const h = withBuildHeader(url, { A: '1' }, 'example.net', 'b42');
    expect(h).toEqual(added ? { A: '1', 'X-ZV-Build': 'b42' } : { A: '1' });
  });
  it('adds nothing without a build id', () => expect(withBuildHeader('https://example.net/', {}, 'example.net', null)).toEqual({}));
});

describe('stopping reading before an install', () => {
  function control(states: boolean[], fail = false) {
    let t = 0;
    const calls: string[] = [];
    return {
      calls,
      c: {
        stav: async () => {
          calls.push('stav');
          if (fail && calls.length > 1) throw new Error('x');
          return { bezi: states.length > 1 ? states.shift()! : states[0] };
        },
        zastav: async () => void calls.push('zastav'),
        wait: async (ms: number) => void (t += ms),
        now: () => t
      }
    };
  }
  it('goes on at once when nothing runs', async () => {
    const { c, calls } = control([false]);
    await stopReadingForInstall(c);
    expect(calls).toEqual(['stav']);
  });
  it('stops and polls until reading ends', async () => {
    const { c, calls } = control([true, true, true, false]);
    await stopReadingForInstall(c);
    expect(calls).toEqual(['stav', 'zastav', 'stav', 'stav', 'stav']);
  });
  it('gives up after 3 s and on a failing command', async () => {
    const stuck = control([true]);
    await stopReadingForInstall(stuck.c);
    expect(stuck.calls.filter((x) => x === 'stav')).toHaveLength(31);
    const failing = control([true], true);
    await expect(stopReadingForInstall(failing.c)).resolves.toBeUndefined();
  });
});

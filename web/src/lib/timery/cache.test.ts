import { describe, expect, it } from 'vitest';
import { cachedFetchJson, MAX_POSTAV, type CacheEntry, type CacheStore } from './cache';

function setup(answer: () => unknown) {
  const m = new Map<string, CacheEntry>();
  const store: CacheStore = {
    get: async (k) => m.get(k),
    set: async (k, v) => void m.set(k, v),
    delete: async (k) => void m.delete(k),
    keys: async () => [...m.keys()]
  };
  let now = 1_000_000_000;
  const urls: string[] = [];
  const d = {
    store,
    getJson: async (url: string) => {
      urls.push(url);
      return answer();
    },
    now: () => now,
    log: () => {}
  };
  return { d, m, urls, advance: (ms: number) => (now += ms) };
}

describe('cachedFetchJson', () => {
  it('serves a fresh entry without a request, fetches a stale one', async () => {
    let n = 0;
    const s = setup(() => ({ n: ++n }));
    expect(await cachedFetchJson(s.d, 'u', 'k', 1)).toEqual({ data: { n: 1 }, zCache: false, chybaSite: false });
    s.advance(3_599_999);
    expect(await cachedFetchJson(s.d, 'u', 'k', 1)).toEqual({ data: { n: 1 }, zCache: true, chybaSite: false });
    s.advance(1);
    expect(await cachedFetchJson(s.d, 'u', 'k', 1)).toEqual({ data: { n: 2 }, zCache: false, chybaSite: false });
    expect(await cachedFetchJson(s.d, 'u', 'k', 0)).toEqual({ data: { n: 3 }, zCache: false, chybaSite: false });
  });

  it('answers the old entry when the network fails, and nothing without one', async () => {
    let fail = false;
    const s = setup(() => {
      if (fail) throw new Error('HTTP 503');
      return 'ok';
    });
    await cachedFetchJson(s.d, 'u', 'k', 1);
    fail = true;
    s.advance(7_200_000);
    expect(await cachedFetchJson(s.d, 'u', 'k', 1)).toEqual({ data: 'ok', zCache: true, chybaSite: true });
    expect(await cachedFetchJson(s.d, 'u', 'other', 1)).toEqual({ data: null, zCache: false, chybaSite: true });
    expect(s.m.get('k')?.data).toBe('ok');
  });

  it('keeps the entries of the most recent characters only', async () => {
    const s = setup(() => ({}));
    await cachedFetchJson(s.d, 'u', 'rozvrh-global-eu', 6);
    for (let i = 0; i < MAX_POSTAV + 5; i++) {
      s.advance(1000);
      await cachedFetchJson(s.d, 'u', `postava-global-eu-1301-c${i}-info`, 1);
      await cachedFetchJson(s.d, 'u', `postava-global-eu-1301-c${i}-vybava`, 1);
    }
    const keys = [...s.m.keys()];
    expect(keys.filter((k) => k.startsWith('postava-')).length).toBe(MAX_POSTAV * 2);
    expect(keys).toContain('rozvrh-global-eu');
    expect(keys).not.toContain('postava-global-eu-1301-c4-info');
    expect(keys).toContain('postava-global-eu-1301-c5-vybava');
  });
});

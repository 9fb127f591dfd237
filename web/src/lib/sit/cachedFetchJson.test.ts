import { describe, expect, it, vi } from 'vitest';
import { cachedFetchJson, type CacheStore, type FetchDeps } from './cachedFetchJson';

function memoryStore(initial: Record<string, unknown> = {}) {
  const data = { ...initial };
  let saves = 0;
  const store: CacheStore = {
    get: async (k) => data[k],
    set: async (k, v) => void (data[k] = v),
    save: async () => void saves++
  };
  return { data, store, saves: () => saves };
}

function deps(over: Partial<FetchDeps> & { store: () => Promise<CacheStore> }): FetchDeps {
  return {
    fetch: async () => ({ status: 200, json: async () => ({ ok: 1 }) }),
    headers: async () => ({}),
    now: () => 10_000_000,
    log: () => {},
    ...over
  };
}

describe('cachedFetchJson', () => {
  it('answers a fresh entry without a request', async () => {
    const m = memoryStore({ k: { kdy: 10_000_000 - 3_599_999, data: 'old' } });
    const fetch = vi.fn();
    const got = await cachedFetchJson(deps({ store: async () => m.store, fetch }), 'https://x/a', 'k', 1);
    expect(got).toEqual({ data: 'old', zCache: true, chybaSite: false });
    expect(fetch).not.toHaveBeenCalled();
  });

  it('downloads a stale entry, stores it with its time and sends the headers', async () => {
    const m = memoryStore({ k: { kdy: 0, data: 'old' } });
    const fetch = vi.fn(async (_url: string, _init: unknown) => ({ status: 200, json: async () => ({ novy: true }) }));
    const got = await cachedFetchJson(
      deps({ store: async () => m.store, fetch, headers: async () => ({ 'X-ZV-Build': 'b1' }) }),
      'https://x/a', 'k', 1
    );
    expect(got).toEqual({ data: { novy: true }, zCache: false, chybaSite: false });
    expect(m.data.k).toEqual({ kdy: 10_000_000, data: { novy: true } });
    expect(m.saves()).toBe(1);
    expect(fetch.mock.calls[0][1]).toMatchObject({
      headers: { Accept: 'application/json', Origin: '', 'X-ZV-Build': 'b1' },
      connectTimeout: 10_000
    });
  });

  it('keeps the stale entry on failure and reports the status', async () => {
    const m = memoryStore({ k: { kdy: 0, data: 'old' } });
    const log = vi.fn();
    const got = await cachedFetchJson(
      deps({ store: async () => m.store, fetch: async () => ({ status: 503, json: async () => null }), log }),
      'https://x/a', 'k', 1
    );
    expect(got).toEqual({ data: 'old', zCache: true, chybaSite: true });
    expect(m.data.k).toEqual({ kdy: 0, data: 'old' });
    expect(log).toHaveBeenCalledWith('stahování selhalo', { url: 'https://x/a', chyba: 'HTTP 503' });
  });

  it('fails to null without a cache entry', async () => {
    const m = memoryStore();
    const got = await cachedFetchJson(
      deps({ store: async () => m.store, fetch: async () => { throw new Error('offline'); } }),
      'https://x/a', 'k', 1
    );
    expect(got).toEqual({ data: null, zCache: false, chybaSite: true });
  });
});

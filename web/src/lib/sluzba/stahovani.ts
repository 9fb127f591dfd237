// The pages' cached JSON downloads from the service, over the program's HTTP client and cache.json.
import { invoke } from '../most';
import { withBuildHeader } from '../aktualizace/konfigurace';
import { cachedFetchJson as cachedFetch, type CacheStore, type CachedResult } from '../sit/cachedFetchJson';
import { fetch as httpFetch } from '../shell/http';
import { SOUBORY, storeGet, storeSet } from '../stores/uloziste';
import { DOMENA_SLUZBY } from './adresy';

let build: Promise<string | null> | undefined;

// The build identifier is asked once; a failure adds no header.
export function buildId(): Promise<string | null> {
  return (build ??= invoke<string>('app_build').catch(() => null));
}

export async function sHlavickouBuildu(url: string, headers: Record<string, string> = {}): Promise<Record<string, string>> {
  return withBuildHeader(url, headers, DOMENA_SLUZBY, await buildId());
}

const cache: CacheStore = {
  get: (k) => storeGet(SOUBORY.cache, k),
  set: (k, v) => storeSet(SOUBORY.cache, k, v),
  // storeSet saves at once.
  save: async () => {}
};

export function cachedFetchJson<T = unknown>(url: string, key: string, hours: number): Promise<CachedResult<T>> {
  return cachedFetch<T>(
    {
      store: async () => cache,
      fetch: (u, init) => httpFetch(u, { headers: init.headers, connectTimeout: init.connectTimeout, signal: init.signal }),
      headers: (u) => sHlavickouBuildu(u),
      now: () => Date.now(),
      log: (m, d) => console.warn(m, d)
    },
    url,
    key,
    hours
  );
}

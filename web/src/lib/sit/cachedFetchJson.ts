// Downloads of the service's JSON through a small response cache, so that the
// pages keep working from the last answer while the network is down.

export interface CacheEntry {
  kdy: number;
  data: unknown;
}

export interface CachedResult<T = unknown> {
  data: T | null;
  zCache: boolean;
  chybaSite: boolean;
}

export interface CacheStore {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
}

export interface HttpAnswer {
  status: number;
  json(): Promise<unknown>;
}

export interface FetchDeps {
  store: () => Promise<CacheStore>;
  fetch: (url: string, init: { headers: Record<string, string>; connectTimeout: number; signal: AbortSignal }) => Promise<HttpAnswer>;
  // Extra headers of the request (the build header for the service's hosts).
  headers: (url: string) => Promise<Record<string, string>>;
  now: () => number;
  log: (message: string, detail: unknown) => void;
}

export const CONNECT_TIMEOUT_MS = 10_000;
export const REQUEST_TIMEOUT_MS = 20_000;

function isEntry(v: unknown): v is CacheEntry {
  return typeof v === 'object' && v !== null && typeof (v as CacheEntry).kdy === 'number' && 'data' in v;
}

export async function cachedFetchJson<T = unknown>(
  deps: FetchDeps,
  url: string,
  key: string,
  hours: number
): Promise<CachedResult<T>> {
  let entry: CacheEntry | undefined;
  let store: CacheStore | undefined;
  try {
    store = await deps.store();
    const stored = await store.get(key);
    entry = isEntry(stored) ? stored : undefined;
  } catch (e) {
    deps.log('cache nelze číst', e);
  }
  if (entry && deps.now() - entry.kdy < hours * 3_600_000) {
    return { data: entry.data as T, zCache: true, chybaSite: false };
  }
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), REQUEST_TIMEOUT_MS);
  try {
    const headers = { Accept: 'application/json', Origin: '', ...(await deps.headers(url)) };
    const answer = await deps.fetch(url, { headers, connectTimeout: CONNECT_TIMEOUT_MS, signal: abort.signal });
    if (answer.status < 200 || answer.status > 299) throw new Error(`HTTP ${answer.status}`);
    const data = (await answer.json()) as T;
    if (store) {
      await store.set(key, { kdy: deps.now(), data });
      await store.save();
    }
    return { data, zCache: false, chybaSite: false };
  } catch (e) {
    deps.log('stahování selhalo', { url, chyba: e instanceof Error ? e.message : String(e) });
    return entry
      ? { data: entry.data as T, zCache: true, chybaSite: true }
      : { data: null, zCache: false, chybaSite: true };
  } finally {
    clearTimeout(timer);
  }
}

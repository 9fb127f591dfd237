// Cached JSON downloads kept in the store file cache.json: an entry is used
// while fresh, and an old one stands in when the network fails.

export interface CacheEntry {
  kdy: number;
  data: unknown;
}

export interface CacheStore {
  get(key: string): Promise<CacheEntry | undefined>;
  set(key: string, value: CacheEntry): Promise<void>;
  delete(key: string): Promise<void>;
  keys(): Promise<string[]>;
}

export interface CachedResult<T = unknown> {
  data: T | null;
  zCache: boolean;
  chybaSite: boolean;
}

export interface CacheDeps {
  store: CacheStore;
  // Resolves the parsed JSON, or throws ("HTTP <status>" for a failure status).
  getJson(url: string): Promise<unknown>;
  now(): number;
  log(message: string, detail?: unknown): void;
}

// Looked-up characters each leave two entries; without a bound the file
// grows with every character ever opened.
export const PREFIX_POSTAVY = 'postava-';
export const MAX_POSTAV = 100;

function validEntry(v: unknown): v is CacheEntry {
  return v !== null && typeof v === 'object' && typeof (v as CacheEntry).kdy === 'number';
}

async function pruneCharacters(d: CacheDeps): Promise<void> {
  const keys = (await d.store.keys()).filter((k) => k.startsWith(PREFIX_POSTAVY));
  if (keys.length <= MAX_POSTAV * 2) return;
  const dated: { k: string; kdy: number }[] = [];
  for (const k of keys) {
    const e = await d.store.get(k);
    dated.push({ k, kdy: validEntry(e) ? e.kdy : 0 });
  }
  dated.sort((a, b) => b.kdy - a.kdy);
  for (const { k } of dated.slice(MAX_POSTAV * 2)) await d.store.delete(k);
}

export async function cachedFetchJson<T = unknown>(
  d: CacheDeps,
  url: string,
  key: string,
  hours: number
): Promise<CachedResult<T>> {
  let old: CacheEntry | undefined;
  try {
    const e = await d.store.get(key);
    old = validEntry(e) ? e : undefined;
  } catch {
    old = undefined;
  }
  if (old && d.now() - old.kdy < hours * 3_600_000) return { data: old.data as T, zCache: true, chybaSite: false };
  try {
    const data = await d.getJson(url);
    await d.store.set(key, { kdy: d.now(), data });
    if (key.startsWith(PREFIX_POSTAVY)) await pruneCharacters(d);
    return { data: data as T, zCache: false, chybaSite: false };
  } catch (e) {
    d.log('stahování selhalo', { url, e });
    return old ? { data: old.data as T, zCache: true, chybaSite: true } : { data: null, zCache: false, chybaSite: true };
  }
}

// The data client over the program's HTTP client and the store file poe2-cache.json.
import { fetch as httpFetch } from '../shell/http';
import { ADRESY } from '../sluzba/adresy';
import { SOUBORY, storeGet, storeSet } from '../stores/uloziste';
import { Poe2DataClient, type Poe2CacheEntry } from './dataClient';

let klient: Poe2DataClient | undefined;

export function poe2Klient(): Poe2DataClient {
  return (klient ??= new Poe2DataClient(`${ADRESY.poe2Web}/api/app/v1`, {
    nacti: (cesta) => storeGet<Poe2CacheEntry>(SOUBORY.poe2Cache, cesta),
    uloz: (cesta, zaznam) => storeSet(SOUBORY.poe2Cache, cesta, zaznam),
    fetch: async (url, o) => {
      const abort = new AbortController();
      const limit = setTimeout(() => abort.abort(), o.timeout);
      try {
        const r = await httpFetch(url, { headers: o.headers, connectTimeout: o.connectTimeout, signal: abort.signal });
        const text = r.status === 304 ? '' : await r.text();
        return { status: r.status, headers: { etag: r.headers.get('etag') ?? undefined }, body: async () => JSON.parse(text) };
      } finally {
        clearTimeout(limit);
      }
    },
    ted: () => Date.now()
  }));
}

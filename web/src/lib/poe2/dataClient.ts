// The client of the service's Path of Exile 2 data API: every answer is cached
// with its ETag, revalidated on the next request and served from the cache when
// the service cannot be reached.

export interface Poe2CacheEntry {
  etag: string | null;
  data: unknown;
  stazeno: string;
}

export interface Poe2Answer<T> {
  data: T;
  stazeno: string;
  zCache: boolean;
}

export interface Poe2ClientDeps {
  nacti: (path: string) => Promise<Poe2CacheEntry | null>;
  uloz: (path: string, entry: Poe2CacheEntry) => Promise<void>;
  fetch: (url: string, options: { headers: Record<string, string>; connectTimeout: number; timeout: number }) =>
    Promise<{ status: number; headers: Record<string, string | undefined>; body: () => Promise<unknown> }>;
  ted: () => number;
}

// The screens tell a missing service with no cached answer by this message.
export const POE2_NO_DATA = 'poe2_bez_dat';

export class Poe2NoData extends Error {
  constructor() {
    super(POE2_NO_DATA);
  }
}

function asEntry(v: unknown): Poe2CacheEntry | null {
  if (!v || typeof v !== 'object' || !('data' in v)) return null;
  const e = v as Record<string, unknown>;
  return { etag: typeof e.etag === 'string' ? e.etag : null, data: e.data, stazeno: typeof e.stazeno === 'string' ? e.stazeno : '' };
}

function normalizeDetail(body: unknown): unknown {
  if (!body || typeof body !== 'object') return body;
  const d = body as Record<string, unknown>;
  const predmety = Array.isArray(d.predmety) ? d.predmety : [];
  return {
    ...d,
    predmety: predmety.map((p) =>
      p && typeof p === 'object' ? { ...p, vlastnosti: Array.isArray((p as Record<string, unknown>).vlastnosti) ? (p as Record<string, unknown>).vlastnosti : [] } : p
    )
  };
}

export class Poe2DataClient {
  constructor(
    private readonly base: string,
    private readonly deps: Poe2ClientDeps
  ) {}

  private async request(path: string): Promise<Poe2Answer<unknown>> {
    let old: Poe2CacheEntry | null = null;
    try {
      old = asEntry(await this.deps.nacti(path));
    } catch {
      old = null;
    }
    try {
      const headers: Record<string, string> = old?.etag ? { 'If-None-Match': old.etag } : {};
      const answer = await this.deps.fetch(`${this.base}/${path}`, { headers, connectTimeout: 10_000, timeout: 20_000 });
      const stazeno = new Date(this.deps.ted()).toISOString();
      if (answer.status === 304 && old) {
        await this.deps.uloz(path, { ...old, stazeno });
        return { data: old.data, stazeno, zCache: false };
      }
      if (answer.status < 200 || answer.status > 299) throw new Error(`HTTP ${answer.status}`);
      const data = await answer.body();
      await this.deps.uloz(path, { etag: answer.headers.etag ?? null, data, stazeno });
      return { data, stazeno, zCache: false };
    } catch {
      if (old) return { data: old.data, stazeno: old.stazeno, zCache: true };
      throw new Poe2NoData();
    }
  }

  private async member(path: string, pick: (body: unknown) => unknown) {
    const a = await this.request(path);
    return { ...a, data: pick(a.data) };
  }

  nactiSeznam() {
    return this.member('buildy', (b) => {
      const list = (b as Record<string, unknown> | null)?.buildy;
      return Array.isArray(list) ? list : [];
    });
  }
  nactiDetail(slug: string) {
    return this.member(`buildy/${encodeURIComponent(slug)}`, normalizeDetail);
  }
  nactiZony() {
    return this.request('zony');
  }
  nactiVlastnosti() {
    return this.request('vlastnosti');
  }
  nactiKurzy(liga?: string | null) {
    return this.request(`kurzy?liga=${encodeURIComponent(liga ?? '')}`);
  }
  nactiLigu() {
    return this.request('liga');
  }
  nactiVyvesku() {
    return this.request('vyveska');
  }
  nactiKampan() {
    return this.request('kampan');
  }
}

// The account: browser sign-in with a PKCE proof through the program's local
// callback, the token in the credential store, and the periodic sync.
import { makeProof, signInUrl, type Crypto } from './pkce';
import { readProfile, type AccountProfile } from './profil';
import { SyncEngine, UnauthorizedError, readMeta, type Section, type SectionMeta, type SyncApi, type SyncSource } from './sync';

export type StavSync = 'odhlasen' | 'prihlasuji' | 'synchronizuji' | 'ok' | 'chyba';

export interface UcetStore {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<void>;
}

export interface HttpJson {
  (method: 'GET' | 'PUT' | 'POST', url: string, headers: Record<string, string>, body?: unknown): Promise<{ status: number; json: () => Promise<unknown> }>;
}

export interface UcetDeps {
  invoke: <T>(command: string, args?: Record<string, unknown>) => Promise<T>;
  listen: (event: string, handler: (payload: unknown) => void) => () => void;
  openUrl: (url: string) => Promise<void>;
  http: HttpJson;
  buildHeaders: (url: string, headers: Record<string, string>) => Promise<Record<string, string>>;
  store: UcetStore;
  crypto: Crypto;
  source: SyncSource;
  web: string;
  api: string;
  avatarHost: string;
  jazyk: () => string;
  zapnuty: () => boolean;
  now: () => number;
  random: () => number;
  setTimeout: (f: () => void, ms: number) => unknown;
  clearTimeout: (t: unknown) => void;
  // Tells the user which local sections the account's data replaced.
  prevzato: (sections: Section[]) => void;
}

export const SIGN_IN_LIMIT_MS = 300_000;
export const TICK_MS = 5_000;
export const DEBOUNCE_MS = 5_000;

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export class Ucet {
  jmeno: string | null = null;
  stavSync: StavSync = 'odhlasen';
  posledni: number | null = null;
  chyba = '';
  profil: AccountProfile | null = null;
  token: string | null = null;
  sync: SyncEngine | null = null;
  cizi: Record<string, unknown> = {};
  dalsi = 0;
  bezi = false;
  private odklad: unknown = null;
  private prvni = false;
  private ticker: unknown = null;
  private started: Promise<void> | null = null;
  private changed: () => void = () => {};

  constructor(private readonly d: UcetDeps) {}

  onChange(f: () => void): void {
    this.changed = f;
  }

  get prihlasen(): boolean {
    return this.token !== null && this.stavSync !== 'odhlasen';
  }

  urlZarizeni(): string {
    return `${this.d.web}/${this.d.jazyk()}/aplikace/zarizeni/`;
  }

  init(): Promise<void> {
    return (this.started ??= this.start());
  }

  private async start(): Promise<void> {
    const stored = async (k: string) => {
      try {
        return await this.d.store.get(k);
      } catch {
        return undefined;
      }
    };
    const cizi = await stored('ciziVrstvy');
    this.cizi = cizi && typeof cizi === 'object' ? (cizi as Record<string, unknown>) : {};
    const jmeno = await stored('jmeno');
    this.jmeno = typeof jmeno === 'string' ? jmeno : null;
    try {
      this.token = (await this.d.invoke<string | null>('ucet_nacti_token')) ?? null;
    } catch {
      this.token = null;
    }
    if (this.token) {
      this.profil = readProfile(await stored('profil'), this.d.avatarHost);
      this.stavSync = 'ok';
      const meta = await stored('meta');
      this.sync = this.engine(meta ? readMeta(meta) : null);
      this.sync.zaznamenejZmeny();
    }
    this.changed();
    const loop = () => {
      this.ticker = this.d.setTimeout(() => {
        void this.tik().finally(loop);
      }, TICK_MS);
    };
    loop();
  }

  private async call(method: 'GET' | 'PUT' | 'POST', path: string, body?: unknown, bearer = true): Promise<{ status: number; json: () => Promise<unknown> }> {
    const url = `${this.d.api}${path}`;
    const headers = await this.d.buildHeaders(url, {
      Accept: 'application/json',
      'Content-Type': 'application/json',
      ...(bearer && this.token ? { Authorization: `Bearer ${this.token}` } : {})
    });
    return this.d.http(method, url, headers, body);
  }

  private engine(meta: Record<Section, SectionMeta> | null): SyncEngine {
    const api: SyncApi = {
      data: async () => {
        const r = await this.call('GET', '/api/app/ucet/data');
        if (r.status === 401) throw new UnauthorizedError();
        if (r.status < 200 || r.status > 299) throw new Error(`ucet ${r.status}`);
        return (await r.json()) as Awaited<ReturnType<SyncApi['data']>>;
      },
      upload: async (section, body) => {
        const r = await this.call('PUT', `/api/app/ucet/data/${section}`, body);
        if (r.status === 401) throw new UnauthorizedError();
        if (r.status === 409) return 'konflikt';
        if (r.status < 200 || r.status > 299) throw new Error(`ucet ${r.status}`);
        return (await r.json()) as { verze: number };
      }
    };
    return new SyncEngine(api, this.d.source, meta, this.d.now);
  }

  async prihlasit(): Promise<void> {
    if (this.stavSync === 'prihlasuji') return;
    this.stavSync = 'prihlasuji';
    this.chyba = '';
    this.changed();
    let stop: (() => void) | null = null;
    try {
      const proof = await makeProof(this.d.crypto);
      const port = await this.d.invoke<number>('ucet_cekej_na_prihlaseni');
      stop = this.d.listen('ucet-prihlaseni', (payload) => {
        stop?.();
        stop = null;
        const p = (payload ?? {}) as { code?: unknown; state?: unknown };
        if (p.state === proof.state && typeof p.code === 'string') void this.dokonci(p.code, proof.verifier);
        else {
          this.stavSync = 'odhlasen';
          this.changed();
        }
      });
      await this.d.openUrl(signInUrl(this.d.web, this.d.jazyk(), port, proof.state, proof.challenge));
      this.d.setTimeout(() => {
        if (this.stavSync !== 'prihlasuji') return;
        stop?.();
        stop = null;
        this.stavSync = this.token ? 'ok' : 'odhlasen';
        this.changed();
      }, SIGN_IN_LIMIT_MS);
    } catch (e) {
      (stop as (() => void) | null)?.();
      this.stavSync = 'chyba';
      this.chyba = errorText(e);
      this.changed();
    }
  }

  async dokonci(code: string, verifier: string): Promise<void> {
    try {
      let zarizeni = 'PC';
      try {
        zarizeni = await this.d.invoke<string>('ucet_nazev_pc');
      } catch {
        zarizeni = 'PC';
      }
      const r = await this.call('POST', '/api/app/ucet/token', { code, verifier, zarizeni }, false);
      if (r.status < 200 || r.status > 299) throw new Error(`token ${r.status}`);
      const answer = (await r.json()) as { token?: string; jmeno?: string | null };
      if (typeof answer.token !== 'string' || !answer.token) throw new Error('token');
      await this.d.invoke('ucet_uloz_token', { token: answer.token });
      this.token = answer.token;
      this.jmeno = answer.jmeno ?? null;
      await this.d.store.set('jmeno', this.jmeno);
      this.sync = this.engine(null);
      this.sync.zaznamenejZmeny();
      this.prvni = true;
      this.stavSync = 'ok';
      this.changed();
      await this.synchronizuj();
    } catch (e) {
      this.stavSync = 'chyba';
      this.chyba = errorText(e);
      this.changed();
    }
  }

  async tik(): Promise<void> {
    if (!this.sync || !this.d.zapnuty() || this.bezi) return;
    if (this.sync.zaznamenejZmeny()) {
      if (this.odklad !== null) this.d.clearTimeout(this.odklad);
      this.odklad = this.d.setTimeout(() => {
        this.odklad = null;
        void this.synchronizuj();
      }, DEBOUNCE_MS);
    }
    if (this.d.now() >= this.dalsi) await this.synchronizuj();
  }

  async synchronizuj(): Promise<void> {
    if (!this.sync || this.bezi) return;
    this.bezi = true;
    this.stavSync = 'synchronizuji';
    this.changed();
    const factor = () => 0.8 + 0.4 * this.d.random();
    try {
      const { jmeno, prevzato } = await this.sync.synchronizuj();
      this.jmeno = jmeno;
      await this.d.store.set('jmeno', jmeno);
      await this.d.store.set('meta', this.sync.meta());
      this.posledni = this.d.now();
      this.stavSync = 'ok';
      this.chyba = '';
      this.dalsi = this.d.now() + 0.25 * 3_600_000 * factor();
      if (prevzato.length && this.prvni) this.d.prevzato(prevzato);
      this.prvni = false;
    } catch (e) {
      if (e instanceof UnauthorizedError) await this.zapomen();
      else {
        this.stavSync = 'chyba';
        this.chyba = errorText(e);
        this.dalsi = this.d.now() + 0.5 * 3_600_000 * factor();
      }
    } finally {
      this.bezi = false;
      this.changed();
    }
  }

  async odhlasit(): Promise<void> {
    if (this.token) {
      try {
        await this.call('POST', '/api/app/ucet/odhlasit');
      } catch {
        // Signing out at the service is a courtesy; forgetting here is what counts.
      }
    }
    await this.zapomen();
  }

  // Forgets the sign-in, and the other installations' layers with it: the next
  // account on this machine must not receive the previous account's data.
  async zapomen(): Promise<void> {
    try {
      await this.d.invoke('ucet_smaz_token');
    } catch {
      // The token may already be gone from the credential store.
    }
    this.token = null;
    this.sync = null;
    this.jmeno = null;
    this.profil = null;
    this.cizi = {};
    this.stavSync = 'odhlasen';
    for (const k of ['profil', 'meta', 'jmeno']) await this.d.store.set(k, null);
    await this.d.store.set('ciziVrstvy', {});
    this.changed();
  }

  async zapomenMistne(): Promise<void> {
    if (this.token) await this.zapomen();
  }

  async nastavProfil(answer: unknown): Promise<void> {
    if (!this.prihlasen) return;
    const a = (answer ?? {}) as Record<string, unknown>;
    if (a.ucet !== 'ok') return;
    const p = readProfile(answer, this.d.avatarHost);
    if (!p) return;
    this.profil = p;
    await this.d.store.set('profil', p);
    this.changed();
  }

  stop(): void {
    if (this.ticker !== null) this.d.clearTimeout(this.ticker);
    if (this.odklad !== null) this.d.clearTimeout(this.odklad);
  }
}

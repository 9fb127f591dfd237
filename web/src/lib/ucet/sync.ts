// Sync of the page data's sections with the service: versions kept by the service,
// fingerprints of the local data, and change times for a section changed on both sides.

export const SECTIONS = ['checklist', 'mapy', 'postavy'] as const;
export type Section = (typeof SECTIONS)[number];

export interface SectionMeta { verze: number; otisk: string; zmeneno: string }
export interface RemoteSection { data: unknown; verze: number; zmeneno?: string }

export const EPOCH = '1970-01-01T00:00:00Z';
export const freshMeta = (): SectionMeta => ({ verze: 0, otisk: '', zmeneno: EPOCH });

export class UnauthorizedError extends Error {
  constructor() {
    super('ucet 401');
  }
}

export interface SyncApi {
  data(): Promise<{ jmeno?: string | null; sekce?: Partial<Record<string, RemoteSection>> }>;
  // 'konflikt' for a 409 answer.
  upload(section: Section, body: { data: unknown; verze: number; zmeneno: string }): Promise<{ verze: number } | 'konflikt'>;
}

export interface SyncSource {
  ziskej(section: Section): unknown;
  aplikuj(section: Section, data: unknown): Promise<void>;
}

export const timeText = (ms: number) => new Date(Math.floor(ms / 1000) * 1000).toISOString().replace('.000Z', 'Z');
export const fingerprint = (data: unknown) => (data === undefined || data === null ? '' : JSON.stringify(data));

// Change times are compared as instants: "...00.500Z" is later than "...00Z" though it sorts before it as text.
function before(a: string | undefined, b: string): boolean {
  const ta = Date.parse(a ?? '');
  const tb = Date.parse(b);
  if (!Number.isFinite(ta)) return true;
  return Number.isFinite(tb) ? ta < tb : false;
}

export type Decision = 'odeslat' | 'prevzit' | 'nic';

export function syncDecision(local: { verze: number; changed: boolean; zmeneno: string }, remote: RemoteSection | undefined): Decision {
  if (!remote) return 'odeslat';
  if (remote.verze === local.verze) return local.changed ? 'odeslat' : 'nic';
  if (remote.verze < local.verze) return 'odeslat';
  if (local.changed && before(remote.zmeneno, local.zmeneno)) return 'odeslat';
  return 'prevzit';
}

export function readMeta(stored: unknown): Record<Section, SectionMeta> {
  const s = (stored && typeof stored === 'object' ? stored : {}) as Record<string, Partial<SectionMeta>>;
  const out = {} as Record<Section, SectionMeta>;
  for (const k of SECTIONS) {
    const m = s[k] ?? {};
    out[k] = {
      verze: typeof m.verze === 'number' ? m.verze : 0,
      otisk: typeof m.otisk === 'string' ? m.otisk : '',
      zmeneno: typeof m.zmeneno === 'string' ? m.zmeneno : EPOCH
    };
  }
  return out;
}

export class SyncEngine {
  private states: Record<Section, SectionMeta>;
  private seen = new Map<Section, string>();

  constructor(
    private readonly api: SyncApi,
    private readonly source: SyncSource,
    meta: Record<Section, SectionMeta> | null,
    private readonly now: () => number
  ) {
    this.states = meta ? readMeta(meta) : readMeta(null);
  }

  meta(): Record<Section, SectionMeta> {
    return JSON.parse(JSON.stringify(this.states));
  }

  zaznamenejZmeny(): boolean {
    let changed = false;
    for (const s of SECTIONS) {
      const print = fingerprint(this.source.ziskej(s));
      const last = this.seen.get(s);
      if (last === undefined) this.seen.set(s, print);
      else if (last !== print) {
        this.seen.set(s, print);
        this.states[s] = { ...this.states[s], zmeneno: timeText(this.now()) };
        changed = true;
      }
    }
    return changed;
  }

  maZmeny(): boolean {
    return SECTIONS.some((s) => fingerprint(this.source.ziskej(s)) !== this.states[s].otisk);
  }

  // Answers the account name and the sections whose local data the service's replaced.
  async synchronizuj(): Promise<{ jmeno: string | null; prevzato: Section[] }> {
    this.zaznamenejZmeny();
    const answer = await this.api.data();
    const prevzato: Section[] = [];
    for (const s of SECTIONS) {
      const data = this.source.ziskej(s);
      const print = fingerprint(data);
      const state = this.states[s];
      const remote = answer.sekce?.[s] ?? undefined;
      const decision = syncDecision({ verze: state.verze, changed: print !== state.otisk, zmeneno: state.zmeneno }, remote);
      if (decision === 'prevzit' && remote) {
        await this.source.aplikuj(s, remote.data);
        const after = fingerprint(this.source.ziskej(s));
        this.states[s] = { verze: remote.verze, otisk: after, zmeneno: remote.zmeneno ?? state.zmeneno };
        this.seen.set(s, after);
        prevzato.push(s);
      } else if (decision === 'odeslat') {
        const zmeneno = state.zmeneno === EPOCH ? timeText(this.now()) : state.zmeneno;
        const result = await this.api.upload(s, { data, verze: remote?.verze ?? 0, zmeneno });
        if (result !== 'konflikt') this.states[s] = { verze: result.verze, otisk: print, zmeneno };
      }
    }
    return { jmeno: answer.jmeno ?? null, prevzato };
  }
}

// The character analysis of the service: one load at a time, superseded answers
// dropped, and the item pages the service is missing opened for it first.

export type Rezim = 'pve' | 'pvp';

export interface AnalysisRequest { server: string | number; id: string | number; rezim: Rezim; lang: string }

export function analysisUrl(api: string, r: AnalysisRequest): string {
  const q = new URLSearchParams({ server: String(r.server), id: String(r.id), rezim: r.rezim, lang: r.lang });
  return `${api}/api/app/postava/rozbor?${q.toString()}`;
}

// A site path of the service: "/..." but never "//host/...".
export function sitePath(v: unknown): string | null {
  return typeof v === 'string' && v.startsWith('/') && !v.startsWith('//') ? v : null;
}

export function errorKey(status: number | null, body: unknown): string {
  if (status === null) return 'zlepsit.chyba';
  const code = body && typeof body === 'object' ? (body as Record<string, unknown>).chyba : undefined;
  if (code === 'nenalezena' || code === 'postava') return 'armory.nenalezena';
  if (code === 'limit') return 'zlepsit.limit';
  return 'zlepsit.chyba';
}

export const PREFETCH_MAX = 25;

export interface AnalysisDeps {
  // Resolves {status, body}; a network failure rejects.
  request: (url: string, timeoutMs: number) => Promise<{ status: number; body: unknown }>;
  api: string;
  site: string;
}

export interface AnalysisView {
  odpoved: Record<string, unknown> | null;
  chyba: string | null;
  nacitam: boolean;
  postup: { hotovo: number; celkem: number } | null;
}

export class AnalysisLoader {
  private number = 0;
  view: AnalysisView = { odpoved: null, chyba: null, nacitam: false, postup: null };

  constructor(
    private readonly d: AnalysisDeps,
    private readonly changed: (v: AnalysisView) => void = () => {}
  ) {}

  private set(n: number, patch: Partial<AnalysisView>): boolean {
    if (n !== this.number) return false;
    this.view = { ...this.view, ...patch };
    this.changed(this.view);
    return true;
  }

  private async fetchAnalysis(url: string): Promise<{ ok: Record<string, unknown> } | { error: string }> {
    try {
      const r = await this.d.request(url, 45_000);
      if (r.status < 200 || r.status > 299) return { error: errorKey(r.status, r.body) };
      return { ok: (r.body && typeof r.body === 'object' ? r.body : {}) as Record<string, unknown> };
    } catch {
      return { error: errorKey(null, null) };
    }
  }

  async load(req: AnalysisRequest): Promise<void> {
    const n = ++this.number;
    this.set(n, { odpoved: null, chyba: null, postup: null, nacitam: true });
    const url = analysisUrl(this.d.api, req);
    const first = await this.fetchAnalysis(url);
    if ('error' in first) {
      this.set(n, { chyba: first.error, nacitam: false, postup: null });
      return;
    }
    if (!this.set(n, { odpoved: first.ok })) return;
    const missing = Array.isArray(first.ok.chybi) ? first.ok.chybi.slice(0, PREFETCH_MAX) : [];
    const itemPath = sitePath(first.ok.predmet_url);
    if (missing.length && itemPath) {
      this.set(n, { postup: { hotovo: 0, celkem: missing.length } });
      for (let i = 0; i < missing.length; i++) {
        if (n !== this.number) return;
        try {
          await this.d.request(`${this.d.site}${itemPath}${missing[i]}/`, 20_000);
        } catch {
          // The service learns the item from the visit; a failed visit only leaves it missing.
        }
        this.set(n, { postup: { hotovo: i + 1, celkem: missing.length } });
      }
      const again = await this.fetchAnalysis(url);
      if ('ok' in again) this.set(n, { odpoved: again.ok });
    }
    this.set(n, { nacitam: false, postup: null });
  }
}

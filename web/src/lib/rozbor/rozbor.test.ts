import { describe, expect, it } from 'vitest';
import { AnalysisLoader, analysisUrl, errorKey, sitePath } from './rozbor';

describe('character analysis', () => {
  it('builds the request and checks site paths', () => {
    expect(analysisUrl('https://api', { server: 1001, id: 'abc d', rezim: 'pvp', lang: 'de' })).toBe('https://api/api/app/postava/rozbor?server=1001&id=abc+d&rezim=pvp&lang=de');
    expect([sitePath('/a'), sitePath('//evil/a'), sitePath('https://x'), sitePath(5)]).toEqual(['/a', null, null, null]);
    expect([errorKey(404, { chyba: 'postava' }), errorKey(429, { chyba: 'limit' }), errorKey(500, 'x'), errorKey(null, null)]).toEqual(['armory.nenalezena', 'zlepsit.limit', 'zlepsit.chyba', 'zlepsit.chyba']);
  });

  it('opens 25 of 30 missing item pages, then asks once more', async () => {
    const urls: string[] = [];
    const loader = new AnalysisLoader({
      api: 'https://api', site: 'https://site',
      request: async (url) => {
        urls.push(url);
        return { status: 200, body: url.includes('rozbor') ? { chybi: Array.from({ length: 30 }, (_, i) => i), predmet_url: '/predmet/', znamka: urls.length > 1 ? 'A' : 'C' } : {} };
      }
    });
    await loader.load({ server: 1, id: 2, rezim: 'pve', lang: 'cs' });
    expect(urls.filter((u) => u.startsWith('https://site/predmet/'))).toHaveLength(25);
    expect(urls.filter((u) => u.includes('rozbor'))).toHaveLength(2);
    expect(loader.view).toMatchObject({ nacitam: false, postup: null, odpoved: { znamka: 'A' } });
  });

  it('a superseded load is dropped', async () => {
    const pending: ((v: { status: number; body: unknown }) => void)[] = [];
    const loader = new AnalysisLoader({ api: 'a', site: 's', request: () => new Promise((r) => pending.push(r)) });
    const pve = loader.load({ server: 1, id: 2, rezim: 'pve', lang: 'cs' });
    const pvp = loader.load({ server: 1, id: 2, rezim: 'pvp', lang: 'cs' });
    pending[1]({ status: 200, body: { rezim: 'pvp' } });
    await pvp;
    pending[0]({ status: 200, body: { rezim: 'pve' } });
    await pve;
    expect(loader.view.odpoved).toEqual({ rezim: 'pvp' });
  });
});

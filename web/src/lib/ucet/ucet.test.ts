import { createHash, webcrypto } from 'node:crypto';
import { describe, expect, it, vi } from 'vitest';
import { base64url, makeProof, signInUrl } from './pkce';
import { initials, readProfile, safeAvatar } from './profil';
import { SyncEngine, syncDecision, type RemoteSection, type Section, type SyncApi } from './sync';
import { Ucet, type UcetDeps } from './ucet';
import { applyMapsSection, mapsSection } from './sekce';

describe('proof values', () => {
  it('a 43-character verifier whose S256 digest is the challenge', async () => {
    const p = await makeProof(webcrypto as unknown as Parameters<typeof makeProof>[0]);
    expect(p.verifier).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(p.state).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(p.challenge).toBe(createHash('sha256').update(p.verifier).digest('base64url'));
    expect(base64url(new Uint8Array([251, 255]))).toBe('-_8');
    expect(signInUrl('https://web', 'de', 4321, 's t', 'c')).toBe('https://web/de/aplikace/prihlasit?port=4321&state=s+t&challenge=c');
  });
});

describe('profile', () => {
  it.each([['Jan Novák', 'JN'], ['  ', 'ZV'], ['ada', 'A'], ['Anna Marie Svobodová', 'AS']])('initials of %j', (n, i) => expect(initials(n)).toBe(i));
  it('keeps an avatar only on the avatar host with a plain short path', () => {
    expect(safeAvatar('https://cdn.chat.example/avatars/1/a.png?size=64', 'cdn.chat.example')).toBe('https://cdn.chat.example/avatars/1/a.png?size=64');
    expect(safeAvatar('https://evil.example/avatars/a.png', 'cdn.chat.example')).toBeNull();
    expect(safeAvatar(`https://cdn.chat.example/${'a'.repeat(201)}`, 'cdn.chat.example')).toBeNull();
    expect(safeAvatar('https://cdn.chat.example/a"onerror', 'cdn.chat.example')).toBeNull();
    expect(readProfile({ ucet: 'ok', uid: 5, jmeno: 'Jan Novák', avatar: 'http://cdn.chat.example/a' }, 'cdn.chat.example')).toEqual({ uid: 5, jmeno: 'Jan Novák', avatar: null, iniciala: 'JN' });
    expect(readProfile({ ucet: 'ok', uid: 5, jmeno: ' ' }, 'h')).toBeNull();
  });
});

describe('sync decision', () => {
  const L = (verze: number, changed: boolean, zmeneno = '2026-01-01T00:00:01Z') => ({ verze, changed, zmeneno });
  const R = (verze: number, zmeneno?: string): RemoteSection => ({ data: 1, verze, zmeneno });
  it.each([
    ['no remote section', L(0, false), undefined, 'odeslat'],
    ['same version, changed', L(3, true), R(3), 'odeslat'],
    ['same version, unchanged', L(3, false), R(3), 'nic'],
    ['remote behind', L(4, false), R(3), 'odeslat'],
    ['remote ahead, unchanged', L(3, false), R(4, '2027-01-01T00:00:00Z'), 'prevzit'],
    ['remote ahead, changed later here', L(3, true), R(4, '2026-01-01T00:00:00Z'), 'odeslat'],
    ['remote ahead, changed earlier here', L(3, true), R(4, '2026-01-01T00:00:02Z'), 'prevzit'],
    ['remote ahead without a time, changed here', L(3, true), R(4), 'odeslat'],
    ['instants, not texts: .500Z is later than 01Z', L(3, true, '2026-01-01T00:00:01Z'), R(4, '2026-01-01T00:00:01.500Z'), 'prevzit']
  ] as const)('%s', (_, local, remote, d) => expect(syncDecision(local, remote)).toBe(d));
});

function fakeService(sections: Partial<Record<Section, RemoteSection>> = {}) {
  const uploads: { s: Section; body: { verze: number } }[] = [];
  let conflict = false;
  const api: SyncApi = {
    data: async () => ({ jmeno: 'Jan', sekce: JSON.parse(JSON.stringify(sections)) }),
    upload: async (s, body) => {
      uploads.push({ s, body });
      if (conflict) return 'konflikt';
      sections[s] = { data: body.data, verze: body.verze + 1, zmeneno: body.zmeneno };
      return { verze: body.verze + 1 };
    }
  };
  return { api, uploads, sections, conflict: (c: boolean) => (conflict = c) };
}

describe('sync engine', () => {
  it('takes the account data at the first sync, uploads a missing section with version 0', async () => {
    const local: Record<Section, unknown> = { checklist: { vlastni: [], stav: {} }, mapy: null, postavy: { moje: ['A'] } };
    const svc = fakeService({ checklist: { data: { vlastni: [{ id: 'x' }], stav: {} }, verze: 7, zmeneno: '2026-05-01T00:00:00Z' }, mapy: { data: { vrstvy: {} }, verze: 2 } });
    const e = new SyncEngine(svc.api, { ziskej: (s) => local[s], aplikuj: async (s, d) => void (local[s] = d) }, null, () => Date.parse('2026-06-01T00:00:00Z'));
    e.zaznamenejZmeny();
    const r = await e.synchronizuj();
    expect(r).toEqual({ jmeno: 'Jan', prevzato: ['checklist', 'mapy'] });
    expect(local.checklist).toEqual({ vlastni: [{ id: 'x' }], stav: {} });
    expect(svc.uploads).toEqual([{ s: 'postavy', body: { data: { moje: ['A'] }, verze: 0, zmeneno: '2026-06-01T00:00:00Z' } }]);
    expect(e.meta().checklist).toEqual({ verze: 7, otisk: JSON.stringify({ vlastni: [{ id: 'x' }], stav: {} }), zmeneno: '2026-05-01T00:00:00Z' });
    expect(e.maZmeny()).toBe(false);
  });

  it('a conflict keeps the state and the next sync decides again', async () => {
    const local: Record<Section, unknown> = { checklist: 1, mapy: 2, postavy: 3 };
    const svc = fakeService({ checklist: { data: 1, verze: 1 }, mapy: { data: 2, verze: 1 }, postavy: { data: 3, verze: 1 } });
    const e = new SyncEngine(svc.api, { ziskej: (s) => local[s], aplikuj: async (s, d) => void (local[s] = d) }, null, () => 0);
    await e.synchronizuj();
    local.postavy = 4;
    svc.conflict(true);
    await e.synchronizuj();
    expect(e.meta().postavy.otisk).toBe('3');
    svc.conflict(false);
    await e.synchronizuj();
    expect(e.meta().postavy).toMatchObject({ otisk: '4', verze: 3 });
  });
});

describe('account object', () => {
  function deps(over: Partial<UcetDeps> = {}) {
    const store = new Map<string, unknown>([['ciziVrstvy', { old: [1] }]]);
    const timers: { f: () => void; at: number }[] = [];
    let now = 1_000_000;
    const calls: string[] = [];
    let handler: ((p: unknown) => void) | null = null;
    const opened: string[] = [];
    const d: UcetDeps = {
      invoke: (async (c: string) => {
        calls.push(c);
        if (c === 'ucet_cekej_na_prihlaseni') return 4321;
        if (c === 'ucet_nacti_token') return null;
        if (c === 'ucet_nazev_pc') return 'HERNI-PC';
        return null;
      }) as UcetDeps['invoke'],
      listen: (_e, h) => ((handler = h), () => (handler = null)),
      openUrl: async (u) => void opened.push(u),
      http: async (method, url) => {
        calls.push(`${method} ${url}`);
        if (url.endsWith('/token')) return { status: 200, json: async () => ({ token: 'T1', jmeno: 'Jan' }) };
        if (url.endsWith('/data')) return { status: 401, json: async () => ({}) };
        return { status: 200, json: async () => ({}) };
      },
      buildHeaders: async (_u, h) => h,
      store: { get: async (k) => store.get(k), set: async (k, v) => void store.set(k, v) },
      crypto: webcrypto as unknown as UcetDeps['crypto'],
      source: { ziskej: () => null, aplikuj: async () => {} },
      web: 'https://web', api: 'https://api', avatarHost: 'cdn', jazyk: () => 'cs', zapnuty: () => true,
      now: () => now, random: () => 0.5,
      setTimeout: (f, ms) => (timers.push({ f, at: now + ms }), timers.length),
      clearTimeout: () => {},
      prevzato: () => {},
      ...over
    };
    return { d, store, calls, opened, emit: (p: unknown) => handler?.(p), advance: (ms: number) => { now += ms; timers.filter((t) => t.at <= now).forEach((t) => { t.at = Infinity; t.f(); }); } };
  }

  it('refuses a callback with another state', async () => {
    const t = deps();
    const u = new Ucet(t.d);
    await u.prihlasit();
    expect(t.opened[0]).toMatch(/^https:\/\/web\/cs\/aplikace\/prihlasit\?port=4321&state=[\w-]{43}&challenge=[\w-]{43}$/);
    t.emit({ code: 'c', state: 'wrong' });
    expect(u.stavSync).toBe('odhlasen');
    expect(t.calls).not.toContain('POST https://api/api/app/ucet/token');
  });

  it('exchanges the code, stores the token, and a 401 forgets everything incl. foreign layers', async () => {
    const t = deps();
    const u = new Ucet(t.d);
    await u.init();
    expect(u.cizi).toEqual({ old: [1] });
    await u.prihlasit();
    const state = new URL(t.opened[0]).searchParams.get('state');
    t.emit({ code: 'c', state });
    await vi.waitFor(() => expect(t.calls).toContain('ucet_smaz_token'));
    expect(t.calls).toContain('ucet_uloz_token');
    expect(u.stavSync).toBe('odhlasen');
    expect(u.token).toBeNull();
    expect(t.store.get('ciziVrstvy')).toEqual({});
    u.stop();
  });

  it('a sign-in that never comes back ends after 300 s', async () => {
    const t = deps();
    const u = new Ucet(t.d);
    await u.prihlasit();
    t.advance(299_999);
    expect(u.stavSync).toBe('prihlasuji');
    t.advance(1);
    expect(u.stavSync).toBe('odhlasen');
  });
});

describe('maps section', () => {
  const own = { id: 'o', nazev: '', zdroj: 'vlastni' as const, viditelna: true, znacky: [] };
  const pub = { id: 'p', nazev: '', zdroj: 'zv' as const, viditelna: true, znacky: [] };
  const state = { mapy: [{ id: 'zv-a', nazev: 'A', obrazek: '', zdroj: 'zv' as const, vrstvy: [own, pub] }], mamPety: [], sebrane: ['s'], jenChybejici: true, skrytSebrane: false };
  it('sends own layers of published maps plus the foreign ones, and applies them back', () => {
    expect(mapsSection(state, { 'zv-other': [1] }).vrstvy).toEqual({ 'zv-other': [1], 'zv-a': [own] });
    const { state: next, cizi } = applyMapsSection(state, { vrstvy: { 'zv-a': [{ ...own, id: 'n' }], 'zv-gone': [2] }, mamPety: ['x', 1] });
    expect(next.mapy[0].vrstvy.map((l) => l.id)).toEqual(['n', 'p']);
    expect(cizi).toEqual({ 'zv-gone': [2] });
    expect(next).toMatchObject({ mamPety: ['x'], sebrane: [], jenChybejici: false });
  });
});

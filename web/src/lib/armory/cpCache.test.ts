import { describe, expect, it } from 'vitest';
import type { KeyStorage } from '../cteni/rizeni';
import { REGIONY } from '../regiony/regiony';
import { CpLookupCache, cpKey, cpNumber, cpText, KLIC_CP, type CpEntry } from './cpCache';
import type { ArmoryCharacter, SearchHit } from './parsery';

class Pamet implements KeyStorage {
  m = new Map<string, string>();
  getItem(k: string) {
    return this.m.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.m.set(k, v);
  }
  removeItem(k: string) {
    this.m.delete(k);
  }
}

const eu = REGIONY[0];
const H = 3_600_000;

function setup(hits: Record<string, SearchHit[]> = {}, stored?: Record<string, CpEntry>) {
  let now = 10 * 24 * H;
  const storage = new Pamet();
  if (stored) storage.setItem(KLIC_CP, JSON.stringify(stored));
  const searches: string[] = [];
  const waiting: (() => void)[] = [];
  let hold = false;
  const cache = new CpLookupCache({
    now: () => now,
    storage,
    async search(_r, name) {
      searches.push(name);
      if (hold) await new Promise<void>((r) => waiting.push(r));
      if (name === 'chyba') throw new Error('HTTP 500');
      return hits[name] ?? [];
    },
    async info(_r, hit) {
      return { cp: 50_000 + hit.serverId, trida: 'Templar' } as ArmoryCharacter;
    },
    log: () => {}
  });
  return {
    cache,
    storage,
    searches,
    advance: (ms: number) => (now += ms),
    now: () => now,
    hold: (h: boolean) => (hold = h),
    release: () => waiting.splice(0).forEach((r) => r())
  };
}

const flush = () => new Promise((r) => setTimeout(r, 0));
const hit = (jmeno: string, serverId: number): SearchHit => ({ characterId: `${jmeno}-${serverId}`, jmeno, serverId, serverNazev: '', level: 1, rasa: 1 });

describe('CpLookupCache', () => {
  it('finds the one hit of the same name, ignoring case and composition', async () => {
    const s = setup({ 'Zlutý': [hit('ZLUTÝ'.normalize('NFD'), 1301), hit('Zlutý2', 1301)] });
    s.cache.dohledej(eu, 'Zlutý', 1301);
    await flush();
    const z = s.cache.zjisti('global-eu', ' zlutý ', 1301, null);
    expect(z.cp).toBe(51_301);
    expect(z.trida?.klic).toBe('templar');
    expect(z.info?.postava).toEqual({ characterId: `${'ZLUTÝ'.normalize('NFD')}-1301`, serverId: 1301 });
    expect(JSON.parse(s.storage.getItem(KLIC_CP)!)[cpKey('global-eu', 'Zlutý', 1301)].cp).toBe(51_301);
  });

  it('two hits of the name on different servers, without a server asked, is not found', async () => {
    const s = setup({ Dvojce: [hit('Dvojce', 1301), hit('Dvojce', 2301)] });
    s.cache.dohledej(eu, 'Dvojce', null);
    await flush();
    expect(s.cache.zjisti('global-eu', 'Dvojce', null, null)).toMatchObject({ cp: null, info: { cp: null, server: null } });
  });

  it('keeps a found entry 3 hours and a not-found one 1 hour; a failure counts as not found', async () => {
    const s = setup({ Nasel: [hit('Nasel', 1301)] });
    s.cache.dohledej(eu, 'Nasel', 1301);
    s.cache.dohledej(eu, 'Nikdo', 1301);
    s.cache.dohledej(eu, 'chyba', 1301);
    await flush();
    expect(s.searches).toEqual(['Nasel', 'Nikdo', 'chyba']);
    s.advance(2 * H);
    for (const n of ['Nasel', 'Nikdo', 'chyba']) s.cache.dohledej(eu, n, 1301);
    await flush();
    expect(s.searches).toEqual(['Nasel', 'Nikdo', 'chyba', 'Nikdo', 'chyba']);
    s.advance(1.01 * H);
    s.cache.dohledej(eu, 'Nasel', 1301);
    await flush();
    expect(s.searches.at(-1)).toBe('Nasel');
  });

  it('runs at most two lookups at once, queues the rest in order, and never one key twice', async () => {
    const s = setup();
    s.hold(true);
    for (const n of ['a', 'b', 'c', 'a', 'd']) s.cache.dohledej(eu, n, null);
    await flush();
    expect(s.searches).toEqual(['a', 'b']);
    s.cache.obnov(eu, 'a', null);
    s.release();
    await flush();
    await flush();
    expect(s.searches).toEqual(['a', 'b', 'c', 'd']);
    s.release();
    await flush();
    expect(s.cache.size).toBe(4);
  });

  it('skips empty names and regions without lookups; refresh drops the entry and looks again', async () => {
    const s = setup();
    s.cache.dohledej(eu, '   ', null);
    s.cache.dohledej({ ...eu, postavy: false } as unknown as typeof eu, 'x', null);
    s.cache.dohledej(null, 'x', null);
    await flush();
    expect(s.searches).toEqual([]);
    s.cache.dohledej(eu, 'x', null);
    await flush();
    s.cache.obnov(eu, 'x', null);
    await flush();
    expect(s.searches).toEqual(['x', 'x']);
  });

  it('writes the newest 400 entries, dropping the oldest, and loads only sound entries', async () => {
    const stored: Record<string, CpEntry> = {};
    for (let i = 0; i < 400; i++) stored[`global-eu|stary${i}`] = { cp: null, trida: null, cas: i, server: null };
    const s = setup({}, { ...stored, bad: { cas: 'x' } as unknown as CpEntry });
    expect(s.cache.size).toBe(400);
    s.cache.dohledej(eu, 'novy', null);
    await flush();
    const written = JSON.parse(s.storage.getItem(KLIC_CP)!);
    expect(Object.keys(written).length).toBe(400);
    expect(written['global-eu|stary0']).toBeUndefined();
    expect(written['global-eu|stary1']).toBeDefined();
    expect(written['global-eu|novy']).toBeDefined();

    s.storage.setItem(KLIC_CP, '{broken');
    s.cache.reload();
    expect(s.cache.size).toBe(0);
  });
});

describe('cp texts', () => {
  const t = (k: string, p?: Record<string, string | number>) => (p ? `${k}${JSON.stringify(p)}` : k);
  it.each([
    [undefined, 0, null, 'boj.cpHledam'],
    [{ cp: 5, trida: null, cas: 0, server: 1 }, 0.5 * H, 1, 'boj.cpZArmory{"stari":"boj.cpPredChvili"}'],
    [{ cp: null, trida: null, cas: 0, server: null }, 2.5 * H, null, 'boj.cpNejasne{"stari":"boj.cpPredHodinami{\\"h\\":2}"}'],
    [{ cp: null, trida: null, cas: 0, server: 1 }, 3 * H, 1, 'boj.cpNenalezeno{"stari":"boj.cpPredHodinami{\\"h\\":3}"}'],
    [{ cp: null, trida: null, cas: 10, server: 1 }, 0, 1, 'boj.cpNenalezeno{"stari":"boj.cpPredChvili"}']
  ])('cpText %#', (e, now, server, text) => {
    expect(cpText(e, now, server, t)).toBe(text);
  });

  it.each([
    [99_999, 'cs', '99\u00a0999'],
    [99_999, 'en', '99,999'],
    [100_000, 'cs', '100k'],
    [123_456, 'en', '123.5k'],
    [123_456, 'de', '123,5k'],
    [1_234_567, 'en', '1,234.6k']
  ])('cpNumber(%s, %s)', (n, jazyk, text) => {
    expect(cpNumber(n, jazyk)).toBe(text);
  });
});

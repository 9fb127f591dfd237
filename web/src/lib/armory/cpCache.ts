// Combat power and class per player name, looked up in the background for
// the meter's rows. Shared by every screen of a window; other windows'
// writes arrive through reload().

import type { KeyStorage } from '../cteni/rizeni';
import type { Region } from '../regiony/regiony';
import { normalizeName } from './hodnoty';
import type { ArmoryCharacter, SearchHit } from './parsery';
import { classInfo, type ClassInfo } from './tridy';

export const KLIC_CP = 'zv-cp-hracu';
export const MAX_ZAZNAMU = 400;
export const CERSTVE_NENALEZENO_MS = 3_600_000;
export const CERSTVE_NALEZENO_MS = 10_800_000;
export const SOUBEZNE = 2;

export interface CpEntry {
  cp: number | null;
  trida: ClassInfo | null;
  cas: number;
  server: number | null;
  postava?: { characterId: string; serverId: number };
}

export interface CpLookupDeps {
  now(): number;
  storage: KeyStorage;
  search(region: Region, name: string, serverId: number | null): Promise<SearchHit[]>;
  info(region: Region, hit: SearchHit): Promise<ArmoryCharacter>;
  log(message: string, detail?: unknown): void;
}

export function cpKey(regionId: string, name: string, serverId: number | null): string {
  return `${regionId}|${serverId !== null ? `${serverId}|` : ''}${normalizeName(name)}`;
}

export function isFresh(e: CpEntry, now: number): boolean {
  return now - e.cas < (e.cp === null ? CERSTVE_NENALEZENO_MS : CERSTVE_NALEZENO_MS);
}

function loadEntries(text: string | null): Map<string, CpEntry> {
  const out = new Map<string, CpEntry>();
  let data: unknown;
  try {
    data = text ? JSON.parse(text) : {};
  } catch {
    return out;
  }
  if (!data || typeof data !== 'object' || Array.isArray(data)) return out;
  for (const [k, v] of Object.entries(data as Record<string, unknown>)) {
    if (v && typeof v === 'object' && typeof (v as CpEntry).cas === 'number') out.set(k, v as CpEntry);
  }
  return out;
}

export class CpLookupCache {
  private entries: Map<string, CpEntry>;
  private pending = new Set<string>();
  private queue: { key: string; run: () => Promise<void> }[] = [];
  private running = 0;
  private listeners = new Set<() => void>();

  constructor(private readonly d: CpLookupDeps) {
    this.entries = loadEntries(this.read());
  }

  private read(): string | null {
    try {
      return this.d.storage.getItem(KLIC_CP);
    } catch {
      return null;
    }
  }

  reload(): void {
    this.entries = loadEntries(this.read());
    this.changed();
  }

  subscribe(f: () => void): () => void {
    this.listeners.add(f);
    return () => this.listeners.delete(f);
  }

  private changed(): void {
    for (const f of this.listeners) f();
  }

  entry(key: string): CpEntry | undefined {
    return this.entries.get(key);
  }

  get size(): number {
    return this.entries.size;
  }

  inProgress(key: string): boolean {
    return this.pending.has(key);
  }

  zjisti(regionId: string, name: string, serverId: number | null, trida: ClassInfo | null) {
    const info = this.entries.get(cpKey(regionId, name, serverId));
    return { cp: info?.cp ?? null, trida: trida ?? info?.trida ?? null, info };
  }

  dohledej(region: Region | null, name: string, serverId: number | null): void {
    if (!region || !region.postavy || !name.trim()) return;
    const key = cpKey(region.id, name, serverId);
    const e = this.entries.get(key);
    if ((e && isFresh(e, this.d.now())) || this.pending.has(key)) return;
    this.pending.add(key);
    this.queue.push({ key, run: () => this.lookup(key, region, name, serverId) });
    this.pump();
  }

  obnov(region: Region | null, name: string, serverId: number | null): void {
    if (!region) return;
    const key = cpKey(region.id, name, serverId);
    if (this.pending.has(key)) return;
    this.entries.delete(key);
    this.dohledej(region, name, serverId);
  }

  private pump(): void {
    while (this.running < SOUBEZNE && this.queue.length > 0) {
      const job = this.queue.shift()!;
      this.running++;
      void job.run().finally(() => {
        this.running--;
        this.pending.delete(job.key);
        this.pump();
      });
    }
  }

  private async lookup(key: string, region: Region, name: string, serverId: number | null): Promise<void> {
    let result: CpEntry = { cp: null, trida: null, cas: this.d.now(), server: serverId };
    try {
      const wanted = normalizeName(name);
      const hits = (await this.d.search(region, name.trim(), serverId)).filter(
        (h) => normalizeName(h.jmeno) === wanted && (serverId === null || h.serverId === serverId)
      );
      if (hits.length === 1) {
        const c = await this.d.info(region, hits[0]);
        result = {
          cp: c.cp,
          trida: classInfo(c.trida),
          cas: this.d.now(),
          server: serverId,
          postava: { characterId: hits[0].characterId, serverId: hits[0].serverId }
        };
      }
    } catch (e) {
      this.d.log('CP hráče se nepodařilo dohledat', e);
    }
    this.entries.set(key, result);
    this.write();
    this.changed();
  }

  private write(): void {
    const kept = [...this.entries.entries()].sort((a, b) => b[1].cas - a[1].cas).slice(0, MAX_ZAZNAMU);
    this.entries = new Map(kept);
    try {
      this.d.storage.setItem(KLIC_CP, JSON.stringify(Object.fromEntries(kept)));
    } catch {
      // A full local storage only costs a repeated lookup later.
    }
  }
}

type Preloz = (klic: string, parametry?: Record<string, string | number>) => string;

export function cpText(e: CpEntry | undefined, now: number, serverId: number | null, t: Preloz): string {
  if (!e) return t('boj.cpHledam');
  const h = Math.max(0, Math.floor((now - e.cas) / 3_600_000));
  const stari = h < 1 ? t('boj.cpPredChvili') : t('boj.cpPredHodinami', { h });
  if (e.cp === null) return serverId === null ? t('boj.cpNejasne', { stari }) : t('boj.cpNenalezeno', { stari });
  return t('boj.cpZArmory', { stari });
}

function locale(jazyk: string): string {
  return jazyk === 'en' ? 'en-US' : jazyk === 'de' ? 'de-DE' : 'cs-CZ';
}

export function cpNumber(n: number, jazyk = 'cs'): string {
  if (n >= 100_000) return new Intl.NumberFormat(locale(jazyk), { maximumFractionDigits: 1 }).format(n / 1000) + 'k';
  return new Intl.NumberFormat(locale(jazyk)).format(n);
}

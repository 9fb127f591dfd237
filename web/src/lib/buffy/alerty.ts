// Which buff alerts are due: a buff started, ends within the lead, or ended.
// A buff that comes back within 1500 ms was only refreshed and says nothing.
import { buffKey, type AlertEvent, type BuffViewRow } from './buffy';

export interface Alert { klic: string; udalost: AlertEvent; nazev: string | null }

interface Snap { konec: number; nazev: string | null; odhad: boolean }

export const END_GRACE_MS = 1500;
export const WARNED_PRUNE_ABOVE = 200;

export class BuffAlertTracker {
  private snapshot: Map<string, Snap> | null = null;
  private pendingEnds = new Map<string, { kdy: number; nazev: string | null }>();
  private warned = new Set<string>();

  get pocetVarovani(): number {
    return this.warned.size;
  }

  reset(): void {
    this.snapshot = null;
    this.pendingEnds.clear();
    this.warned.clear();
  }

  prijmi(rows: BuffViewRow[], now: number, lead: number): Alert[] {
    const next = new Map<string, Snap>();
    for (const r of rows) {
      const k = buffKey(r);
      const s = next.get(k);
      if (!s) next.set(k, { konec: r.konec_ms, nazev: r.nazev ?? null, odhad: r.odhad === true });
      else {
        s.konec = Math.max(s.konec, r.konec_ms);
        s.nazev ??= r.nazev ?? null;
        s.odhad = s.odhad && r.odhad === true;
      }
    }
    const alerts: Alert[] = [];
    const prev = this.snapshot;
    for (const [k, s] of next) {
      const before = prev?.get(k);
      const fresh = !before || before.konec !== s.konec;
      if (s.odhad || (fresh && s.konec - now <= lead * 1000)) this.warned.add(`${k}|${s.konec}`);
      if (prev && !before && !s.odhad) {
        if (this.pendingEnds.has(k)) this.pendingEnds.delete(k);
        else alerts.push({ klic: k, udalost: 'start', nazev: s.nazev });
      }
    }
    if (prev) {
      for (const [k, s] of prev) if (!next.has(k) && !s.odhad) this.pendingEnds.set(k, { kdy: now, nazev: s.nazev });
    }
    this.snapshot = next;
    return alerts;
  }

  tik(now: number, lead: number): Alert[] {
    if (this.warned.size > WARNED_PRUNE_ABOVE) {
      for (const w of this.warned) {
        const konec = Number(w.slice(w.lastIndexOf('|') + 1));
        if (now - konec > 60_000) this.warned.delete(w);
      }
    }
    const alerts: Alert[] = [];
    for (const [k, p] of this.pendingEnds) {
      if (now - p.kdy >= END_GRACE_MS) {
        this.pendingEnds.delete(k);
        alerts.push({ klic: k, udalost: 'konec', nazev: p.nazev });
      }
    }
    for (const [k, s] of this.snapshot ?? []) {
      const left = s.konec - now;
      const id = `${k}|${s.konec}`;
      if (s.konec > 0 && left > 0 && left <= lead * 1000 && !this.warned.has(id)) {
        this.warned.add(id);
        alerts.push({ klic: k, udalost: 'konci', nazev: s.nazev });
      }
    }
    return alerts;
  }
}

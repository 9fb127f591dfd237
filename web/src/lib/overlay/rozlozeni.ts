// Overlay ids and their rectangles (`OverlayRect`), normalised on every read.
export const AION2_OVERLAYE = ['timer', 'checklist', 'mapa', 'boj', 'pety', 'buffy'] as const;
export const POE2_OVERLAYE = ['poe2-krok', 'poe2-obchod', 'poe2-kurzy'] as const;
export const VSECHNY_OVERLAYE = [...AION2_OVERLAYE, ...POE2_OVERLAYE] as const;
export type OverlayId = (typeof VSECHNY_OVERLAYE)[number];

export function idOverlayu(poe2: boolean): readonly OverlayId[] {
  return poe2 ? VSECHNY_OVERLAYE : AION2_OVERLAYE;
}

export interface OverlayRect {
  x: number;
  y: number;
  sirka: number;
  vyska: number;
  meritko: number;
  pruhlednost: number;
  zapnuto: boolean;
}

const POLOHY: Record<OverlayId, [number, number, number, number]> = {
  timer: [40, 40, 280, 160],
  checklist: [40, 220, 280, 160],
  mapa: [40, 400, 560, 420],
  boj: [340, 220, 340, 230],
  pety: [340, 460, 300, 540],
  buffy: [660, 40, 320, 160],
  'poe2-krok': [660, 220, 320, 280],
  'poe2-obchod': [660, 520, 340, 260],
  'poe2-kurzy': [1000, 40, 260, 170]
};

export function vychoziRect(id: OverlayId): OverlayRect {
  const [x, y, sirka, vyska] = POLOHY[id];
  return { x, y, sirka, vyska, meritko: 1, pruhlednost: 0.85, zapnuto: false };
}

function cislo(v: unknown, vychozi: number): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : vychozi;
}

const omez = (v: number, od: number, po: number) => Math.min(po, Math.max(od, v));

// Saved members over the default, then the size floors and the ranges.
export function normalizujRect(id: OverlayId, ulozene: unknown): OverlayRect {
  const z = vychoziRect(id);
  const u = { ...z, ...(ulozene && typeof ulozene === 'object' ? ulozene : {}) } as Record<string, unknown>;
  return {
    x: cislo(u.x, z.x),
    y: cislo(u.y, z.y),
    // A saved size that is not a number falls to the floor, not back to the default.
    sirka: Math.max(160, cislo(typeof u.sirka === 'number' ? Math.round(u.sirka) : NaN, 160)),
    vyska: Math.max(96, cislo(typeof u.vyska === 'number' ? Math.round(u.vyska) : NaN, 96)),
    meritko: omez(cislo(u.meritko, z.meritko), 0.5, 2),
    pruhlednost: omez(cislo(u.pruhlednost, z.pruhlednost), 0, 1),
    zapnuto: typeof u.zapnuto === 'boolean' ? u.zapnuto : z.zapnuto
  };
}

// "Reset position": the default place and size; scale, opacity and switch stay.
export function resetPosition(rect: OverlayRect, id: OverlayId): OverlayRect {
  const d = vychoziRect(id);
  return { ...rect, x: d.x, y: d.y, sirka: d.sirka, vyska: d.vyska };
}

export function isPoe2Overlay(id: string): boolean {
  return (POE2_OVERLAYE as readonly string[]).includes(id);
}

export interface Box {
  x: number;
  y: number;
  sirka: number;
  vyska: number;
}

export const MIN_OVERLAP = 48;

// Null when the window is on some monitor by at least 48 px both ways (or none is known);
// else the position clamped into the first monitor.
export function monitorCheck(win: Box, monitors: Box[]): { x: number; y: number } | null {
  if (!monitors.length) return null;
  const overlaps = monitors.some((m) => {
    const w = Math.min(win.x + win.sirka, m.x + m.sirka) - Math.max(win.x, m.x);
    const h = Math.min(win.y + win.vyska, m.y + m.vyska) - Math.max(win.y, m.y);
    return w >= MIN_OVERLAP && h >= MIN_OVERLAP;
  });
  if (overlaps) return null;
  const m = monitors[0];
  return {
    x: omez(win.x, m.x, m.x + Math.max(0, m.sirka - win.sirka)),
    y: omez(win.y, m.y, m.y + Math.max(0, m.vyska - win.vyska))
  };
}

// The click-through rule: input is taken only where the user can act on the overlay.
export function acceptsInput(id: string, editMode: boolean, mapInteractive: boolean, tradeCards: number): boolean {
  return editMode || (id === 'mapa' && mapInteractive) || (id === 'poe2-obchod' && tradeCards > 0);
}

// Overlay ids, their rectangles and the check that keeps a window on a monitor.

export const AION_OVERLAYS = ['timer', 'checklist', 'mapa', 'boj', 'pety', 'buffy'] as const;
export const POE2_OVERLAYS = ['poe2-krok', 'poe2-obchod', 'poe2-kurzy'] as const;
export type OverlayId = (typeof AION_OVERLAYS)[number] | (typeof POE2_OVERLAYS)[number];

export function overlayIds(poe2Enabled: boolean): OverlayId[] {
  return poe2Enabled ? [...AION_OVERLAYS, ...POE2_OVERLAYS] : [...AION_OVERLAYS];
}

export function isPoe2Overlay(id: string): boolean {
  return (POE2_OVERLAYS as readonly string[]).includes(id);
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

const DEFAULT_POSITIONS: Record<OverlayId, [number, number, number, number]> = {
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

export function defaultRect(id: OverlayId): OverlayRect {
  const [x, y, sirka, vyska] = DEFAULT_POSITIONS[id] ?? [40, 40, 280, 160];
  return { x, y, sirka, vyska, meritko: 1, pruhlednost: 0.85, zapnuto: false };
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const num = (v: unknown, fallback: number) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

export function normalizeRect(raw: unknown, id: OverlayId): OverlayRect {
  const d = defaultRect(id);
  const r = (raw && typeof raw === 'object' ? raw : {}) as Partial<Record<keyof OverlayRect, unknown>>;
  return {
    x: num(r.x, d.x),
    y: num(r.y, d.y),
    sirka: Math.max(160, Math.round(num(r.sirka, d.sirka))),
    vyska: Math.max(96, Math.round(num(r.vyska, d.vyska))),
    meritko: clamp(num(r.meritko, d.meritko), 0.5, 2),
    pruhlednost: clamp(num(r.pruhlednost, d.pruhlednost), 0, 1),
    zapnuto: typeof r.zapnuto === 'boolean' ? r.zapnuto : d.zapnuto
  };
}

// "Reset position": the default place and size; scale, opacity and switch stay.
export function resetPosition(rect: OverlayRect, id: OverlayId): OverlayRect {
  const d = defaultRect(id);
  return { ...rect, x: d.x, y: d.y, sirka: d.sirka, vyska: d.vyska };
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
    x: clamp(win.x, m.x, m.x + Math.max(0, m.sirka - win.sirka)),
    y: clamp(win.y, m.y, m.y + Math.max(0, m.vyska - win.vyska))
  };
}

// The click-through rule: input is taken only where the user can act on the overlay.
export function acceptsInput(id: string, editMode: boolean, mapInteractive: boolean, tradeCards: number): boolean {
  return editMode || (id === 'mapa' && mapInteractive) || (id === 'poe2-obchod' && tradeCards > 0);
}

// The zoomable, draggable map viewer, the calibration from game positions to the
// picture, and the own-position dot.

export interface View { meritko: number; x: number; y: number }
export interface Size { w: number; h: number }
export interface Point { x: number; y: number }

export const INITIAL_VIEW: View = { meritko: 1, x: 0, y: 0 };
export const DRAG_THRESHOLD = 4;
export const WHEEL_IN = 1.25;
export const WHEEL_OUT = 0.8;
export const BUTTON_ZOOM = 1.5;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const n = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

export function clampView(v: View, size: Size): View {
  const s = clamp(n(v.meritko) || 1, 1, 8);
  return { meritko: s, x: clamp(n(v.x), size.w - size.w * s, 0), y: clamp(n(v.y), size.h - size.h * s, 0) };
}

export function toFraction(p: Point, v: View, size: Size): Point {
  return { x: (p.x - v.x) / (size.w * v.meritko), y: (p.y - v.y) / (size.h * v.meritko) };
}

export function zoomAt(v: View, k: number, p: Point, size: Size): View {
  const s = clamp(v.meritko * k, 1, 8);
  const f = toFraction(p, v, size);
  return clampView({ meritko: s, x: p.x - f.x * size.w * s, y: p.y - f.y * size.h * s }, size);
}

export function panView(v: View, dx: number, dy: number, size: Size): View {
  return clampView({ ...v, x: v.x + dx, y: v.y + dy }, size);
}

export function movedEnough(start: Point, p: Point): boolean {
  return Math.hypot(p.x - start.x, p.y - start.y) >= DRAG_THRESHOLD;
}

export function markerPlace(fx: number, fy: number, v: View, size: Size): Point {
  return { x: v.x + fx * size.w * v.meritko, y: v.y + fy * size.h * v.meritko };
}

export interface Calibration { zona: number; a: number; b: number; c: number; d: number; e: number; f: number }
export interface CalPoint { sx: number; sy: number; mx: number; my: number }

export const MIN_AREA = 1_000_000;

const det3 = (m: number[][]) =>
  m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);

function solve(rows: number[][], rhs: number[]): number[] {
  const d = det3(rows);
  return [0, 1, 2].map((col) => det3(rows.map((r, i) => r.map((v, j) => (j === col ? rhs[i] : v)))) / d);
}

export function fitCalibration(points: CalPoint[], zona: number): Calibration | null {
  if (points.length < 3) return null;
  const [p0, p1, p2] = points.slice(-3);
  const area = Math.abs((p1.sx - p0.sx) * (p2.sy - p0.sy) - (p2.sx - p0.sx) * (p1.sy - p0.sy)) / 2;
  if (area < MIN_AREA) return null;
  const rows = [p0, p1, p2].map((p) => [p.sx, p.sy, 1]);
  const [a, b, c] = solve(rows, [p0.mx, p1.mx, p2.mx]);
  const [d, e, f] = solve(rows, [p0.my, p1.my, p2.my]);
  return [a, b, c, d, e, f].every(Number.isFinite) ? { zona, a, b, c, d, e, f } : null;
}

export function projectPosition(cal: Calibration | null | undefined, zona: number | null | undefined, p: Point): Point | null {
  if (!cal || zona == null || cal.zona !== zona) return null;
  const x = cal.a * p.x + cal.b * p.y + cal.c;
  const y = cal.d * p.x + cal.e * p.y + cal.f;
  return x >= -0.02 && x <= 1.02 && y >= -0.02 && y <= 1.02 ? { x, y } : null;
}

export interface StatusPosition { poloha?: { x: number; y: number; cas_ms: number } | null; mapa?: number | null }

export const POSITION_MAX_AGE = 180_000;
export const POSITION_STALE = 30_000;

export function ownPosition(cal: Calibration | null | undefined, status: StatusPosition | null, now: number) {
  const p = status?.poloha;
  if (!p || now - p.cas_ms > POSITION_MAX_AGE) return null;
  const at = projectPosition(cal, status?.mapa, p);
  return at ? { ...at, stara: now - p.cas_ms > POSITION_STALE } : null;
}

export type CalAnswer = 'dalsi' | 'bezPolohy' | 'hotovo' | 'primka';

// One click of a calibration in progress: the points collected so far and the answer.
export function calibrationClick(
  points: CalPoint[],
  status: StatusPosition | null,
  mx: number,
  my: number,
  now: number
): { answer: CalAnswer; body: CalPoint[]; kalibrace?: Calibration } {
  const p = status?.poloha;
  if (!p || status?.mapa == null || now - p.cas_ms > POSITION_STALE) return { answer: 'bezPolohy', body: points };
  const body = [...points, { sx: p.x, sy: p.y, mx, my }];
  if (body.length < 3) return { answer: 'dalsi', body };
  const kalibrace = fitCalibration(body, status.mapa);
  return kalibrace ? { answer: 'hotovo', body: [], kalibrace } : { answer: 'primka', body: [] };
}

export const ZONE_MAPS: Record<number, string> = { 1010: 'zv-verteron', 1110: 'zv-altgard', 20: 'zv-lower-reshanta', 23: 'zv-outer-reshanta' };

export function mapForZone(zone: number | null | undefined, previous: number | null | undefined, active: string | null, mapIds: string[]): string | null {
  if (zone == null || zone === previous) return null;
  const target = ZONE_MAPS[zone];
  if (!target || target === active || !mapIds.includes(target)) return null;
  return target;
}

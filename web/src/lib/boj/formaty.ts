// Number and time formats of the combat views. Czech and German write a
// decimal comma and a space before "%"; English a point and no space.

export type Jazyk = 'cs' | 'en' | 'de' | string;

function desetinna(jazyk: Jazyk): string {
  return jazyk === 'en' ? '.' : ',';
}

export function formatNumber(x: number, digits: number, jazyk: Jazyk): string {
  const text = (Number.isFinite(x) ? x : 0).toFixed(digits);
  return desetinna(jazyk) === '.' ? text : text.replace('.', ',');
}

export function formatCompact(n: number, jazyk: Jazyk): string {
  if (!Number.isFinite(n)) return '0';
  if (n >= 1e9) return formatNumber(n / 1e9, 2, jazyk) + 'G';
  if (n >= 1e6) return formatNumber(n / 1e6, 2, jazyk) + 'M';
  if (n >= 1e4) return formatNumber(n / 1e3, 1, jazyk) + 'k';
  return String(Math.round(n));
}

export function formatShare(x: number | null | undefined, jazyk: Jazyk): string {
  if (x === null || x === undefined || !Number.isFinite(x)) return '–';
  const v = Math.max(0, x);
  const digits = v >= 0.995 || v === 0 ? 0 : 1;
  return formatNumber(v * 100, digits, jazyk) + (jazyk === 'en' ? '%' : ' %');
}

export function formatMinSec(s: number): string {
  const total = Number.isFinite(s) ? Math.max(0, Math.floor(s)) : 0;
  return `${Math.floor(total / 60)}:${String(total % 60).padStart(2, '0')}`;
}

export function formatApprox(x: number | null | undefined, jazyk: Jazyk): string {
  return x ? '≈' + formatCompact(x, jazyk) : '–';
}

// Whole percent of a fraction, as the critical-hit columns show it.
export function formatPercentRound(x: number, jazyk: Jazyk): string {
  return Math.round((Number.isFinite(x) ? x : 0) * 100) + (jazyk === 'en' ? '%' : ' %');
}

// The bar width of a share: whole percent, 0..100.
export function barWidth(x: number | null | undefined): number {
  if (x === null || x === undefined || !Number.isFinite(x)) return 0;
  return Math.min(100, Math.max(0, Math.round(x * 100)));
}

// Currency rates of the service and their texts.

export interface Poe2Currency {
  id: string;
  nazev: string;
  exalted: number | null;
  divine: number | null;
  zmena24h: number | null;
}

export interface Poe2Rates {
  verze: number;
  liga: string | null;
  hodina: number | null;
  meny: Poe2Currency[];
}

export const MAX_CHOSEN = 10;
const finite = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const nonEmpty = (v: unknown) => (typeof v === 'string' && v !== '' ? v : null);

export function readRates(body: unknown): Poe2Rates {
  const b = (body && typeof body === 'object' ? body : {}) as Record<string, unknown>;
  const seen = new Set<string>();
  const meny: Poe2Currency[] = [];
  for (const m of Array.isArray(b.meny) ? b.meny : []) {
    const r = (m && typeof m === 'object' ? m : {}) as Record<string, unknown>;
    const id = nonEmpty(r.id);
    const nazev = nonEmpty(r.nazev);
    if (!id || !nazev || seen.has(id)) continue;
    seen.add(id);
    meny.push({ id, nazev, exalted: finite(r.exalted), divine: finite(r.divine), zmena24h: finite(r.zmena24h) });
  }
  return { verze: finite(b.verze) ?? 1, liga: typeof b.liga === 'string' ? b.liga : null, hodina: finite(b.hodina), meny };
}

export function ratesWithoutData(rates: Poe2Rates | null): boolean {
  return !rates || !rates.meny.some((m) => m.exalted !== null || m.divine !== null);
}

export function toggleCurrency(chosen: string[], id: string): string[] {
  if (chosen.includes(id)) return chosen.filter((x) => x !== id);
  return chosen.length >= MAX_CHOSEN ? chosen : [...chosen, id];
}

export function shownCurrencies(rates: Poe2Rates | null, chosen: string[]): Poe2Currency[] {
  if (!rates) return [];
  if (!chosen.length) return rates.meny.slice(0, 3);
  const byId = new Map(rates.meny.map((m) => [m.id, m]));
  return chosen.map((id) => byId.get(id)).filter((m): m is Poe2Currency => !!m).slice(0, MAX_CHOSEN);
}

export function ratesBroadcast(rates: Poe2Rates | null, chosen: string[]) {
  return {
    meny: shownCurrencies(rates, chosen),
    hodina: rates?.hodina ?? null,
    liga: rates?.liga ?? null,
    bezDat: ratesWithoutData(rates)
  };
}

export function convert(amount: number, from: Poe2Currency | undefined, to: Poe2Currency | undefined): number | null {
  if (!from || !to || from.exalted === null || to.exalted === null || to.exalted === 0) return null;
  return Math.round(((amount * from.exalted) / to.exalted) * 10_000) / 10_000;
}

function priceNumber(v: number): string {
  const digits = v >= 100 ? 0 : v >= 1 ? 1 : 3;
  return String(Number(v.toFixed(digits)));
}

export function priceText(c: Poe2Currency): string {
  if (c.divine !== null && c.divine >= 1) return `${priceNumber(c.divine)} div`;
  if (c.exalted === null) return '–';
  return `${priceNumber(c.exalted)} ex`;
}

export function changeText(v: number): string {
  return `${v > 0 ? '+' : ''}${Number(v.toFixed(1))} %`;
}

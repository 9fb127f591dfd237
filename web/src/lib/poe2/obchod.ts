// Trade cards made from purchase whispers, their lists and the actions on them.
import { parseOffer, type Offer } from './septani';

export interface Poe2TradeCard extends Omit<Offer, 'vzor'> {
  cas: number;
  od: string;
  stav: 'nova' | 'hotovo';
}

export const MAX_CARDS = 500;
export const OVERLAY_WINDOW_S = 600;

export function sameCard(a: Poe2TradeCard, b: Poe2TradeCard): boolean {
  return a.cas === b.cas && a.od === b.od && a.predmet === b.predmet;
}

export function cardFromWhisper(text: string, cas: number, od: string): Poe2TradeCard | null {
  const offer = parseOffer(text);
  if (!offer) return null;
  const { vzor: _, ...fields } = offer;
  return { ...fields, cas, od, stav: 'nova' };
}

// Adds a card unless it is already there; the list keeps the newest 500. Null when nothing changed.
export function addCard(cards: Poe2TradeCard[], card: Poe2TradeCard): Poe2TradeCard[] | null {
  if (cards.some((c) => sameCard(c, card))) return null;
  return [...cards, card].slice(-MAX_CARDS);
}

const text = (v: unknown) => (typeof v === 'string' ? v : null);

export function readCards(stored: unknown): Poe2TradeCard[] {
  if (!Array.isArray(stored)) return [];
  const out: Poe2TradeCard[] = [];
  for (const c of stored) {
    if (!c || typeof c !== 'object') continue;
    const r = c as Record<string, unknown>;
    if (typeof r.predmet !== 'string' || typeof r.od !== 'string' || typeof r.cas !== 'number') continue;
    if (r.stav !== 'nova' && r.stav !== 'hotovo') continue;
    const p = r.pozice as Record<string, unknown> | null;
    out.push({
      predmet: r.predmet,
      cena: typeof r.cena === 'number' && Number.isFinite(r.cena) ? r.cena : null,
      mena: text(r.mena),
      liga: text(r.liga),
      zalozka: text(r.zalozka),
      pozice: p && typeof p.left === 'number' && typeof p.top === 'number' ? { left: p.left, top: p.top } : null,
      cas: r.cas,
      od: r.od,
      stav: r.stav
    });
  }
  return out.slice(-MAX_CARDS);
}

export function openCards(cards: Poe2TradeCard[]): Poe2TradeCard[] {
  return cards.filter((c) => c.stav === 'nova').reverse();
}

export function overlayCards(cards: Poe2TradeCard[], nowS: number, enabled: boolean): Poe2TradeCard[] {
  return enabled ? openCards(cards).filter((c) => nowS - c.cas <= OVERLAY_WINDOW_S) : [];
}

export function salesLog(cards: Poe2TradeCard[]): Poe2TradeCard[] {
  return [...cards].reverse();
}

export function markDone(cards: Poe2TradeCard[], card: Poe2TradeCard): Poe2TradeCard[] {
  return cards.map((c) => (sameCard(c, card) ? { ...c, stav: 'hotovo' as const } : c));
}

export interface LeagueTotal {
  liga: string | null;
  mena: string;
  soucet: number;
  pocet: number;
}

export function leagueTotals(cards: Poe2TradeCard[]): LeagueTotal[] {
  const totals = new Map<string, LeagueTotal>();
  for (const c of cards) {
    if (c.stav !== 'hotovo' || c.cena === null || !c.mena) continue;
    const key = JSON.stringify([c.liga, c.mena]);
    const t = totals.get(key) ?? { liga: c.liga, mena: c.mena, soucet: 0, pocet: 0 };
    t.soucet = Math.round((t.soucet + c.cena) * 100) / 100;
    t.pocet++;
    totals.set(key, t);
  }
  return [...totals.values()];
}

export function clipboardTextFor(akce: 'pozvat' | 'septat', od: string): string {
  return akce === 'pozvat' ? `/invite ${od}` : `@${od} `;
}

export function notificationFor(card: Poe2TradeCard) {
  const price = card.cena !== null ? ` · ${card.cena} ${card.mena ?? ''}` : '';
  return { klic: `poe2-obchod-${card.cas}-${card.od}`, text: `${card.predmet}${price}`.trimEnd() };
}

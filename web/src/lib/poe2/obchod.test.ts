import { describe, expect, it } from 'vitest';
import { addCard, cardFromWhisper, clipboardTextFor, leagueTotals, markDone, notificationFor, overlayCards, readCards, type Poe2TradeCard } from './obchod';
import { changeText, convert, priceText, ratesBroadcast, readRates, toggleCurrency } from './kurzy';

const card = (cas: number, over: Partial<Poe2TradeCard> = {}): Poe2TradeCard => ({
  predmet: 'Rune Dagger', cena: 5, mena: 'exalted', liga: 'Standard', zalozka: null, pozice: null, cas, od: 'Seller', stav: 'nova', ...over
});

describe('trade cards', () => {
  it('de-duplicates and keeps the newest 500', () => {
    let cards: Poe2TradeCard[] = [];
    for (let i = 0; i < 501; i++) cards = addCard(cards, card(i))!;
    expect(cards).toHaveLength(500);
    expect(cards[0].cas).toBe(1);
    expect(addCard(cards, card(300))).toBeNull();
    expect(addCard(cards, card(300, { od: 'Other' }))).toHaveLength(500);
  });

  it('makes a card from a whisper', () => {
    expect(cardFromWhisper('Hi, I would like to buy your Rune Dagger listed for 5 exalted in Standard', 100, 'Buyer')).toEqual({
      predmet: 'Rune Dagger', cena: 5, mena: 'exalted', liga: 'Standard', zalozka: null, pozice: null, cas: 100, od: 'Buyer', stav: 'nova'
    });
    expect(cardFromWhisper('hello there', 100, 'Buyer')).toBeNull();
  });

  it('the overlay shows open cards up to 600 s old, newest first', () => {
    const cards = [card(0), card(10, { stav: 'hotovo' }), card(20)];
    expect(overlayCards(cards, 600, true).map((c) => c.cas)).toEqual([20, 0]);
    expect(overlayCards(cards, 601, true).map((c) => c.cas)).toEqual([20]);
    expect(overlayCards(cards, 0, false)).toEqual([]);
  });

  it('marks done, totals per league and currency, and reads stored cards leniently', () => {
    const cards = markDone([card(1), card(2, { cena: 0.333 }), card(3, { mena: 'divine', liga: 'HC' })].map((c) => ({ ...c, stav: 'hotovo' as const })), card(1));
    expect(leagueTotals([...cards, card(4, { stav: 'hotovo', cena: 0.334 })])).toEqual([
      { liga: 'Standard', mena: 'exalted', soucet: 5.66, pocet: 3 },
      { liga: 'HC', mena: 'divine', soucet: 5, pocet: 1 }
    ]);
    const read = readCards([{ predmet: 'A', od: 'B', cas: 1, stav: 'nova', cena: 'x', pozice: { left: 1 } }, { predmet: 'A', od: 'B', cas: 1, stav: 'jina' }, 7]);
    expect(read).toEqual([{ predmet: 'A', od: 'B', cas: 1, stav: 'nova', cena: null, mena: null, liga: null, zalozka: null, pozice: null }]);
  });

  it('clipboard texts and the notification', () => {
    expect(clipboardTextFor('pozvat', 'Seller')).toBe('/invite Seller');
    expect(clipboardTextFor('septat', 'Seller')).toBe('@Seller ');
    expect(notificationFor(card(5))).toEqual({ klic: 'poe2-obchod-5-Seller', text: 'Rune Dagger · 5 exalted' });
    expect(notificationFor(card(5, { cena: null })).text).toBe('Rune Dagger');
    expect(notificationFor(card(5, { mena: null })).text).toBe('Rune Dagger · 5');
  });
});

describe('rates', () => {
  const rates = readRates({ liga: 'Standard', hodina: 5, meny: [
    { id: 'divine', nazev: 'Divine Orb', exalted: 200, divine: 1, zmena24h: 2.345 },
    { id: 'chaos', nazev: 'Chaos Orb', exalted: 0.0714, divine: null, zmena24h: -1.05 },
    { id: 'chaos', nazev: 'Duplicate', exalted: 1 },
    { id: '', nazev: 'x' },
    { id: 'mirror', nazev: 'Mirror', exalted: 'lots', divine: 1234.5 },
    { id: 'alch', nazev: 'Alchemy', exalted: 12.34 }
  ] });

  it('reads the body, dropping invalid and repeated entries', () => {
    expect(rates.verze).toBe(1);
    expect(rates.meny.map((m) => m.id)).toEqual(['divine', 'chaos', 'mirror', 'alch']);
    expect(rates.meny[2].exalted).toBeNull();
    expect(readRates('x')).toEqual({ verze: 1, liga: null, hodina: null, meny: [] });
  });

  it.each([
    [0, '1 div'], [1, '0.071 ex'], [2, '1235 div'], [3, '12.3 ex']
  ])('priceText of currency %i', (i, text) => expect(priceText(rates.meny[i])).toBe(text));

  it('change texts, the converter and the choice of at most 10', () => {
    expect(changeText(2.345)).toBe('+2.3 %');
    expect(changeText(-1.05)).toBe('-1.1 %');
    expect(convert(1, rates.meny[0], rates.meny[1])).toBe(2801.1204);
    expect(convert(1, rates.meny[0], rates.meny[2])).toBeNull();
    const ten = Array.from({ length: 10 }, (_, i) => `c${i}`);
    expect(toggleCurrency(ten, 'c10')).toBe(ten);
    expect(toggleCurrency(toggleCurrency(ten, 'c0'), 'c10')).toEqual([...ten.slice(1), 'c10']);
    expect(ratesBroadcast(rates, []).meny.map((m) => m.id)).toEqual(['divine', 'chaos', 'mirror']);
    expect(ratesBroadcast(rates, ['alch', 'gone']).meny.map((m) => m.id)).toEqual(['alch']);
    expect(ratesBroadcast(null, []).bezDat).toBe(true);
  });
});

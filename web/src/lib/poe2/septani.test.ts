import { describe, expect, it } from 'vitest';
import { parseOffer, PATTERN_COUNT, readPrice } from './septani';

// One real-shaped whisper per pattern, with the fields it must give.
const LINES: [number, string, Partial<NonNullable<ReturnType<typeof parseOffer>>>][] = [
  [1, "Hi, I'd like to buy your 10 Chaos Orb for my 2,5 Exalted Orb in Standard.", { predmet: '10 Chaos Orb', cena: 2.5, mena: 'Exalted Orb', liga: 'Standard' }],
  [2, 'Hi, I would like to buy your Rune Dagger listed for 5 exalted in Standard (stash tab "~price"; position: left 3, top 7)', { predmet: 'Rune Dagger', cena: 5, mena: 'exalted', liga: 'Standard', zalozka: '~price', pozice: { left: 3, top: 7 } }],
  [3, 'I\'d like to buy your Grim Veil in Dawn of the Hunt (stash tab \\"Sale 2\\"; position: left 12, top 1). Still there?', { predmet: 'Grim Veil', cena: null, liga: 'Dawn of the Hunt', zalozka: 'Sale 2', pozice: { left: 12, top: 1 } }],
  [4, 'Hi, I would like to buy your Rune Dagger listed for 5 exalted in Standard', { predmet: 'Rune Dagger', cena: 5, zalozka: null, pozice: null }],
  [5, "I'd like to buy your Ancient Wand in Hardcore.", { predmet: 'Ancient Wand', liga: 'Hardcore', cena: null }],
  [6, "Hi, ich möchte '3 Göttliche Kugel' zum angebotenen Preis von '120 Erhabene Kugel' in der 'Standard'-Liga kaufen", { predmet: '3 Göttliche Kugel', cena: 120, mena: 'Erhabene Kugel', liga: 'Standard' }],
  [7, 'Hi, ich möchte \'Runendolch\' zum angebotenen Preis von 4 divine in der Standard-Liga kaufen (Truhenfach "Verkauf"; Position: 5 von links, 9 von oben)', { predmet: 'Runendolch', cena: 4, mena: 'divine', zalozka: 'Verkauf', pozice: { left: 5, top: 9 } }],
  [8, 'Hi, ich möchte \'Runendolch\' in der \'Hardcore\'-Liga kaufen (Truhenfach "A"; Position: 1 von links, 2 von oben)', { predmet: 'Runendolch', liga: 'Hardcore', cena: null, pozice: { left: 1, top: 2 } }],
  [9, "Hi, ich möchte 'Runendolch' zum angebotenen Preis von 1.5 divine in der Standard-Liga kaufen", { cena: 1.5, mena: 'divine', zalozka: null }],
  [10, "Hi, ich möchte 'Runendolch' in der Standard-Liga kaufen. Danke", { predmet: 'Runendolch', liga: 'Standard', cena: null }],
  [11, 'Bonjour, je souhaiterais t\'acheter Dague runique pour 7 exalted dans la ligue Standard (onglet de réserve "Vente" ; 4e en partant de la gauche, 6e en partant du haut)', { predmet: 'Dague runique', cena: 7, zalozka: 'Vente', pozice: { left: 4, top: 6 } }],
  [12, "Bonjour, je voudrais t'acheter 20 Orbe chaotique contre 3 Orbe exalté dans la ligue Standard", { predmet: '20 Orbe chaotique', cena: 3, mena: 'Orbe exalté' }],
  [13, 'Bonjour, je souhaiterais t\'acheter Dague runique dans la ligue Standard (onglet de réserve "Vente" ; 4e en partant de la gauche, 6e en partant du haut)', { cena: null, zalozka: 'Vente' }],
  [14, "Bonjour, je souhaiterais t'acheter Dague runique pour 7 exalted dans la ligue Standard.", { cena: 7, liga: 'Standard', zalozka: null }],
  [15, "Bonjour, je souhaiterais t'acheter Dague runique dans la ligue Standard", { predmet: 'Dague runique', cena: null }],
  [16, 'Hola, quisiera comprar tu Daga rúnica listado por 2 divine en Standard (pestaña de alijo "Venta"; posición: izquierda8, arriba 3)', { predmet: 'Daga rúnica', cena: 2, pozice: { left: 8, top: 3 } }],
  [17, 'Hola, me gustaría comprar tu(s) 5 Orbe de caos por mi 1 Orbe exaltado en Standard.', { predmet: '5 Orbe de caos', cena: 1, mena: 'Orbe exaltado' }],
  [18, 'Hola, quisiera comprar tu Daga rúnica en Standard (pestaña de alijo "Venta"; posición: izquierda 8, arriba 3)', { cena: null, zalozka: 'Venta' }],
  [19, 'Hola, quisiera comprar tu Daga rúnica listado por 2 divine en Standard', { cena: 2, zalozka: null }],
  [20, 'Hola, quisiera comprar tu Daga rúnica en Standard.', { predmet: 'Daga rúnica', liga: 'Standard' }],
  [21, 'Olá, eu gostaria de comprar o seu item Adaga Rúnica listado por 3 exalted na Standard (aba do baú: "Loja"; posição: esquerda 2, topo 4)', { predmet: 'Adaga Rúnica', cena: 3, zalozka: 'Loja', pozice: { left: 2, top: 4 } }],
  [22, 'Olá, eu gostaria de comprar seu(s) 10 Orbe do Caos pelo(s) meu(s) 2 Orbe Exaltado na Standard', { predmet: '10 Orbe do Caos', cena: 2 }],
  [23, 'Olá, eu gostaria de comprar seu Adaga Rúnica na Standard (aba do baú: "Loja"; posição: esquerda 2, topo 4)', { cena: null, zalozka: 'Loja' }],
  [24, 'Olá, eu gostaria de comprar o seu Adaga Rúnica listado por 3 exalted na Standard.', { predmet: 'Adaga Rúnica', cena: 3, zalozka: null }],
  [25, 'Olá, eu gostaria de comprar seu item Adaga Rúnica na Standard', { predmet: 'Adaga Rúnica', cena: null }],
  [26, 'Здравствуйте, хочу купить у вас Рунический кинжал за 5 exalted в лиге Standard (секция "Торг"; позиция: 3 столбец, 7 ряд)', { predmet: 'Рунический кинжал', cena: 5, zalozka: 'Торг', pozice: { left: 3, top: 7 } }],
  [27, 'Здравствуйте, хочу купить у вас 10 Сфера хаоса за 2 Сфера возвышения в лиге Standard.', { predmet: '10 Сфера хаоса', cena: 2 }],
  [28, 'Здравствуйте, хочу купить у вас Рунический кинжал в лиге Standard (секция "Торг"; позиция: 3 столбец, 7 ряд)', { cena: null, zalozka: 'Торг' }],
  [29, 'Здравствуйте, хочу купить у вас Рунический кинжал в лиге Standard', { predmet: 'Рунический кинжал', liga: 'Standard' }]
];

// Near misses: changed wording that must make no card.
const MISSES = [
  "Hi, I'd like to sell your Rune Dagger for my 5 exalted in Standard",
  'Hi, I would like to buy your Rune Dagger listed for five exalted',
  "Hi, ich möchte 'Runendolch' in der Standard-Liga verkaufen",
  "Bonjour, je souhaite t'acheter Dague runique dans la ligue Standard",
  'Hola, quiero comprar tu Daga rúnica en Standard',
  'Olá, eu queria comprar seu Adaga Rúnica na Standard',
  'Привет, хочу купить у вас Рунический кинжал в лиге Standard',
  'wtb rune dagger'
];

describe('purchase offers', () => {
  it('has a line for every pattern', () => {
    expect(LINES.map(([n]) => n)).toEqual(Array.from({ length: PATTERN_COUNT }, (_, i) => i + 1));
  });

  it.each(LINES)('pattern %i', (n, line, fields) => {
    const offer = parseOffer(`  ${line}  `);
    expect(offer).not.toBeNull();
    expect(offer!.vzor).toBe(n);
    expect(offer!).toMatchObject(fields);
  });

  it.each(MISSES)('no card: %s', (line) => expect(parseOffer(line)).toBeNull());

  it.each([
    ['5', 5], ['2,5', 2.5], ['2.5', 2.5], ['1,000', 1000], ['12,50', 12.5], ['1.000', 1]
  ])('price %s', (text, value) => expect(readPrice(text)).toBe(value));
});

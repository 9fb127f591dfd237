// What keeping the equal parts of a new `stav` costs the overlay, in node's engine: a state with the biggest
// map (1000 markers, a 600 kB picture) parsed anew each time, as a message brings it, against the last one.
// Run: npm run vykon
import { expect, test } from 'vitest';
import { zachovejShodne } from '../../src/lib/overlay/shodne';

const stav = (ja: number, sebrana = -1) =>
  JSON.stringify({
    jazyk: 'en',
    rozlozeni: { mapa: { x: 40, y: 40, sirka: 420, vyska: 320, meritko: 1, pruhlednost: 0.85, zapnuto: true } },
    mapy: [{ id: 'velka', nazev: 'Velká' }],
    aktivniMapa: 'velka',
    mapa: {
      nazev: 'Velká',
      obrazek: `data:image/jpeg;base64,${'A'.repeat(600_000)}`,
      znacky: Array.from({ length: 1000 }, (_, i) => ({ id: `z${i}`, x: (i % 40) / 40, y: Math.floor(i / 40) / 25, ikona: 'ruda', nazev: `Ruda ${i}`, sebrano: i === sebrana })),
      souhrnPetu: null,
      chybejiciPeti: '',
      ja: { x: ja, y: 0.5, stara: false }
    }
  });

function median(mereni: () => number): string {
  const casy = Array.from({ length: 40 }, mereni).sort((a, b) => a - b);
  return `median ${casy[20].toFixed(3)} ms, max ${casy[39].toFixed(3)} ms`;
}

test('keeping the equal parts of a stav with 1000 markers and a 600 kB picture', () => {
  const predchozi = JSON.parse(stav(0.1));
  const pripady: [string, string][] = [
    ['the same state', stav(0.1)],
    ['only the own position moved', stav(0.2)],
    ['one marker ticked', stav(0.1, 500)]
  ];
  for (const [nazev, text] of pripady) {
    let parsovani = 0;
    const srovnani = median(() => {
      const t0 = performance.now();
      const novy = JSON.parse(text);
      const t1 = performance.now();
      zachovejShodne(predchozi, novy);
      parsovani = t1 - t0;
      return performance.now() - t1;
    });
    console.log(`${nazev}: ${srovnani} (the message's JSON.parse, for scale: ${parsovani.toFixed(2)} ms)`);
  }
  expect(zachovejShodne(predchozi, JSON.parse(stav(0.2))).mapa.znacky).toBe(predchozi.mapa.znacky);
});

import { describe, expect, it } from 'vitest';
import type { Funkce } from '../boj/zaznamy';
import { autoStartAllowed, connectionState, featureOfOverlay, readFeatureSwitches, readingState } from './stav';

const vse: Funkce = { dps: true, pety: true, buffy: true, vybava: true };
const nic: Funkce = { dps: false, pety: false, buffy: false, vybava: false };

describe('readFeatureSwitches', () => {
  it.each([
    [null, vse],
    ['', vse],
    ['[]', vse],
    ['null', vse],
    ['not json', vse],
    ['"text"', vse],
    ['{"dps":false}', { ...vse, dps: false }],
    ['{"dps":false,"pety":"no","buffy":0,"vybava":false}', { ...vse, dps: false, vybava: false }]
  ])('%s', (text, f) => {
    expect(readFeatureSwitches(text)).toEqual(f);
  });
});

describe('readingState', () => {
  const st = (bezi: boolean, spojeni: string | null, npcap: boolean) => ({ bezi, spojeni, npcap });
  it.each([
    [false, vse, true, st(true, 'a → b', true), 'vypnuto'],
    [true, nic, true, st(true, 'a → b', true), 'vypnuto'],
    [true, { ...nic, pety: true }, false, null, 'bezSouhlasu'],
    [true, vse, false, st(true, 'a → b', true), 'bezSouhlasu'],
    [true, vse, true, st(true, 'a → b', true), 'bezi'],
    [true, vse, true, st(true, null, true), 'hraNebezi'],
    [true, vse, true, st(false, null, false), 'chybiSpravce'],
    [true, vse, true, st(false, 'a → b', true), 'zastaveno'],
    [true, vse, true, null, 'zastaveno']
  ] as const)('allowed %s, switches %j, consent %s, status %j -> %s', (povoleno, f, souhlas, status, state) => {
    expect(readingState(povoleno, f, souhlas, status)).toBe(state);
  });
});

describe('start rule and connection', () => {
  const ok = { souhlas: true, zapnuto: true, npcap: true, bezi: false, rucneZastaveno: false };
  it.each([
    [ok, true],
    [{ ...ok, souhlas: false }, false],
    [{ ...ok, zapnuto: false }, false],
    [{ ...ok, npcap: false }, false],
    [{ ...ok, bezi: true }, false],
    [{ ...ok, rucneZastaveno: true }, false]
  ])('autoStartAllowed(%j) is %s', (a, r) => {
    expect(autoStartAllowed(a)).toBe(r);
  });

  it('names the connection state', () => {
    expect([connectionState('x', false), connectionState(null, true), connectionState('x', true)]).toEqual([
      'vypnuto',
      'hledam',
      'nalezeno'
    ]);
  });

  it('maps overlays to their switches', () => {
    expect(['boj', 'pety', 'buffy', 'timer', 'checklist', 'mapa'].map(featureOfOverlay)).toEqual([
      'dps',
      'pety',
      'buffy',
      null,
      null,
      null
    ]);
  });
});

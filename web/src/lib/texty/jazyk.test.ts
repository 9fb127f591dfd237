import { describe, expect, test } from 'vitest';
import { detectLanguage } from './jazyk';

describe('detectLanguage', () => {
  test.each([
    ['cs-CZ', 'cs'],
    ['sk-SK', 'cs'],
    ['SK', 'cs'],
    ['de-AT', 'de'],
    ['de', 'de'],
    ['pl-PL', 'en'],
    ['en-US', 'en'],
    ['', 'en'],
    [undefined, 'en']
  ])('%s gives %s', (vstup, jazyk) => {
    expect(detectLanguage(vstup)).toBe(jazyk);
  });
});

import { describe, expect, it } from 'vitest';
import { barWidth, formatApprox, formatCompact, formatMinSec, formatNumber, formatShare } from './formaty';

describe('combat formats in three languages', () => {
  it.each([
    [12_345, 'cs', '12,3k'],
    [12_345, 'en', '12.3k'],
    [12_345, 'de', '12,3k'],
    [9_999, 'cs', '9999'],
    [9_999.6, 'en', '10000'],
    [10_000, 'cs', '10,0k'],
    [999_999, 'en', '1000.0k'],
    [1_000_000, 'cs', '1,00M'],
    [2_345_678, 'en', '2.35M'],
    [1_000_000_000, 'de', '1,00G'],
    [7_654_321_000, 'en', '7.65G'],
    [0, 'cs', '0'],
    [Number.NaN, 'cs', '0']
  ])('formatCompact(%s) in %s is %s', (n, jazyk, text) => {
    expect(formatCompact(n, jazyk)).toBe(text);
  });

  it.each([
    [0.996, 'cs', '100 %'],
    [0.995, 'en', '100%'],
    [0.5, 'cs', '50,0 %'],
    [0.5, 'en', '50.0%'],
    [0.5, 'de', '50,0 %'],
    [0, 'cs', '0 %'],
    [0.1234, 'de', '12,3 %'],
    [1.7, 'en', '170%'],
    [-0.2, 'cs', '0 %'],
    [null, 'cs', '–'],
    [Number.POSITIVE_INFINITY, 'en', '–'],
    [Number.NaN, 'de', '–']
  ])('formatShare(%s) in %s is %s', (x, jazyk, text) => {
    expect(formatShare(x, jazyk)).toBe(text);
  });

  it.each([
    [75.9, '1:15'],
    [0, '0:00'],
    [59.99, '0:59'],
    [3600, '60:00'],
    [-3, '0:00']
  ])('formatMinSec(%s) is %s', (s, text) => {
    expect(formatMinSec(s)).toBe(text);
  });

  it('formatNumber writes a decimal comma except in English', () => {
    expect(formatNumber(1234.5, 2, 'cs')).toBe('1234,50');
    expect(formatNumber(1234.5, 2, 'de')).toBe('1234,50');
    expect(formatNumber(1234.5, 2, 'en')).toBe('1234.50');
  });

  it('formatApprox marks an amount as approximate and shows a dash for none', () => {
    expect(formatApprox(25_000, 'cs')).toBe('≈25,0k');
    expect(formatApprox(0, 'en')).toBe('–');
    expect(formatApprox(null, 'en')).toBe('–');
  });

  it('bar widths are whole percent within 0..100', () => {
    expect([barWidth(0.456), barWidth(1.3), barWidth(-1), barWidth(null)]).toEqual([46, 100, 0, 0]);
  });
});

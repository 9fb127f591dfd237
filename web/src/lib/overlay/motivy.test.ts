import { describe, expect, it } from 'vitest';
import { acceptsInput, monitorCheck, normalizujRect, resetPosition } from './rozlozeni';
import { applyTheme, lookOf, lookVariables, nearestWeight } from './motivy';
import { normalizujVzhled as normalizeLook, VYCHOZI_VZHLED as DEFAULT_LOOK } from './vzhled';

const vars = (css: string) => Object.fromEntries(css.split('; ').map((p) => p.split(/: (.*)/s).slice(0, 2)));

describe('rectangles', () => {
  it('normalises width, height, scale and opacity', () => {
    expect(normalizujRect('timer', { x: 1, y: 2, sirka: 100, vyska: 50.4, meritko: 3, pruhlednost: -1, zapnuto: true })).toEqual({
      x: 1, y: 2, sirka: 160, vyska: 96, meritko: 2, pruhlednost: 0, zapnuto: true
    });
    expect(normalizujRect('boj', { sirka: 300.6, meritko: 0.1 })).toMatchObject({ x: 340, y: 220, sirka: 301, vyska: 230, meritko: 0.5 });
    expect(normalizujRect('poe2-kurzy', 'nonsense')).toMatchObject({ x: 1000, y: 40, pruhlednost: 0.85, zapnuto: false });
  });

  it('reset position keeps scale, opacity and the switch', () => {
    const r = { x: 9, y: 9, sirka: 999, vyska: 999, meritko: 1.5, pruhlednost: 0.3, zapnuto: true };
    expect(resetPosition(r, 'mapa')).toEqual({ x: 40, y: 400, sirka: 560, vyska: 420, meritko: 1.5, pruhlednost: 0.3, zapnuto: true });
  });

  const screen = { x: 0, y: 0, sirka: 1920, vyska: 1080 };
  it.each([
    ['far right on one monitor', { x: 5000, y: 100, sirka: 280, vyska: 160 }, [screen], { x: 1640, y: 100 }],
    ['exactly 48 px on it', { x: 1872, y: 1032, sirka: 280, vyska: 160 }, [screen], null],
    ['47 px on it', { x: 1873, y: 100, sirka: 280, vyska: 160 }, [screen], { x: 1640, y: 100 }],
    ['on the second monitor', { x: 2000, y: 100, sirka: 280, vyska: 160 }, [screen, { x: 1920, y: 0, sirka: 1920, vyska: 1080 }], null],
    ['wider than the monitor', { x: -900, y: -500, sirka: 2500, vyska: 160 }, [{ x: 0, y: 0, sirka: 800, vyska: 600 }], { x: 0, y: 0 }],
    ['no monitors', { x: 5000, y: 0, sirka: 10, vyska: 10 }, [], null]
  ])('monitor check: %s', (_, win, monitors, expected) => expect(monitorCheck(win, monitors)).toEqual(expected));

  it('click-through rule', () => {
    expect(acceptsInput('timer', false, true, 3)).toBe(false);
    expect(acceptsInput('timer', true, false, 0)).toBe(true);
    expect(acceptsInput('mapa', false, true, 0)).toBe(true);
    expect(acceptsInput('poe2-obchod', false, false, 1)).toBe(true);
    expect(acceptsInput('poe2-obchod', false, false, 0)).toBe(false);
  });
});

describe('looks', () => {
  it('normalises colours, choices and numbers', () => {
    const got = normalizeLook({ pozadi: '#ABCDEF', ramBarva: '#abc', vzor: 'x', ramTloustka: 9.7, pruhSila: 0.123, velikost: Infinity, tema: '', tloustka: 650 });
    expect(got).toMatchObject({ pozadi: '#ABCDEF', ramBarva: null, vzor: 'zadny', ramTloustka: 4, pruhSila: 0.12, velikost: 14, tema: null, tloustka: 400 });
    expect(normalizeLook({ pozadi: '#fff' }).pozadi).toBe('#060912');
    expect(normalizeLook(null)).toEqual(DEFAULT_LOOK);
  });

  it('automatic text colour switches at opacity 0.6 on a white background', () => {
    const white = normalizeLook({ pozadi: '#ffffff' });
    expect(vars(lookVariables(white, 0.5))['--ov-text']).toBe('#f6f7f9');
    expect(vars(lookVariables(white, 0.6))['--ov-text']).toBe('#10131a');
    expect(vars(lookVariables(white, 0.6))['--akcent']).toBe('#0b5c9e');
  });

  it('fades patterns and glow at low opacity', () => {
    const look = normalizeLook({ vzor: 'mrizka', ramStyl: 'zare', ramBarva: '#00e5ff', ramTloustka: 2 });
    const zero = vars(lookVariables(look, 0));
    expect(zero['--ov-ztrata']).toBe('0');
    expect(zero['--ov-vzor']).toContain('rgba(255, 255, 255, 0)');
    expect(zero['--ov-zare']).toBe('none');
    expect(zero['--ov-ram']).toBe('color-mix(in srgb, #00e5ff 0%, transparent)');
    const full = vars(lookVariables(look, 0.35));
    expect(full['--ov-ztrata']).toBe('1');
    expect(full['--ov-ram']).toBe('#00e5ff');
    expect(full['--ov-zare']).toBe('0 0 12px #00e5ff');
    expect(full['--ov-vzor']).toContain('rgba(255, 255, 255, 0.028)');
  });

  it('lists the variables in order, optional ones only when set', () => {
    const css = lookVariables(normalizeLook({ barvaAkcent: '#112233', pruhHpBoss: false }), 1);
    const keys = Object.keys(vars(css));
    expect(keys.slice(0, 3)).toEqual(['--ov-pozadi', '--ov-ztrata', '--ov-vzor']);
    expect(keys.slice(-3)).toEqual(['--ov-hp-skryt', '--akcent', '--ov-akcent']);
    expect(keys).not.toContain('--ov-dps');
    expect(vars(css)['--ov-pozadi']).toBe('rgba(6, 9, 18, 1)');
  });

  it('kompakt on cinzel keeps the font and draws weight 500 as 600', () => {
    const look = applyTheme(normalizeLook({ pismo: 'cinzel' }), 'kompakt');
    expect(look).toMatchObject({ pismo: 'cinzel', tloustka: 500, tema: 'kompakt', velikost: 12 });
    expect(vars(lookVariables(look, 1))['--ov-tloustka']).toBe('600');
    expect(nearestWeight('inter', 700)).toBe(600);
    expect(nearestWeight('segoe', 500)).toBe(400);
    expect(nearestWeight('unknown', 700)).toBe(400);
  });

  it('theme zv resets everything but keeps its own id', () => {
    const look = applyTheme(normalizeLook({ pozadi: '#000000', pismo: 'tenor' }), 'zv');
    expect(look).toEqual({ ...DEFAULT_LOOK, tema: 'zv' });
  });

  it('an override wins over the common look', () => {
    expect(lookOf('boj', { velikost: 12 }, { boj: { velikost: 18 } }).velikost).toBe(18);
    expect(lookOf('pety', { velikost: 12 }, { boj: { velikost: 18 } }).velikost).toBe(12);
  });
});

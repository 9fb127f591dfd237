import { describe, expect, test } from 'vitest';
import { akceSestaveni, kolize, normalizujAkcelerator, platnyAkcelerator, VYCHOZI_ZKRATKY, zachytAkcelerator } from './akcelerator';

describe('accelerators', () => {
  test.each([
    ['Alt+G', true],
    ['g + ALT', true],
    ['Shift+G', false],
    ['Ctrl+Shift+G', true],
    ['Alt+', false],
    ['Alt+G+H', false],
    ['G', false],
    ['Alt+Shift', false],
    ['Super+F5', true],
    ['CommandOrControl+K', true],
    ['Cmd+1', true],
    ['', false],
    ['Alt++G', false]
  ])('%j valid: %s', (a, platny) => {
    expect(platnyAkcelerator(a)).toBe(platny);
  });

  test('normalised forms are equal in any case, order and spacing', () => {
    expect(normalizujAkcelerator('Alt+G')).toBe(normalizujAkcelerator(' g + ALT '));
    expect(normalizujAkcelerator('Ctrl+Shift+1')).toBe('1+ctrl+shift');
  });

  test('collisions name every action that shares a combination', () => {
    const z = { ...VYCHOZI_ZKRATKY, otevrit: 'Alt+G', rezimUprav: 'G+Alt', overlayTimer: 'alt+2' };
    expect([...kolize(z, akceSestaveni(true))].sort()).toEqual(['otevrit', 'overlayChecklist', 'overlayTimer', 'rezimUprav']);
    expect(kolize(VYCHOZI_ZKRATKY, akceSestaveni(true)).size).toBe(0);
  });

  test('without the Path of Exile 2 tools their actions neither count nor collide', () => {
    const z = { ...VYCHOZI_ZKRATKY, overlayBuffy: 'Alt+6' };
    expect(akceSestaveni(false)).not.toContain('overlayPoe2Krok');
    expect(kolize(z, akceSestaveni(false)).size).toBe(0);
    expect([...kolize(z, akceSestaveni(true))].sort()).toEqual(['overlayBuffy', 'overlayPoe2Krok']);
  });
});

describe('key capture', () => {
  const stisk = (code: string, key: string, m: Partial<Record<'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey', boolean>> = {}) => ({
    code,
    key,
    ctrlKey: false,
    altKey: false,
    shiftKey: false,
    metaKey: false,
    ...m
  });
  test.each([
    [stisk('KeyG', 'g', { altKey: true }), 'Alt+G'],
    [stisk('Digit1', '!', { ctrlKey: true, shiftKey: true }), 'Ctrl+Shift+1'],
    [stisk('F5', 'F5', { metaKey: true, altKey: true, ctrlKey: true, shiftKey: true }), 'Ctrl+Alt+Shift+Super+F5'],
    [stisk('ControlLeft', 'Control', { ctrlKey: true }), null],
    [stisk('AltRight', 'Alt', { altKey: true }), null],
    [stisk('ShiftLeft', 'Shift', { shiftKey: true }), null],
    [stisk('MetaLeft', 'Meta', { metaKey: true }), null],
    [stisk('Numpad3', '3', { altKey: true }), 'Alt+Numpad3']
  ])('%j gives %s', (s, a) => {
    expect(zachytAkcelerator(s)).toBe(a);
  });
});

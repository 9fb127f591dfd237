import { describe, expect, it } from 'vitest';
import { addImportedLayer, addMarker, addMarkerToOwnLayer, applyPreset, exportLayer, importLayer, layerFileName, materialGroup, mergePublishedMaps, presetActive, type Mapa, type PublishedData } from './model';
import { drawnMarkers, gameFilterParts, missingPets, petSummary, visibleMarkers, type MarkerFilter } from './peti';
import { acceptActive, canAddOwnMap, ChangedOnly, readMapStore, readPetNames, scaledSize } from './soubor';
import { calibrationClick, clampView, fitCalibration, mapForZone, ownPosition, panView, projectPosition, toFraction, zoomAt } from './prohlizec';

let seq = 0;
const id = () => `id${++seq}`;
const t = (k: string, p?: Record<string, string | number>) => (p ? `${k}${JSON.stringify(p)}` : k);

const published: PublishedData = {
  verze: 1,
  mapy: [{ id: 'zv-verteron', nazev: 'Verteron', obrazek: 'v.webp', kalibrace: { zona: 1010 }, vrstvy: [
    { id: 'pets', nazev: 'Pets', znacky: [{ id: 'm1', x: 0.5, y: 0.5, ikona: 'pet', nazev: 'P', petId: 'black-dragon', obr: 'black-dragon.png' }, { id: 'm2', x: 0.1, y: 0.1, ikona: 'weird', nazev: 'Q', obr: '../x.png' }] },
    { id: 'v-mat-iron-ore', nazev: 'Iron', znacky: [] },
    { id: 'v-mat-aria', nazev: 'Herb', znacky: [] },
    { id: 'v-neovereno', nazev: 'Unverified', znacky: [] }
  ] }]
};

describe('published maps', () => {
  it('a first merge adds an empty own layer; material and unverified layers come hidden', () => {
    const [m] = mergePublishedMaps([], published);
    expect(m.vrstvy.map((l) => [l.id, l.zdroj, l.viditelna])).toEqual([
      ['moje-zv-verteron', 'vlastni', true], ['pets', 'zv', true], ['v-mat-iron-ore', 'zv', false], ['v-mat-aria', 'zv', false], ['v-neovereno', 'zv', false]
    ]);
    expect(m.vrstvy[1].znacky.map((z) => [z.ikona, z.obr])).toEqual([['pet', 'black-dragon.png'], ['jine', undefined]]);
  });

  it('merging twice keeps own markers, visibility, calibration and vanished maps', () => {
    let maps = mergePublishedMaps([], published);
    maps = [{ ...maps[0], kalibrace: { zona: 1010, a: 1 }, vrstvy: maps[0].vrstvy.map((l) => (l.id === 'v-mat-iron-ore' ? { ...l, viditelna: true } : l)) }];
    maps = [addMarker(maps[0], 'moje-zv-verteron', { x: 2, y: -1, ikona: 'boss', nazev: 'x'.repeat(70) }, id)];
    const own: Mapa = { id: 'mine', nazev: 'Mine', obrazek: 'data:', zdroj: 'vlastni', vrstvy: [] };
    const again = mergePublishedMaps(mergePublishedMaps([...maps, own], published), published);
    expect(again[0].kalibrace).toEqual({ zona: 1010, a: 1 });
    expect(again[0].vrstvy[0].znacky).toMatchObject([{ x: 1, y: 0, ikona: 'boss', nazev: 'x'.repeat(60) }]);
    expect(again[0].vrstvy.find((l) => l.id === 'v-mat-iron-ore')!.viditelna).toBe(true);
    expect(again[1]).toEqual(own);
    expect(mergePublishedMaps(again, { verze: 1, mapy: [] })).toEqual(again);
  });

  it('groups and presets of material layers', () => {
    expect(['a-mat-iron-ore', 'a-mat-odyle', 'a-mat-ruby-gemstone', 'a-mat-oak-log', 'a-mat-aria', 'pets'].map(materialGroup)).toEqual(['rudy', 'rudy', 'drahokamy', 'drevo', 'byliny', null]);
    const [m] = mergePublishedMaps([], published);
    const ore = applyPreset(m, ['rudy', 'drahokamy']);
    expect(presetActive(ore, ['rudy', 'drahokamy'])).toBe(true);
    expect(presetActive(ore, ['byliny'])).toBe(false);
  });
});

describe('markers and layers', () => {
  const base: Mapa = { id: 'm', nazev: 'M', obrazek: '', zdroj: 'vlastni', vrstvy: [{ id: 'zv', nazev: 'ZV', zdroj: 'zv', viditelna: true, znacky: [] }] };
  it('refuses published layers, unknown layers and the 1001st marker', () => {
    expect(() => addMarker(base, 'zv', { x: 0, y: 0 }, id)).toThrow('mapa.vrstvaZv');
    expect(() => addMarker(base, 'nope', { x: 0, y: 0 }, id)).toThrow('mapa.vrstva');
    let m = addMarkerToOwnLayer(base, { x: 0.5, y: 0.5 }, 'Moje vrstva', id);
    expect(m.vrstvy[1]).toMatchObject({ nazev: 'Moje vrstva', zdroj: 'vlastni' });
    const full = { ...m, vrstvy: [m.vrstvy[0], { ...m.vrstvy[1], znacky: Array.from({ length: 1000 }, (_, i) => ({ id: `z${i}`, x: 0, y: 0, ikona: 'jine' as const, nazev: '' })) }] };
    expect(() => addMarkerToOwnLayer(full, { x: 0, y: 0 }, 'x', id)).toThrow('mapa.limit');
  });

  it('exports in member order and imports with clamping and skipping', () => {
    const text = exportLayer({ id: 'l', nazev: 'Route', zdroj: 'vlastni', viditelna: true, znacky: [{ id: 'a', x: 0.1, y: 0.2, ikona: 'boss', nazev: 'B', poznamka: 'note', petId: 'p', obr: 'o.png' }, { id: 'b', x: 0, y: 0, ikona: 'jine', nazev: 'C' }] });
    expect(text).toBe('{"format":"zv-vrstva","verze":1,"nazev":"Route","znacky":[{"x":0.1,"y":0.2,"ikona":"boss","nazev":"B","poznamka":"note"},{"x":0,"y":0,"ikona":"jine","nazev":"C"}]}');
    const layer = importLayer(JSON.stringify({ format: 'zv-vrstva', nazev: '<img src=x onerror=alert(1)>', znacky: [{ x: 1.7, y: 0.5, nazev: 'a', ikona: 'nope', poznamka: '' }, { x: 0, y: 0 }, { x: 'a', y: 0, nazev: 'b' }] }), id);
    expect(layer.nazev).toBe('<img src=x onerror=alert(1)>');
    expect(layer.znacky).toEqual([{ id: expect.any(String), x: 1, y: 0.5, ikona: 'jine', nazev: 'a' }]);
    expect(() => importLayer('nope', id)).toThrow('mapa.chybnySoubor');
    expect(() => importLayer('{"format":"jiny","nazev":"a","znacky":[]}', id)).toThrow('mapa.chybnySoubor');
    expect(() => addImportedLayer(base, { ...layer, znacky: [] })).toThrow('mapa.prazdnaVrstva');
    const many = importLayer(JSON.stringify({ format: 'zv-vrstva', nazev: 'x', znacky: Array.from({ length: 1200 }, () => ({ x: 0, y: 0, nazev: 'n' })) }), id);
    expect(many.znacky).toHaveLength(1000);
    expect(() => addImportedLayer(addMarkerToOwnLayer(base, { x: 0, y: 0 }, 'x', id), many)).toThrow('mapa.limit');
    expect(layerFileName('Verteron', '', 'Moje vrstva')).toBe('Verteron - Moje vrstva.zv-vrstva.json');
  });
});

describe('pets on maps', () => {
  const [m] = mergePublishedMaps([], { verze: 1, mapy: [{ id: 'p', nazev: 'P', obrazek: '', vrstvy: [{ id: 'pets', nazev: 'Pets', znacky: [
    { id: 'a', x: 0, y: 0, ikona: 'pet', nazev: 'A', petId: 'black-dragon' },
    { id: 'b', x: 0, y: 0, ikona: 'pet', nazev: 'B', petId: 'red-fox' },
    { id: 'c', x: 0, y: 0, ikona: 'pet', nazev: 'C', petId: 'unknown-pet' },
    { id: 'd', x: 0, y: 0, ikona: 'pet', nazev: 'D', petId: 'owl', poznamka: 'Pet soul: Owl' }
  ] }] }] });
  const view = { znama: true, ne_max: [{ nazev: 'Black Dragon', level: 0, souly: 3, prah: 10, do_max: 90 }, { nazev: 'Owl', level: 2, souly: 12, prah: 25, do_max: 60 }] };
  const game = gameFilterParts(view, new Set(['black-dragon', 'red-fox', 'owl']));
  const filter: MarkerFilter = { jenChybejiciPeti: true, mamPety: [], sebrane: ['d'], skrytSebrane: false, ...game };

  it('hides maxed pets but keeps unknown ones; collected markers only when asked', () => {
    expect(visibleMarkers(m, filter).map((z) => z.id)).toEqual(['a', 'c', 'd']);
    expect(visibleMarkers(m, { ...filter, skrytSebrane: true }).map((z) => z.id)).toEqual(['a', 'c']);
    expect(visibleMarkers(m, { ...filter, neMaxZeHry: null, katalogPetu: null, mamPety: ['red-fox'] }).map((z) => z.id)).toEqual(['a', 'c', 'd']);
  });

  it('decorates pet markers and lists the missing ones, missing first', () => {
    const drawn = drawnMarkers(m, filter, (s) => (s === 'black-dragon' ? 'Black Dragon' : undefined), t);
    expect(drawn.find((z) => z.id === 'a')).toMatchObject({ nazev: 'Black Dragon', stitek: 'mapa.stitekChybi', stavPetu: 'chybi', poznamka: 'mapa.petNeprivolany · 3/10 · mapa.petDoMax{"n":90}' });
    expect(drawn.find((z) => z.id === 'd')).toMatchObject({ nazev: 'Owl', stitek: '\u221260', sebrano: true });
    expect(missingPets(m, filter, () => undefined, t).map((p) => p.petId)).toEqual(['black-dragon', 'owl']);
    expect(petSummary(m, filter, t)).toBe('mapa.souhrnDoMax{"n":2,"peti":"mapa.pet2","m":1}');
    expect(petSummary(m, { ...filter, neMaxZeHry: null }, t)).toBeNull();
  });
});

describe('the map file', () => {
  it('reads defaults, converts old routes, refuses unknown active maps and unchanged writes', () => {
    const s = readMapStore({}, { trasy: [{ id: 'r', nazev: 'Route', body: [{ id: 'b', x: 0.5, y: 0.5, popis: 'Here' }, { id: 'c' }] }], aktivni: 'r' }, id);
    expect(s).toMatchObject({ aktivni: 'r', jenDoMax: true, skrytSebrane: false, mamPety: [] });
    expect(s.mapy[0].vrstvy[0].znacky).toEqual([{ id: 'b', x: 0.5, y: 0.5, ikona: 'jine', nazev: 'Here' }]);
    expect(acceptActive(s.mapy, 'r')).toBe('r');
    expect(acceptActive(s.mapy, 'ghost')).toBeUndefined();
    const once = new ChangedOnly();
    expect(once.changed('mapy', s.mapy)).toBe(true);
    expect(once.changed('mapy', JSON.parse(JSON.stringify(s.mapy)))).toBe(false);
    expect(canAddOwnMap(Array.from({ length: 20 }, () => ({ ...s.mapy[0] })), 'x')).toBe('mapa.limitMap');
    expect(canAddOwnMap([], 'x'.repeat(3_000_001))).toBe('mapa.velkyObrazek');
    expect(scaledSize(3200, 1000)).toEqual({ w: 1600, h: 500 });
    expect(scaledSize(800, 600)).toEqual({ w: 800, h: 600 });
  });

  it('takes the pet names table by slug and skips what is not a name', () => {
    const names = readPetNames({ 1001: 'Black Dragon', 1002: '  ', 1003: 7, 1004: 'Wise Owl!' });
    expect([...names]).toEqual([['black-dragon', 'Black Dragon'], ['wise-owl', 'Wise Owl!']]);
    expect(readPetNames(null).size).toBe(0);
    expect(readPetNames('text').size).toBe(0);
  });
});

describe('viewer and calibration', () => {
  const size = { w: 800, h: 600 };
  it('zooming keeps the point under the cursor and cannot show beyond the edges', () => {
    const v = zoomAt({ meritko: 1, x: 0, y: 0 }, 2, { x: 800, y: 600 }, size);
    expect(v).toEqual({ meritko: 2, x: -800, y: -600 });
    expect(toFraction({ x: 800, y: 600 }, v, size)).toEqual({ x: 1, y: 1 });
    expect(zoomAt({ meritko: 1, x: 0, y: 0 }, 0.8, { x: 100, y: 100 }, size)).toEqual({ meritko: 1, x: 0, y: 0 });
    expect(panView(v, 5000, -5000, size)).toEqual({ meritko: 2, x: 0, y: -600 });
    expect(clampView({ meritko: 99, x: NaN, y: 1 }, size)).toEqual({ meritko: 8, x: 0, y: 0 });
  });

  const pts = (area: number) => [{ sx: 0, sy: 0, mx: 0, my: 0 }, { sx: 2000, sy: 0, mx: 1, my: 0 }, { sx: 0, sy: area / 1000, mx: 0, my: 1 }];
  it('fits three points of area 1,000,000 and refuses 999,999', () => {
    expect(fitCalibration(pts(999_999), 1)).toBeNull();
    const cal = fitCalibration(pts(1_000_000), 1010)!;
    expect(cal.zona).toBe(1010);
    expect(projectPosition(cal, 1010, { x: 1000, y: 500 })).toEqual({ x: 0.5, y: 0.5 });
    expect(projectPosition(cal, 1010, { x: 2050, y: 0 })).toBeNull();
    expect(projectPosition(cal, 1010, { x: 2040, y: 0 })!.x).toBeCloseTo(1.02);
    expect(projectPosition(cal, 20, { x: 0, y: 0 })).toBeNull();
  });

  it('own position goes stale after 30 s and away after 180 s', () => {
    const cal = fitCalibration(pts(1_000_000), 1010)!;
    const status = (age: number) => ({ poloha: { x: 1000, y: 500, cas_ms: 1_000_000 - age }, mapa: 1010 });
    expect(ownPosition(cal, status(30_000), 1_000_000)).toEqual({ x: 0.5, y: 0.5, stara: false });
    expect(ownPosition(cal, status(30_001), 1_000_000)?.stara).toBe(true);
    expect(ownPosition(cal, status(180_001), 1_000_000)).toBeNull();
  });

  it('calibration clicks answer dalsi, bezPolohy, primka and hotovo', () => {
    const now = 5_000;
    const at = (x: number, y: number) => ({ poloha: { x, y, cas_ms: now }, mapa: 1010 });
    expect(calibrationClick([], null, 0, 0, now).answer).toBe('bezPolohy');
    let r = calibrationClick([], at(0, 0), 0, 0, now);
    r = calibrationClick(r.body, at(1, 0), 1, 0, now);
    expect(r.answer).toBe('dalsi');
    expect(calibrationClick(r.body, at(2, 0), 0, 1, now)).toEqual({ answer: 'primka', body: [] });
    r = calibrationClick([], at(0, 0), 0, 0, now);
    r = calibrationClick(r.body, at(2000, 0), 1, 0, now);
    expect(calibrationClick(r.body, at(0, 1000), 0, 1, now).answer).toBe('hotovo');
  });

  it('switches the map by zone only to an existing, inactive published map', () => {
    expect(mapForZone(1010, null, null, ['zv-verteron'])).toBe('zv-verteron');
    expect(mapForZone(1010, 1010, null, ['zv-verteron'])).toBeNull();
    expect(mapForZone(1010, null, 'zv-verteron', ['zv-verteron'])).toBeNull();
    expect(mapForZone(1010, null, null, [])).toBeNull();
    expect(mapForZone(999, null, null, ['zv-verteron'])).toBeNull();
  });
});

import { describe, expect, it } from 'vitest';
import { activeBuffs, buffKey, catalogGroups, countdownText, mergeLearned, readHidden, readLearned, readVoiceSettings, setGroupRules, toggleRule, type BuffViewRow } from './buffy';
import { BuffAlertTracker } from './alerty';
import { BuffVoiceAlerts, chooseVoices, enqueue, speechParts, type Speech, type Voice } from './hlasy';

const row = (id: number, konec: number, over: Partial<BuffViewRow> = {}): BuffViewRow => ({ id, nazev: `B${id}`, konec_ms: konec, trvani_ms: 60_000, ...over });

describe('buff page helpers', () => {
  it.each([
    [75, 'ms-pod', '1:15'], [75, 's-v', '75'], [59, 'ms-v', '59'], [600, 'ms-v', '10:00']
  ] as const)('countdownText(%i, %s)', (s, f, text) => expect(countdownText(s, f)).toBe(text));

  it('active buffs are sorted, split and filtered', () => {
    const rows = [row(1, 5000, { vlastni: true }), row(2, 3000), row(3, 500), { id: 4, konec_ms: 4000, trvani_ms: 1 }, row(5, 6000, { klic: 'p:Food' })];
    const a = activeBuffs(rows, ['p:Food'], 1000, false);
    expect([a.vlastni.map((r) => r.id), a.ostatni.map((r) => r.id)]).toEqual([[1], [2]]);
    expect(activeBuffs(rows, [], 1000, true).ostatni.map((r) => r.id)).toEqual([2, 4, 5]);
  });

  it('reads stored settings leniently', () => {
    expect(readVoiceSettings({ predstih: 12, hlasitost: 1.5, zapnuto: 'yes', hlasRamec: ' ', pravidla: { a: ['konec', 'start', 'x'], b: [] } })).toEqual({
      zapnuto: false, hlasitost: 0.8, predstih: 10, pravidla: { a: ['start', 'konec'] }, hlasRamec: null, hlasNazvy: null
    });
    expect(readHidden('[5, "s:1", true]')).toEqual(['b:5', 's:1', 'true']);
    expect(readHidden('{')).toEqual([]);
    expect(readLearned('[{"id":7,"nazev":3},{"klic":"x"}]')).toEqual([{ klic: 'b:7', id: 7, nazev: null, ikona: null, vlastni: false }]);
    expect(toggleRule(toggleRule({}, 'a', 'konec'), 'a', 'start')).toEqual({ a: ['start', 'konec'] });
    expect(toggleRule({ a: ['start'] }, 'a', 'start')).toEqual({});
    expect(setGroupRules({ a: ['start'] }, ['a', 'b'], ['konec', 'konci'])).toEqual({ a: ['konci', 'konec'], b: ['konci', 'konec'] });
  });

  it('learns buffs from the game and groups them after the catalogue', () => {
    const learned = mergeLearned([], [row(9, 1, { nazev: null, ikona: null }), row(8, 1, { nazev: 'Zeta' }), row(7, 1, { nazev: 'Alfa', klic: 'p:Known' })])!;
    expect(mergeLearned(learned, [row(8, 1, { nazev: 'Zeta' })])).toBeNull();
    const filled = mergeLearned(learned, [row(9, 1, { nazev: 'Iota', ikona: null })])!;
    expect(filled.find((e) => e.id === 9)!.nazev).toBe('Iota');
    const groups = catalogGroups([{ klic: 'p:Known', nazev: 'Known', ikona: 'i', skupina: 'Jídlo' }], learned, false);
    expect(groups.map((g) => [g.skupina, g.polozky.map((p) => p.klic)])).toEqual([['Jídlo', ['p:Known']], ['Ostatní', ['b:8']]]);
    expect(catalogGroups([], learned, true)[0].polozky.map((p) => p.klic)).toEqual(['p:Known', 'b:8', 'b:9']);
    expect(buffKey({ id: 3, klic: '' })).toBe('b:3');
  });
});

describe('alert tracker', () => {
  it('primes on the first call, then start, warning and end', () => {
    const t = new BuffAlertTracker();
    expect(t.prijmi([], 0, 10)).toEqual([]);
    expect(t.prijmi([row(1, 60_000)], 1000, 10)).toEqual([{ klic: 'b:1', udalost: 'start', nazev: 'B1' }]);
    expect(t.tik(49_999, 10)).toEqual([]);
    expect(t.tik(50_000, 10)).toEqual([{ klic: 'b:1', udalost: 'konci', nazev: 'B1' }]);
    expect(t.tik(50_250, 10)).toEqual([]);
    t.prijmi([], 60_000, 10);
    expect(t.tik(61_499, 10)).toEqual([]);
    expect(t.tik(61_500, 10)).toEqual([{ klic: 'b:1', udalost: 'konec', nazev: 'B1' }]);
  });

  it('a buff applied with 8 s left starts but gives no warning', () => {
    const t = new BuffAlertTracker();
    t.prijmi([], 0, 10);
    expect(t.prijmi([row(1, 9000)], 1000, 10).map((a) => a.udalost)).toEqual(['start']);
    expect(t.tik(2000, 10)).toEqual([]);
  });

  it('a refresh within 1500 ms says nothing; renewal allows a new warning; an estimate turned real starts', () => {
    const t = new BuffAlertTracker();
    t.prijmi([row(1, 30_000)], 0, 10);
    t.prijmi([], 1000, 10);
    expect(t.prijmi([row(1, 40_000)], 2000, 10)).toEqual([]);
    expect(t.tik(2600, 10)).toEqual([]);
    expect(t.tik(30_000, 10).map((a) => a.udalost)).toEqual(['konci']);
    t.prijmi([row(1, 90_000)], 31_000, 10);
    expect(t.tik(80_000, 10).map((a) => a.udalost)).toEqual(['konci']);
    const e = new BuffAlertTracker();
    e.prijmi([row(2, 50_000, { odhad: true })], 0, 10);
    expect(e.tik(45_000, 10)).toEqual([]);
    e.prijmi([], 46_000, 10);
    expect(e.tik(48_000, 10)).toEqual([]);
    expect(e.prijmi([row(2, 70_000)], 49_000, 10).map((a) => a.udalost)).toEqual(['start']);
  });
});

describe('voices and the queue', () => {
  const v = (name: string, lang: string, extra: Partial<Voice> = {}): Voice => ({ name, lang, localService: false, default: false, ...extra });
  const voices = [v('Google čeština', 'cs-CZ'), v('Jakub', 'cs_CZ'), v('Zira', 'en-US'), v('David UK', 'en-GB'), v('Def', 'de-DE', { default: true })];
  const settings = readVoiceSettings({ zapnuto: true, pravidla: { 'b:1': ['start', 'konci', 'konec'], 'b:2': ['start'], 'b:3': ['start'], 'b:4': ['start'], 'b:5': ['konec'] } });

  it('chooses Jakub with an English names voice in Czech, and none in German', () => {
    expect(chooseVoices(voices, settings, true)).toMatchObject({ ramec: { name: 'Jakub' }, nazvy: { name: 'David UK' } });
    expect(chooseVoices(voices, settings, false)).toMatchObject({ ramec: { name: 'David UK' }, nazvy: null });
    expect(chooseVoices([], settings, true)).toEqual({ ramec: null, nazvy: null });
    expect(chooseVoices(voices, { ...settings, hlasRamec: 'Def' }, false).ramec!.name).toBe('Def');
  });

  it('splits the phrase around the buff name', () => {
    const vs = chooseVoices(voices, settings, true);
    expect(speechParts('Už nemáš Haste.', 'Haste', vs, true, 0.5).map((p) => [p.text, p.voice?.name, p.lang])).toEqual([
      ['Už nemáš', 'Jakub', 'cs_CZ'], ['Haste', 'David UK', 'en-US']
    ]);
  });

  it('keeps four alerts, dropping the oldest start first', () => {
    let q = [] as ReturnType<typeof enqueue>;
    for (const [k, e] of [['b:1', 'start'], ['b:2', 'konci'], ['b:3', 'start'], ['b:4', 'konec'], ['b:5', 'konec'], ['b:5', 'konec']] as const) {
      q = enqueue(q, { klic: k, udalost: e, nazev: null });
    }
    expect(q.map((a) => a.klic)).toEqual(['b:2', 'b:3', 'b:4', 'b:5']);
  });

  it('speaks one alert at a time, in the interface language, only for the rules', async () => {
    const said: string[] = [];
    let release: (() => void) | undefined;
    const speech: Speech = { voices: () => voices, cancel: () => {}, speak: (p) => new Promise((r) => { said.push(p.text); release = r; }) };
    const alerts = new BuffVoiceAlerts(speech, () => settings, () => false, () => undefined, () => 'buff');
    alerts.offer([{ klic: 'b:1', udalost: 'start', nazev: 'Haste' }, { klic: 'b:2', udalost: 'konec', nazev: 'X' }, { klic: 'b:5', udalost: 'konec', nazev: 'Food' }]);
    expect(said).toEqual(['Haste active.']);
    release!();
    await new Promise((r) => setTimeout(r, 0));
    expect(said).toEqual(['Haste active.', 'Food has ended.']);
    expect(alerts.spoken).toEqual(['Haste active.', 'Food has ended.']);
  });
});

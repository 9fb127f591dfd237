import { describe, expect, it } from 'vitest';
import { addRecord, filterHistory, historyPvpRows, newestFirst } from './historie';
import type { Zaznam } from './zaznamy';

const zaznam = (cas_ms: number, druh?: string): Zaznam => ({
  cas_ms,
  boss: 'B',
  sablona: 1,
  trvani_s: 10,
  zabit: false,
  celkem: 0,
  max_hp: 0,
  hraci: [],
  druh
});

describe('history list', () => {
  it('filters PvP and PvE, a missing class counting as PvE', () => {
    const list = [zaznam(1, 'pvp'), zaznam(2, 'boss'), zaznam(3)];
    expect(filterHistory(list, 'vse').map((z) => z.cas_ms)).toEqual([1, 2, 3]);
    expect(filterHistory(list, 'pvp').map((z) => z.cas_ms)).toEqual([1]);
    expect(filterHistory(list, 'pve').map((z) => z.cas_ms)).toEqual([2, 3]);
  });

  it('keeps the newest 400 when a record arrives on a full list', () => {
    let list = newestFirst(Array.from({ length: 450 }, (_, i) => zaznam(i)));
    expect(list.length).toBe(400);
    expect(list[0].cas_ms).toBe(449);
    list = addRecord(list, zaznam(1000));
    expect(list.length).toBe(400);
    expect(list[0].cas_ms).toBe(1000);
    expect(list[399].cas_ms).toBe(51);
  });
});

describe('historyPvpRows', () => {
  it('builds side rows with shares, hits, kills and deaths from the record', () => {
    const z: Zaznam = {
      ...zaznam(5, 'pvp'),
      boss: 'PvP',
      trvani_s: 30,
      celkem: 1000,
      hraci: [
        {
          nazev: 'Ja',
          ja: true,
          poskozeni: 750,
          dps: 50,
          aktivni_s: 15,
          skilly: [
            { id: 1, nazev: 'a', ikona: null, poskozeni: 500, zasahu: 4, krit_pct: 0, podil: 0.6 },
            { id: 2, nazev: 'b', ikona: null, poskozeni: 250, zasahu: 3, krit_pct: 0, podil: 0.4 }
          ],
          stity: 9
        },
        { nazev: 'Kamos', ja: false, poskozeni: 250, dps: 10 }
      ],
      pvp: {
        prijato: 400,
        nepratele: [],
        zabiti: [
          { cas_ms: 1, obet: 'Nepritel', obet_nase: false, zabijak: 'Ja', zabijak_nas: true },
          { cas_ms: 2, obet: 'Ja', obet_nase: true, zabijak: 'Nepritel', zabijak_nas: false },
          { cas_ms: 3, obet: 'Ja', obet_nase: false, zabijak: 'Kamos', zabijak_nas: false }
        ]
      }
    };
    const [ja, kamos] = historyPvpRows(z);
    expect(ja).toMatchObject({ podil: 0.75, aktivni_s: 15, zasahu: 7, krit_pct: 0, zabiti: 1, smrti: 1, stity: 9, dt: 0 });
    expect(ja.skilly_detail.length).toBe(2);
    expect(kamos).toMatchObject({ podil: 0.25, aktivni_s: 30, zasahu: 0, zabiti: 0, smrti: 0, trida: null, server_id: null });
    expect(historyPvpRows({ ...z, celkem: 0 })[0].podil).toBe(0);
  });
});

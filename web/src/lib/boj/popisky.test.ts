import { describe, expect, it } from 'vitest';
import { armoryWebPath } from './odkazy';
import { attackerLabel, fightLabel, isRealBoss, missingIdentityKey, playerLabel, skillLabel, zoneLabel } from './popisky';
import { factionOfServer, SERVERY_EU, serverName } from './servery';

const t = (k: string, p?: Record<string, string | number>) => (p ? `${k}${JSON.stringify(p)}` : k);

describe('labels', () => {
  it.each([
    ['Tiamat', 'figurina', 'boj.figurina', false],
    ['#123', 'neznamy', 'boj.rozpoznavam', false],
    ['#2400000', 'silny', 'boj.neznamyBoss{"id":"#2400000"}', true],
    ['PvP', 'pvp', 'boj.pvpSouboj', false],
    ['Tiamat', 'boss', 'Tiamat', true],
    ['Lumiel', 'elita', 'Lumiel', true]
  ])('fightLabel(%s, %s)', (name, druh, label, real) => {
    expect(fightLabel(name, druh, t)).toBe(label);
    expect(isRealBoss(druh)).toBe(real);
  });

  it('shows the own placeholder row as "you" and every other row by its name', () => {
    expect(playerLabel('Ty', true, t)).toBe('boj.ty');
    expect(playerLabel('Ty', false, t)).toBe('Ty');
    expect(playerLabel('Hrdina', true, t)).toBe('Hrdina');
  });

  it('names attackers and skills, with fallbacks', () => {
    expect(attackerLabel({ nazev: 'Orc', sablona: 5 }, t)).toBe('Orc');
    expect(attackerLabel({ nazev: null, sablona: 5 }, t)).toBe('boj.npcId{"id":5}');
    expect(attackerLabel({ nazev: null, sablona: null }, t)).toBe('boj.neznamyUtocnik');
    expect(skillLabel({ nazev: null, id: 77 }, t)).toBe('boj.skillCislo{"id":77}');
    expect(skillLabel({ nazev: 'Úder', id: 77 }, t)).toBe('Úder');
  });

  it.each([
    [1, 'boj.bezIdentity1'],
    [2, 'boj.bezIdentity2'],
    [4, 'boj.bezIdentity2'],
    [5, 'boj.bezIdentity5'],
    [12, 'boj.bezIdentity5']
  ])('missingIdentityKey(%s)', (n, key) => {
    expect(missingIdentityKey(n)).toBe(key);
  });

  it('names zone 20 itself and the others by number', () => {
    expect(zoneLabel(20, t)).toBe('Abyss (Reshanta)');
    expect(zoneLabel(77, t)).toBe('boj.zona{"id":77}');
    expect(zoneLabel(null, t)).toBeNull();
  });
});

describe('servers', () => {
  it('knows the 46 European servers by name', () => {
    expect(SERVERY_EU.size).toBe(46);
    expect(serverName(1301, 'global-eu')).toBe('Siel');
    expect(serverName(1323, 'global-eu')).toBe('Nathara');
    expect(serverName(2301, 'global-eu')).toBe('Israphel');
    expect(serverName(2323, 'global-eu')).toBe('Tassin');
    expect(serverName(1324, 'global-eu')).toBe('#1324');
    expect(serverName(1301, 'kr')).toBe('#1301');
    expect(serverName(null, 'global-eu')).toBeNull();
  });

  it.each([
    [1301, 'elyos'],
    [2017, 'asmodian'],
    [3001, null],
    [999, null],
    [null, null]
  ])('factionOfServer(%s)', (id, f) => {
    expect(factionOfServer(id)).toBe(f);
  });
});

describe('web character links', () => {
  it('links the found character, else the search, and only in Europe', () => {
    const found = { characterId: 'abc=', serverId: 1305 };
    expect(armoryWebPath('global-eu', 'de', 'Hrdina', 1305, found)).toBe('/de/armory/postava/?server=1305&id=abc%3D');
    expect(armoryWebPath('global-eu', 'de', 'Hrdina', null, found)).toBe('/de/armory/postava/?server=1305&id=abc%3D');
    expect(armoryWebPath('global-eu', 'pl', ' Žluť ', 1306, found)).toBe('/en/armory/?jmeno=%C5%BDlu%C5%A5&server=1306');
    expect(armoryWebPath('global-eu', 'cs', 'Hrdina', 9999, null)).toBeNull();
    expect(armoryWebPath('global-nae', 'cs', 'Hrdina', 1305, found)).toBeNull();
  });
});

import { describe, expect, it } from 'vitest';
import { REGIONY } from '../regiony/regiony';
import { cleanName, readHttps, readNumber } from './hodnoty';
import { parseCharacter, parseSearch } from './parsery';
import { classInfo, classRole } from './tridy';
import { characterUrl, searchUrl, serverListUrl } from './vydavatel';

describe('value readers', () => {
  it.each([
    [1234567, 1234567],
    ['1,234,567', 1234567],
    ['1.234.567', 1234567],
    ['1 234 567', 1234567],
    ['987', 987],
    ['12,34', null],
    ['1,234.567', null],
    ['1234,567', null],
    ['-5', null],
    [Number.NaN, null],
    [null, null],
    ['', null]
  ])('readNumber(%j) is %j', (v, n) => {
    expect(readNumber(v)).toBe(n);
  });

  it('takes only https addresses', () => {
    expect(readHttps('https://x/a.png')).toBe('https://x/a.png');
    expect(readHttps('http://x/a.png')).toBeNull();
    expect(readHttps('javascript:alert(1)')).toBeNull();
  });

  it('cleans search names of tags and the five entities', () => {
    expect(cleanName(' <em>Hr</em>dina ')).toBe('Hrdina');
    expect(cleanName('A&amp;B &quot;x&quot; &#39;y&#39;')).toBe('A&B "x" \'y\'');
    expect(cleanName('&lt;script&gt;')).toBe('<script>');
  });
});

describe('classes', () => {
  it.each([
    ['Spirit Master', 'spiritmaster', '/ikony-trid/UT_Class_Elementalist_Large.webp'],
    [' Fighter ', 'brawler', '/ikony-trid/UT_Class_Fighter_Large.webp'],
    ['CLERIC', 'cleric', '/ikony-trid/UT_Class_Cleric_Large.webp']
  ])('%s', (name, klic, ikona) => {
    expect(classInfo(name)).toEqual({ klic, nazev: name.trim(), ikona });
  });
  it('knows no other class', () => {
    expect([classInfo('Bard'), classInfo(''), classInfo(null)]).toEqual([null, null, null]);
    expect([classRole('templar'), classRole('bard')]).toEqual(['tank', null]);
  });
});

const hosts = { hledani: 'https://s.test', api: 'https://a.test/', apiTw: 'https://tw.test' };
const [eu] = REGIONY;
const kr = REGIONY.find((r) => r.id === 'kr')!;
const tw = REGIONY.find((r) => r.id === 'tw')!;

describe('publisher addresses', () => {
  it('builds search, character and server addresses per service', () => {
    expect(searchUrl(hosts, eu, 'Ž a', 1301)).toBe(
      'https://s.test/aion2global/search/v2/character?keyword=%C5%BD%20a&page=1&size=30&serverId=1301&region=eu&localeInfo=en-US'
    );
    expect(searchUrl(hosts, kr, 'x', null)).toBe('https://s.test/aion2/search/v2/character?keyword=x&page=1&size=30');
    expect(characterUrl(hosts, eu, 'info', 'a/b=', 1301)).toBe(
      'https://a.test/api/character/info?lang=en&characterId=a%2Fb%3D&serverId=1301&region=eu'
    );
    expect(characterUrl(hosts, tw, 'equipment', 'c', 7)).toBe(
      'https://tw.test/aion2/api/character/equipment?lang=zh&characterId=c&serverId=7'
    );
    expect(serverListUrl(hosts, eu)).toBe('https://a.test/en-us/api/gameinfo/servers?lang=en-US&region=eu');
    expect(serverListUrl(hosts, kr)).toBeNull();
    expect(serverListUrl(hosts, tw)).toBe('https://tw.test/aion2/api/gameinfo/servers?lang=zh');
  });
});

describe('parsers', () => {
  it('reads search hits and skips the incomplete and undecodable ones', () => {
    const hits = parseSearch({
      list: [
        { characterId: 'abc%3D', name: '<b>Hr</b>dina', serverId: 1301, serverName: 'Siel', level: '45', race: 1 },
        { characterId: '%E0%A4%A', name: 'Broken', serverId: 1 },
        { characterId: 'x', name: 'NoServer' },
        { characterId: 5, name: 'NumId', serverId: 1 }
      ]
    });
    expect(hits).toEqual([{ characterId: 'abc=', jmeno: 'Hrdina', serverId: 1301, serverNazev: 'Siel', level: 45, rasa: 1 }]);
    expect(parseSearch(null)).toEqual([]);
  });

  it('reads a character from its info and equipment answers', () => {
    const c = parseCharacter(
      {
        profile: {
          characterName: 'Hrdina',
          serverId: '1301',
          serverName: 'Siel',
          className: 'Gladiator',
          characterLevel: 45,
          combatPower: '1,234,567',
          raceName: 'Elyos',
          profileImage: 'http://insecure/p.png'
        },
        stat: { statList: [{ type: 'ItemLevel', value: 3120 }, { type: 'STR', name: 'Síla', value: 99 }, { type: 'X', value: 'n' }] },
        title: { ownedCount: 12 },
        daevanion: { boardList: [{ name: 'Nezekan', openPercent: 40 }, { name: '' }, { name: 'Ariel' }] }
      },
      {
        equipment: {
          equipmentList: [
            { slotPosName: 'MainHand', name: 'Meč', grade: 'Epic', enchantLevel: 10, icon: 'https://i/m.png', id: 100, slotPos: 1 },
            { slotPosName: 'Arcana3', name: 'Arkána', grade: 'Rare', id: 200, slotPos: 43 },
            { name: 'no slot' }
          ]
        },
        petwing: { pet: { name: 'Pes', level: 3 }, wing: { name: '', grade: 'Rare' } }
      }
    );
    expect(c).toMatchObject({ jmeno: 'Hrdina', serverId: 1301, cp: 1234567, obrazek: null, itemLevel: 3120, titulu: 12 });
    expect(c.staty).toEqual([{ typ: 'STR', nazev: 'Síla', hodnota: 99 }]);
    expect(c.vybava).toEqual([
      { slot: 'MainHand', nazev: 'Meč', stupen: 'Epic', enchant: 10, prekroceni: 0, ikona: 'https://i/m.png', id: 100, slotPos: 1 }
    ]);
    expect(c.arkana.map((a) => a.id)).toEqual([200]);
    expect(c.pet).toEqual({ nazev: 'Pes', level: 3, ikona: null });
    expect(c.kridla).toBeNull();
    expect(c.daevanion).toEqual([
      { nazev: 'Nezekan', procent: 40 },
      { nazev: 'Ariel', procent: 0 }
    ]);
  });

  it('refuses an info answer without a name or a server', () => {
    expect(() => parseCharacter({ profile: { characterName: 'X' } }, {})).toThrow('armory.nenalezena');
    expect(() => parseCharacter({}, {})).toThrow('armory.nenalezena');
  });
});

import { afterEach, describe, expect, test } from 'vitest';
import { CommandError } from '../most';
import { errorMessage, hasErrorCode, parseCommandError } from './chybyPrikazu';
import { setLanguage } from './preloz';

afterEach(() => setLanguage('en'));

describe('parseCommandError', () => {
  test.each([
    ['Error: kod:interni|disk full', { kod: 'interni', detail: 'disk full' }],
    ['Error:    kod:cteni_spravce', { kod: 'cteni_spravce', detail: '' }],
    ['kod:npcap_chybi|a|b\nline two', { kod: 'npcap_chybi', detail: 'a|b\nline two' }],
    ['kod:Velka|x', { kod: null, detail: 'kod:Velka|x' }],
    ['kod:mezera v kodu', { kod: null, detail: 'kod:mezera v kodu' }],
    ['plain text', { kod: null, detail: 'plain text' }],
    ['', { kod: null, detail: '' }]
  ])('%j', (text, vysledek) => {
    expect(parseCommandError(text)).toEqual(vysledek);
  });

  test('error objects, the bridge error and null', () => {
    expect(parseCommandError(new Error('kod:stazeni|404'))).toEqual({ kod: 'stazeni', detail: '404' });
    expect(parseCommandError(new CommandError('boj_spust', 'kod:cteni_zastavuje'))).toEqual({ kod: 'cteni_zastavuje', detail: '' });
    expect(parseCommandError(null)).toEqual({ kod: null, detail: '' });
    expect(hasErrorCode('kod:cteni_zastavuje', 'cteni_zastavuje')).toBe(true);
    expect(hasErrorCode('cteni_zastavuje', 'cteni_zastavuje')).toBe(false);
  });
});

describe('errorMessage', () => {
  // Every code the backend sends, in every language, with its detail where the message has one.
  const kody = {
    cteni_zastavuje: ['Čtení se ještě zastavuje, zkus to za vteřinu.', 'Reading is still stopping, try again in a second.', 'Das Auslesen wird noch beendet, versuch es in einer Sekunde erneut.'],
    npcap_chybi: ['Čtení hry nejde spustit (D).', "Game reading can't be started (D).", 'Das Auslesen des Spiels lässt sich nicht starten (D).'],
    jen_windows: ['Čtení hry funguje jen ve Windows.', 'Game reading only works on Windows.', 'Das Auslesen des Spiels funktioniert nur unter Windows.'],
    adaptery_seznam: ['Nejde načíst seznam síťových rozhraní: D', "Can't load the list of network interfaces: D", 'Die Liste der Netzwerkschnittstellen lässt sich nicht laden: D'],
    adapter_nepustil: ['Žádné síťové rozhraní nejde číst (D).', 'No network interface can be read (D).', 'Keine Netzwerkschnittstelle lässt sich auslesen (D).'],
    stazeni: ['Stažení selhalo: D', 'Download failed: D', 'Download fehlgeschlagen: D'],
    interni: ['Nečekaná chyba: D', 'Unexpected error: D', 'Unerwarteter Fehler: D']
  } as const;
  for (const [kod, texty] of Object.entries(kody))
    test.each([
      ['cs', texty[0]],
      ['en', texty[1]],
      ['de', texty[2]]
    ] as const)(`${kod} in %s`, (jazyk, text) => {
      setLanguage(jazyk);
      expect(errorMessage(`Error: kod:${kod}|D`)).toBe(text);
    });

  test.each([
    ['kod:cteni_spravce', 'cs', 'Čtení hry potřebuje práva správce. Spusť aplikaci znovu a v okně Windows potvrď „Ano“.'],
    ['kod:client_txt_nenalezen', 'en', 'We could not find Client.txt. Pick the file manually in PoE2 settings (game folder › logs › Client.txt).'],
    ['kod:neznamy', 'cs', 'neznamy'],
    ['kod:neznamy|podrobnosti', 'cs', 'podrobnosti'],
    ['Something broke', 'de', 'Something broke'],
    ['', 'cs', null],
    [null, 'cs', null],
    [undefined, 'cs', null]
  ] as const)('%j in %s', (chyba, jazyk, zprava) => {
    setLanguage(jazyk);
    expect(errorMessage(chyba)).toBe(zprava);
  });
});

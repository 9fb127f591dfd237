// A program command's error text ("kod:<code>|<detail>") turned into a message in the interface language.
import { prelozKlic, type Klic } from './preloz';

export interface ChybaPrikazu {
  kod: string | null;
  detail: string;
}

// The backend's error codes and their messages; a new code needs a line here and its texts.
export const ZPRAVY_CHYB: Readonly<Record<string, Klic>> = {
  cteni_zastavuje: 'chyby.zastavuje',
  npcap_chybi: 'chyby.npcapChybi',
  jen_windows: 'chyby.jenWindows',
  adaptery_seznam: 'chyby.adapterySeznam',
  adapter_nepustil: 'chyby.adapter',
  cteni_spravce: 'chyby.spravce',
  stazeni: 'chyby.stazeni',
  interni: 'chyby.interni',
  client_txt_nenalezen: 'chyby.poe2ClientNenalezen'
};

function textChyby(chyba: unknown): string {
  if (chyba === null || chyba === undefined) return '';
  if (typeof chyba === 'string') return chyba;
  if (chyba instanceof Error) return chyba.message;
  if (typeof chyba === 'object' && 'text' in chyba && typeof chyba.text === 'string') return chyba.text;
  return String(chyba);
}

export function parseCommandError(chyba: unknown): ChybaPrikazu {
  const text = textChyby(chyba).replace(/^Error:\s*/, '');
  const m = /^kod:([a-z0-9_]+)(?:\|([\s\S]*))?$/.exec(text);
  if (m) return { kod: m[1], detail: m[2] ?? '' };
  return { kod: null, detail: text };
}

export function hasErrorCode(chyba: unknown, kod: string): boolean {
  return parseCommandError(chyba).kod === kod;
}

export function errorMessage(chyba: unknown): string | null {
  if (chyba === null || chyba === undefined) return null;
  const { kod, detail } = parseCommandError(chyba);
  if (kod === null) return detail || null;
  const klic = Object.hasOwn(ZPRAVY_CHYB, kod) ? ZPRAVY_CHYB[kod] : undefined;
  if (klic) return prelozKlic(klic, { detail });
  return detail || kod;
}

// The pages' system-notification sender.
import * as notifikace from '../shell/notifikace';
import { OmezeniNotifikaci } from './omezeni';

export interface Notifikace {
  klic: string;
  nadpis: string;
  text: string;
}

const omezeni = new OmezeniNotifikaci();

// True when the notification went out; false when it was a repeat or the system does not allow it.
export async function posliNotifikaci(n: Notifikace, ted = Date.now()): Promise<boolean> {
  if (!omezeni.smi(n.klic, ted)) return false;
  let smi = await notifikace.povoleno().catch(() => false);
  if (!smi) smi = await notifikace.pozadejOPovoleni().catch(() => false);
  if (!smi) return false;
  await notifikace.oznam(n.nadpis, n.text);
  omezeni.zaznamenej(n.klic, ted);
  return true;
}

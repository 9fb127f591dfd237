// Every text of the pages in this language. A tool adds its file and one line here.
import chyby from './chyby';
import nastaveni from './nastaveni';
import ramec from './ramec';
import sdilene from './sdilene';
import checklist from './checklist';
import svet from './svet';
import timery from './timery';
import overlaye from './overlaye';
import poe2 from './poe2';
import buffy from './buffy';
import ucet from './ucet';
import rozbor from './rozbor';

export const soubory = {
  ramec,
  nastaveni,
  chyby,
  sdilene,
  timery,
  checklist,
  svet,
  overlaye,
  poe2,
  buffy,
  ucet,
  rozbor
};

export const de: Record<string, string> = Object.assign({}, ...Object.values(soubory));

// Every text of the pages in this language. A tool adds its file and one line here.
import chyby from './chyby';
import nastaveni from './nastaveni';
import ramec from './ramec';
import sdilene from './sdilene';

export const soubory = {
  ramec,
  nastaveni,
  chyby,
  sdilene
};

export const en: Record<string, string> = Object.assign({}, ...Object.values(soubory));

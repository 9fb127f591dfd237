// Small shared pieces of the Path of Exile 2 screens.
import { prelozKlic } from '../texty/preloz';
import { errorMessage } from '../texty/chybyPrikazu';

export const t = (k: string, p?: Record<string, string | number>) => prelozKlic(k, p);

export function textChyby(chyba: string | null): string {
  return chyba ? (errorMessage(chyba) ?? chyba) : '';
}

export const ZKOPIROVANO_MS = 1_500;

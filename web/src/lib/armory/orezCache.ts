// cache.json keeps two answers per looked-up character ("postava-…-info" and "-vybava"); without a bound
// the file grows with every character ever opened and is rewritten whole at each fetch. The stems are
// listed newest first under one key, and the answers of the ones past the bound are removed.

export const KLIC_KMENU = 'postavy-kmeny';
export const MAX_POSTAV = 100;

export function kmenPostavy(klic: string): string | null {
  const m = /^(postava-.+)-(info|vybava)$/.exec(klic);
  return m ? m[1] : null;
}

export function zaradKmen(kmeny: unknown, kmen: string, max = MAX_POSTAV): { kmeny: string[]; odebrane: string[] } {
  const dosud = Array.isArray(kmeny) ? kmeny.filter((k): k is string => typeof k === 'string' && k !== kmen) : [];
  const vse = [kmen, ...dosud];
  return { kmeny: vse.slice(0, max), odebrane: vse.slice(max) };
}

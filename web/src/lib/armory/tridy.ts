// The game's classes: the names the publisher and the program use for each.

export type Role = 'boj' | 'tank' | 'dalka' | 'magie' | 'lecitel' | 'podpora';

export interface ClassInfo {
  klic: string;
  nazev: string;
  ikona: string;
}

const TRIDY: readonly { klic: string; role: Role; nazvy: string[] }[] = [
  { klic: 'gladiator', role: 'boj', nazvy: ['gladiator'] },
  { klic: 'templar', role: 'tank', nazvy: ['templar'] },
  { klic: 'assassin', role: 'boj', nazvy: ['assassin'] },
  { klic: 'ranger', role: 'dalka', nazvy: ['ranger'] },
  { klic: 'sorcerer', role: 'magie', nazvy: ['sorcerer'] },
  { klic: 'spiritmaster', role: 'magie', nazvy: ['spiritmaster', 'spirit master', 'elementalist'] },
  { klic: 'cleric', role: 'lecitel', nazvy: ['cleric'] },
  { klic: 'chanter', role: 'podpora', nazvy: ['chanter'] },
  { klic: 'brawler', role: 'boj', nazvy: ['brawler', 'fighter'] }
];

function ikonaTridy(klic: string): string {
  const jmeno =
    klic === 'spiritmaster' ? 'Elementalist' : klic === 'brawler' ? 'Fighter' : klic[0].toUpperCase() + klic.slice(1);
  return `/ikony-trid/UT_Class_${jmeno}_Large.webp`;
}

export function classInfo(name: string | null | undefined): ClassInfo | null {
  const n = (name ?? '').trim();
  if (!n) return null;
  const lower = n.toLowerCase();
  const t = TRIDY.find((r) => r.klic === lower || r.nazvy.includes(lower));
  return t ? { klic: t.klic, nazev: n, ikona: ikonaTridy(t.klic) } : null;
}

export function classRole(klic: string): Role | null {
  return TRIDY.find((r) => r.klic === klic)?.role ?? null;
}

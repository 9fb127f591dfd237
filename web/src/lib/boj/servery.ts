// Server names are known for the European region only; elsewhere the id is
// shown as it is.

const ELYOS = [
  'Siel', 'Nezekan', 'Vaizel', 'Kaisinel', 'Yustiel', 'Ariel', 'Fregion', 'Meslamtaeda', 'Hithanya', 'Nania',
  'Tahavatha', 'Luteros', 'Phernos', 'Daminu', 'Kasaka', 'Bakarma', 'Tsenka', 'Kochi', 'Ishtar', 'Tiamat', 'Gauss',
  'Lamuatan', 'Nathara'
];
const ASMODIANI = [
  'Israphel', 'Zikel', 'Triniel', 'Lumiel', 'Marchutan', 'Azphel', 'Ereshkigal', 'Beritra', 'Nemon', 'Hadala',
  'Ludra', 'Ulgorn', 'Munin', 'Odar', 'Zemurru', 'Kromede', 'Quai', 'Baba', 'Fafnir', 'Indnath', 'Agnita', 'Atiel',
  'Tassin'
];

export const SERVERY_EU: ReadonlyMap<number, string> = new Map([
  ...ELYOS.map((n, i) => [1301 + i, n] as const),
  ...ASMODIANI.map((n, i) => [2301 + i, n] as const)
]);

export function serverName(id: number | null | undefined, region: string | null | undefined): string | null {
  if (id === null || id === undefined) return null;
  if (region === 'global-eu') {
    const n = SERVERY_EU.get(id);
    if (n) return n;
  }
  return `#${id}`;
}

export function factionOfServer(id: number | null | undefined): 'elyos' | 'asmodian' | null {
  if (id === null || id === undefined) return null;
  const f = Math.floor(id / 1000);
  return f === 1 ? 'elyos' : f === 2 ? 'asmodian' : null;
}

// Accelerators in the shell's syntax ("Alt+G"): validity, the normalised form, collisions and key capture.
export const AKCE = [
  'otevrit',
  'rezimUprav',
  'overlayTimer',
  'overlayChecklist',
  'overlayMapa',
  'overlayBoj',
  'overlayPety',
  'overlayBuffy',
  'overlayPoe2Krok',
  'overlayPoe2Obchod',
  'overlayPoe2Kurzy'
] as const;
export type Akce = (typeof AKCE)[number];

export const POE2_AKCE: readonly Akce[] = ['overlayPoe2Krok', 'overlayPoe2Obchod', 'overlayPoe2Kurzy'];

export const VYCHOZI_ZKRATKY: Readonly<Record<Akce, string>> = Object.freeze({
  otevrit: 'Alt+G',
  rezimUprav: 'Alt+E',
  overlayTimer: 'Alt+1',
  overlayChecklist: 'Alt+2',
  overlayMapa: 'Alt+M',
  overlayBoj: 'Alt+3',
  overlayPety: 'Alt+4',
  overlayBuffy: 'Alt+5',
  overlayPoe2Krok: 'Alt+6',
  overlayPoe2Obchod: 'Alt+7',
  overlayPoe2Kurzy: 'Alt+8'
});

// The actions of this build: without the Path of Exile 2 tools their three are left out everywhere.
export function akceSestaveni(poe2: boolean): readonly Akce[] {
  return poe2 ? AKCE : AKCE.filter((a) => !POE2_AKCE.includes(a));
}

const MODIFIKATORY = new Set(['ctrl', 'control', 'alt', 'shift', 'super', 'cmd', 'commandorcontrol']);

function casti(akcelerator: string): string[] {
  return akcelerator.split('+').map((c) => c.trim().toLowerCase());
}

// Shift alone does not count: a shifted letter is plain typing.
export function platnyAkcelerator(akcelerator: string): boolean {
  const c = casti(akcelerator);
  if (c.some((x) => x === '')) return false;
  if (c.filter((x) => !MODIFIKATORY.has(x)).length !== 1) return false;
  return c.some((x) => MODIFIKATORY.has(x) && x !== 'shift');
}

export function normalizujAkcelerator(akcelerator: string): string {
  return casti(akcelerator).sort().join('+');
}

// The actions whose accelerator equals another action's.
export function kolize(zkratky: Partial<Record<string, string>>, akce: readonly string[]): Set<string> {
  const podle = new Map<string, string[]>();
  for (const a of akce) {
    const z = zkratky[a];
    if (typeof z !== 'string' || z === '') continue;
    const n = normalizujAkcelerator(z);
    podle.set(n, [...(podle.get(n) ?? []), a]);
  }
  return new Set([...podle.values()].filter((s) => s.length > 1).flat());
}

export interface Stisk {
  code: string;
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

const KLAVESY_MODIFIKATORU = new Set(['Control', 'Alt', 'Shift', 'Meta', 'AltGraph', 'OS']);

// A modifier pressed alone gives nothing; otherwise the pressed modifiers in a fixed order and the key.
export function zachytAkcelerator(s: Stisk): string | null {
  if (KLAVESY_MODIFIKATORU.has(s.key) || /^(Control|Alt|Shift|Meta|OS)(Left|Right)$/.test(s.code)) return null;
  const klavesa = s.code.startsWith('Key') ? s.code.slice(3) : s.code.startsWith('Digit') ? s.code.slice(5) : s.code;
  const c: string[] = [];
  if (s.ctrlKey) c.push('Ctrl');
  if (s.altKey) c.push('Alt');
  if (s.shiftKey) c.push('Shift');
  if (s.metaKey) c.push('Super');
  c.push(klavesa);
  return c.join('+');
}

// Themes of the overlay look, its fonts and the CSS variables the panels are drawn with.
import { normalizujVzhled, VYCHOZI_VZHLED, type OverlayLook } from './vzhled';

export const THEME_IDS = ['zv', 'minimal', 'kompakt', 'kontrast', 'svetle', 'aion', 'neon', 'tridy'] as const;
export type ThemeId = (typeof THEME_IDS)[number];

const { tema: _omit, ...ALL_DEFAULTS } = VYCHOZI_VZHLED;
const THEMES: Record<ThemeId, Partial<OverlayLook>> = {
  zv: ALL_DEFAULTS,
  minimal: { vzor: 'zadny', ramStyl: 'zadny', ramTloustka: 0, zaobleni: 8, stinTextu: 'silny', pruhStyl: 'linka', pruhVyska: 16, pruhSila: 0.2, pruhZaobleni: 0 },
  kompakt: { velikost: 12, velikostCisel: 11, tloustka: 500, zaobleni: 8, pruhVyska: 16, pruhZaobleni: 3, pruhTloustkaPetu: 2 },
  kontrast: { pozadi: '#000000', text: 'svetly', ramStyl: 'plny', ramBarva: '#ffffff', ramTloustka: 2, tloustka: 600, stinTextu: 'silny', pruhStyl: 'plny', pruhSila: 0.35 },
  svetle: { pozadi: '#e9edf3', text: 'tmavy', ramStyl: 'plny', ramBarva: '#9aa4b5', ramTloustka: 1, stinTextu: 'auto', pruhStyl: 'plny', pruhSila: 0.22, barvaAkcent: null, barvaCisla: null, barvaText: null },
  aion: { pozadi: '#101828', vzor: 'gradient', pismo: 'cinzel', tloustka: 600, ramStyl: 'zare', ramBarva: '#c9a45c', ramTloustka: 1, zaobleni: 6, barvaAkcent: '#e3c27a', pruhStyl: 'prechod', pruhSila: 0.2 },
  neon: { pozadi: '#0a0612', vzor: 'mrizka', pismo: 'chakra', tloustka: 600, ramStyl: 'zare', ramBarva: '#00e5ff', ramTloustka: 2, zaobleni: 10, barvaAkcent: '#00e5ff', barvaCisla: '#ff4fd8', pruhStyl: 'prechod', pruhSila: 0.3 },
  tridy: { pruhStyl: 'prechod', pruhBarva: 'trida', pruhSila: 0.3, pruhVyska: 22 }
};

export function applyTheme(look: OverlayLook, theme: ThemeId): OverlayLook {
  return normalizujVzhled({ ...look, ...THEMES[theme], tema: theme });
}

export const CLASS_COLOURS: Record<string, string> = {
  gladiator: '#e5533d', templar: '#4a90e2', assassin: '#9b59b6', ranger: '#3ecf8e', sorcerer: '#b98bff',
  spiritmaster: '#2ec4b6', cleric: '#f2d36b', chanter: '#ff9b3d', brawler: '#ff5d73'
};

const TEXT_FONTS: Record<OverlayLook['pismo'], [string, number[]]> = {
  inter: ['"Inter", system-ui, "Segoe UI", sans-serif', [400, 500, 600]],
  chakra: ['"Chakra Petch", "Inter", system-ui, sans-serif', [500, 600, 700]],
  tenor: ['"Tenor Sans", "Inter", system-ui, sans-serif', [400]],
  marcellus: ['"Marcellus SC", "Inter", Georgia, serif', [400]],
  cinzel: ['"Cinzel", "Marcellus SC", Georgia, serif', [600, 700]],
  segoe: ['"Segoe UI", system-ui, sans-serif', [400, 600, 700]],
  system: ['system-ui, -apple-system, sans-serif', [400, 500, 600, 700]]
};
const NUMBER_FONTS = { jetbrains: '"JetBrains Mono", "Cascadia Mono", Consolas, monospace', consolas: 'Consolas, "Cascadia Mono", monospace' };

export function fontStack(pismo: string): string {
  return (TEXT_FONTS as Record<string, [string, number[]]>)[pismo]?.[0] ?? TEXT_FONTS.inter[0];
}

export function fontWeights(pismo: string): number[] {
  return (TEXT_FONTS as Record<string, [string, number[]]>)[pismo]?.[1] ?? [400];
}

// The font's weight nearest to the wish, the lower one on a tie.
export function nearestWeight(pismo: string, tloustka: number): number {
  const weights = (TEXT_FONTS as Record<string, [string, number[]]>)[pismo]?.[1];
  if (!weights) return 400;
  return weights.reduce((best, w) => (Math.abs(w - tloustka) < Math.abs(best - tloustka) ? w : best));
}

function channel(c: number): number {
  const s = c / 255;
  return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
}

function rgb(hex: string): [number, number, number] {
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)) as [number, number, number];
}

export function luminance(hex: string): number {
  const [r, g, b] = rgb(hex);
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

export function usesDarkText(look: OverlayLook, a: number): boolean {
  return look.text === 'tmavy' || (look.text === 'auto' && luminance(look.pozadi) > 0.45 && a >= 0.6);
}

const round3 = (x: number) => Math.round(x * 1000) / 1000;

export function lookVariables(look: OverlayLook, opacity: number): string {
  const a = Math.min(1, Math.max(0, Number.isFinite(opacity) ? opacity : 0));
  const dark = usesDarkText(look, a);
  const f = Math.min(1, a / 0.35);
  const alpha = (x: number) => round3(x * Math.max(a, 0.35 * f));
  const ink = dark ? '0, 0, 0' : '255, 255, 255';
  const faded = (colour: string) => (f === 1 ? colour : `color-mix(in srgb, ${colour} ${Math.round(f * 100)}%, transparent)`);

  const patterns: Record<OverlayLook['vzor'], string> = {
    zadny: 'none',
    mrizka: `linear-gradient(rgba(${ink}, ${alpha(0.08)}) 1px, transparent 1px) 0 0 / 14px 14px, linear-gradient(90deg, rgba(${ink}, ${alpha(0.08)}) 1px, transparent 1px) 0 0 / 14px 14px`,
    tecky: `radial-gradient(rgba(${ink}, ${alpha(0.16)}) 1px, transparent 1.6px) 0 0 / 10px 10px`,
    srafy: `repeating-linear-gradient(45deg, rgba(${ink}, ${alpha(0.08)}) 0 1px, transparent 1px 8px)`,
    gradient: `linear-gradient(160deg, rgba(255, 255, 255, ${alpha(0.14)}), rgba(0, 0, 0, ${alpha(0.3)}))`
  };
  const frameColour = look.ramBarva ?? 'color-mix(in srgb, var(--akcent) 30%, transparent)';
  const width = look.ramStyl === 'zadny' ? 0 : look.ramTloustka;
  const glow = look.ramStyl === 'zare' && f > 0 ? `0 0 ${6 + 3 * width}px ${faded(look.ramBarva ?? 'var(--akcent)')}` : 'none';
  const [r, g, b] = rgb(look.pozadi);
  const shadow =
    look.stinTextu === 'zadny' ? 'none'
      : look.stinTextu === 'silny' ? '0 1px 3px #000, 0 0 2px #000'
        : dark ? '0 1px 1px rgba(255, 255, 255, .6)' : '0 1px 2px #000';
  const numberFont = look.pismoCisel === 'jakoText' ? fontStack(look.pismo) : NUMBER_FONTS[look.pismoCisel];

  const vars: [string, string | number][] = [
    ['--ov-pozadi', `rgba(${r}, ${g}, ${b}, ${a})`],
    ['--ov-ztrata', f],
    ['--ov-vzor', patterns[look.vzor]],
    ['--ov-ram', faded(frameColour)],
    ['--ov-ram-sirka', `${width}px`],
    ['--ov-zaobleni', `${look.zaobleni}px`],
    ['--ov-zare', glow],
    ['--ov-text', look.barvaText ?? (dark ? '#10131a' : '#f6f7f9')],
    ['--ov-tlumeny', dark ? '#4a5060' : '#a5aab6'],
    ['--ov-stin', shadow],
    ['--ov-pismo', fontStack(look.pismo)],
    ['--ov-pismo-cisla', numberFont],
    ['--ov-velikost', `${look.velikost}px`],
    ['--ov-velikost-cisla', `${look.velikostCisel}px`],
    ['--ov-meritko-pisma', look.velikost / 14],
    ['--ov-meritko-cisel', look.velikostCisel / 13],
    ['--ov-tloustka', nearestWeight(look.pismo, look.tloustka)],
    ['--ov-pruh-sila', look.pruhSila],
    ['--ov-pruh-vyska', `${look.pruhVyska}px`],
    ['--ov-pruh-zaobleni', `${look.pruhZaobleni}px`],
    ['--ov-pruh-petu', `${look.pruhTloustkaPetu}px`]
  ];
  const cisla = look.barvaCisla ?? (dark ? '#2a3140' : null);
  if (cisla) vars.push(['--ov-cisla', cisla]);
  if (look.barvaDps) vars.push(['--ov-dps', look.barvaDps]);
  if (look.barvaHps) vars.push(['--ov-hps', look.barvaHps]);
  if (look.barvaStity) vars.push(['--ov-stity', look.barvaStity]);
  if (look.barvaJa) vars.push(['--ov-ja', look.barvaJa]);
  if (look.pruhBarva === 'vlastni' && look.pruhVlastni) vars.push(['--ov-pruh-barva', look.pruhVlastni]);
  if (look.pruhHpBarva) vars.push(['--ov-hp-barva', look.pruhHpBarva]);
  if (!look.pruhHpBoss) vars.push(['--ov-hp-skryt', 'none']);
  if (dark) vars.push(['--akcent', '#0b5c9e'], ['--ohen-svetly', '#b4500c'], ['--led', '#0b5c9e']);
  if (look.barvaAkcent) vars.push(['--akcent', look.barvaAkcent], ['--ov-akcent', look.barvaAkcent]);
  return vars.map(([k, v]) => `${k}: ${v}`).join('; ');
}

// The look of one overlay: its own override, else the common look.
export function lookOf(id: string, common: unknown, overrides: Record<string, unknown> | null | undefined): OverlayLook {
  const own = overrides && Object.prototype.hasOwnProperty.call(overrides, id) ? overrides[id] : undefined;
  return normalizujVzhled(own ?? common);
}

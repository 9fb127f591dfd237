// `OverlayLook`: the look of an overlay's panel, every member normalised when read.
export interface OverlayLook {
  pozadi: string;
  vzor: 'zadny' | 'mrizka' | 'tecky' | 'srafy' | 'gradient';
  ramBarva: string | null;
  ramTloustka: number;
  zaobleni: number;
  ramStyl: 'plny' | 'zare' | 'zadny';
  text: 'auto' | 'svetly' | 'tmavy';
  tema: string | null;
  pismo: 'inter' | 'chakra' | 'tenor' | 'marcellus' | 'cinzel' | 'segoe' | 'system';
  pismoCisel: 'jetbrains' | 'jakoText' | 'consolas';
  velikost: number;
  velikostCisel: number;
  tloustka: 400 | 500 | 600 | 700;
  stinTextu: 'auto' | 'zadny' | 'silny';
  barvaAkcent: string | null;
  barvaText: string | null;
  barvaCisla: string | null;
  barvaDps: string | null;
  barvaHps: string | null;
  barvaStity: string | null;
  barvaJa: string | null;
  pruhStyl: 'plny' | 'prechod' | 'linka' | 'zadny';
  pruhBarva: 'vychozi' | 'trida' | 'vlastni';
  pruhVlastni: string | null;
  pruhSila: number;
  pruhVyska: number;
  pruhZaobleni: number;
  pruhHpBoss: boolean;
  pruhHpBarva: string | null;
  pruhTloustkaPetu: number;
}

export const VYCHOZI_VZHLED: Readonly<OverlayLook> = Object.freeze({
  pozadi: '#060912',
  vzor: 'zadny',
  ramBarva: null,
  ramTloustka: 1,
  zaobleni: 14,
  ramStyl: 'plny',
  text: 'auto',
  tema: null,
  pismo: 'inter',
  pismoCisel: 'jetbrains',
  velikost: 14,
  velikostCisel: 13,
  tloustka: 400,
  stinTextu: 'auto',
  barvaAkcent: null,
  barvaText: null,
  barvaCisla: null,
  barvaDps: null,
  barvaHps: null,
  barvaStity: null,
  barvaJa: null,
  pruhStyl: 'plny',
  pruhBarva: 'vychozi',
  pruhVlastni: null,
  pruhSila: 0.14,
  pruhVyska: 22,
  pruhZaobleni: 6,
  pruhHpBoss: true,
  pruhHpBarva: null,
  pruhTloustkaPetu: 3
});

const BARVA = /^#[0-9a-fA-F]{6}$/;
const barva = (v: unknown): string | null => (typeof v === 'string' && BARVA.test(v) ? v : null);

function volba<T extends string | number>(v: unknown, moznosti: readonly T[], vychozi: T): T {
  return moznosti.includes(v as T) ? (v as T) : vychozi;
}

function cislo(v: unknown, od: number, po: number, vychozi: number, desetiny = 0): number {
  const n = typeof v === 'number' && Number.isFinite(v) ? Math.min(po, Math.max(od, v)) : vychozi;
  const k = 10 ** desetiny;
  return Math.round(n * k) / k;
}

export function normalizujVzhled(ulozeny: unknown): OverlayLook {
  const u = (ulozeny && typeof ulozeny === 'object' ? ulozeny : {}) as Record<string, unknown>;
  const z = VYCHOZI_VZHLED;
  return {
    pozadi: barva(u.pozadi) ?? z.pozadi,
    vzor: volba(u.vzor, ['zadny', 'mrizka', 'tecky', 'srafy', 'gradient'], z.vzor),
    ramBarva: barva(u.ramBarva),
    ramTloustka: cislo(u.ramTloustka, 0, 4, z.ramTloustka),
    zaobleni: cislo(u.zaobleni, 0, 24, z.zaobleni),
    ramStyl: volba(u.ramStyl, ['plny', 'zare', 'zadny'], z.ramStyl),
    text: volba(u.text, ['auto', 'svetly', 'tmavy'], z.text),
    tema: typeof u.tema === 'string' && u.tema !== '' ? u.tema : null,
    pismo: volba(u.pismo, ['inter', 'chakra', 'tenor', 'marcellus', 'cinzel', 'segoe', 'system'], z.pismo),
    pismoCisel: volba(u.pismoCisel, ['jetbrains', 'jakoText', 'consolas'], z.pismoCisel),
    velikost: cislo(u.velikost, 11, 20, z.velikost),
    velikostCisel: cislo(u.velikostCisel, 10, 20, z.velikostCisel),
    tloustka: volba(u.tloustka, [400, 500, 600, 700] as const, z.tloustka),
    stinTextu: volba(u.stinTextu, ['auto', 'zadny', 'silny'], z.stinTextu),
    barvaAkcent: barva(u.barvaAkcent),
    barvaText: barva(u.barvaText),
    barvaCisla: barva(u.barvaCisla),
    barvaDps: barva(u.barvaDps),
    barvaHps: barva(u.barvaHps),
    barvaStity: barva(u.barvaStity),
    barvaJa: barva(u.barvaJa),
    pruhStyl: volba(u.pruhStyl, ['plny', 'prechod', 'linka', 'zadny'], z.pruhStyl),
    pruhBarva: volba(u.pruhBarva, ['vychozi', 'trida', 'vlastni'], z.pruhBarva),
    pruhVlastni: barva(u.pruhVlastni),
    pruhSila: cislo(u.pruhSila, 0.05, 0.6, z.pruhSila, 2),
    pruhVyska: cislo(u.pruhVyska, 16, 32, z.pruhVyska),
    pruhZaobleni: cislo(u.pruhZaobleni, 0, 12, z.pruhZaobleni),
    pruhHpBoss: typeof u.pruhHpBoss === 'boolean' ? u.pruhHpBoss : z.pruhHpBoss,
    pruhHpBarva: barva(u.pruhHpBarva),
    pruhTloustkaPetu: cislo(u.pruhTloustkaPetu, 2, 6, z.pruhTloustkaPetu)
  };
}

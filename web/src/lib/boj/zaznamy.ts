// The meter's records as the program sends them (events boj-stav and
// boj-historie, commands boj_stav and boj_historie). Members the pages read;
// stored history records may lack those the program fills with defaults.

export interface Funkce {
  dps: boolean;
  pety: boolean;
  buffy: boolean;
  vybava: boolean;
}

export interface TridaHrace {
  klic: string;
  nazev: string;
  ikona: string;
}

export interface SkillRadek {
  id: number;
  nazev: string | null;
  ikona: string | null;
  poskozeni: number;
  zasahu: number;
  krit_pct: number;
  podil: number;
}

export interface ZdrojLeceni {
  nazev: string;
  leceni: number;
}

export interface PrijemceStitu {
  nazev: string;
  pohlceno: number;
}

export interface PlayerRow {
  nazev: string;
  trida: TridaHrace | null;
  server_id: number | null;
  ja: boolean;
  poskozeni: number;
  dps: number;
  aktivni_s: number;
  podil: number;
  leceni: number;
  hps: number;
  podil_leceni: number;
  skilly_leceni: SkillRadek[];
  pohlceno: number;
  skilly_pohlceno: SkillRadek[];
  prijate_leceni: number;
  zdroje_leceni: ZdrojLeceni[];
  stity: number;
  stity_sobe: number;
  stity_ostatnim: number;
  sps: number;
  podil_stitu: number;
  stity_kapacita: number;
  stity_vyuziti: number | null;
  skilly_stity: SkillRadek[];
  prijemci_stitu: PrijemceStitu[];
  prijato_stitem: number;
  dt: number;
  dt_sobe: number;
  dt_ostatnim: number;
  skilly_dt: SkillRadek[];
  krit_pct: number;
  zasahu: number;
  skilly: [number, number][];
  pct_boss: number | null;
  skilly_detail: SkillRadek[];
}

export interface BossStatus {
  nazev: string;
  sablona: number;
  max_hp: number;
  hp: number | null;
  hp_pct: number | null;
  zbyva_s: number | null;
  zabit: boolean;
  druh: string;
}

export interface UtocnikSmrti {
  nazev: string | null;
  sablona: number | null;
  poskozeni: number;
  zasahu: number;
  posledni: boolean;
  pohlceno_stitem?: number;
}

export interface PosledniSmrt {
  cas_ms: number;
  celkem: number;
  pohlceno_stitem?: number;
  utocnici: UtocnikSmrti[];
  posledni_skill: number | null;
  posledni_skill_nazev: string | null;
}

export interface RadekPvp {
  nazev: string;
  ja: boolean;
  trida: TridaHrace | null;
  server_id: number | null;
  poskozeni: number;
  dps: number;
  aktivni_s: number;
  podil: number;
  leceni: number;
  hps: number;
  pohlceno: number;
  stity: number;
  stity_sobe: number;
  stity_ostatnim: number;
  sps: number;
  dt: number;
  dt_sobe: number;
  dt_ostatnim: number;
  zasahu: number;
  krit_pct: number;
  zabiti: number;
  smrti: number;
  skilly_detail: SkillRadek[];
}

export interface NepritelPvp {
  nazev: string;
  trida: TridaHrace | null;
  server_id: number | null;
  legie: string | null;
  poskozeni: number;
  zasahu: number;
  prijal: number;
  zabiti: number;
  smrti: number;
}

export interface Zabiti {
  cas_ms: number;
  obet: string;
  obet_nase: boolean;
  zabijak: string | null;
  zabijak_nas: boolean;
}

export interface PvpSummary {
  probiha: boolean;
  zacatek_ms: number;
  trvani_s: number;
  celkem: number;
  prijato: number;
  tym_dps: number;
  tym_leceni: number;
  tym_pohlceno: number;
  tym_stity: number;
  tym_dt: number;
  strana: RadekPvp[];
  nepratele: NepritelPvp[];
  zabiti: Zabiti[];
  smrti: PosledniSmrt[];
}

export interface FightSummary {
  probiha: boolean;
  trvani_s: number;
  ja: string | null;
  parta: string[];
  mapa: number | null;
  celkem: number;
  radky: PlayerRow[];
  boss: BossStatus | null;
  tym_dps: number;
  tym_hps: number;
  celkem_leceni: number;
  tym_pohlceno: number;
  tym_stity: number;
  tym_dt: number;
  rezim: 'boss' | 'vse' | string;
  posledni_smrt: PosledniSmrt | null;
  pvp: PvpSummary | null;
  bezny_boj: boolean;
  parta_bez_identity: number;
}

export interface MeterStatus {
  bezi: boolean;
  npcap: boolean;
  zdroj: string | null;
  spravce: boolean;
  chyba: string | null;
  adapteru: number;
  spojeni: string | null;
  paketu: number;
  ramcu: number;
  zahozeno: number;
  nahravat: boolean;
  nahravka: string | null;
  nahravka_mb: number;
  slozka_nahravek: string;
  nahravky_mb: number;
  funkce: Funkce;
  souboj: FightSummary | null;
  postava: string | null;
  server: number | null;
  mapa: number | null;
  poloha: { x: number | null; y: number | null; z: number | null; cas_ms: number } | null;
}

export interface HracZaznamu {
  nazev: string;
  ja: boolean;
  poskozeni: number;
  dps: number;
  aktivni_s?: number | null;
  pct_boss?: number | null;
  skilly?: SkillRadek[];
  leceni?: number;
  hps?: number;
  skilly_leceni?: SkillRadek[];
  pohlceno?: number;
  skilly_pohlceno?: SkillRadek[];
  prijate_leceni?: number;
  zdroje_leceni?: ZdrojLeceni[];
  stity?: number;
  stity_sobe?: number;
  stity_ostatnim?: number;
  sps?: number;
  stity_kapacita?: number;
  stity_vyuziti?: number | null;
  skilly_stity?: SkillRadek[];
  prijemci_stitu?: PrijemceStitu[];
  prijato_stitem?: number;
  dt?: number;
  dt_sobe?: number;
  dt_ostatnim?: number;
  skilly_dt?: SkillRadek[];
  trida?: TridaHrace | null;
  server_id?: number | null;
}

export interface PvpDetail {
  prijato: number;
  nepratele: NepritelPvp[];
  zabiti: Zabiti[];
  smrti?: PosledniSmrt[];
  strana?: RadekPvp[];
}

export interface Zaznam {
  cas_ms: number;
  boss: string;
  sablona: number;
  mapa?: number | null;
  trvani_s: number;
  zabit: boolean;
  celkem: number;
  max_hp: number;
  hraci: HracZaznamu[];
  druh?: string;
  pvp?: PvpDetail | null;
}

export type Pohled = 'poskozeni' | 'leceni' | 'stity';
export type Zalozka = 'pve' | 'pvp';
export type FiltrHistorie = 'vse' | 'pve' | 'pvp';

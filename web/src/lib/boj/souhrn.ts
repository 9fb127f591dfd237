// The fight summary copied to the clipboard (Markdown-like, for chats).

import { formatCompact, formatMinSec, formatShare, type Jazyk } from './formaty';
import { fightLabel, isRealBoss, playerLabel, zoneLabel, type Preloz } from './popisky';
import type { FightSummary, Zaznam } from './zaznamy';

export interface SummaryPlayer {
  nazev: string;
  ja: boolean;
  dps: number;
  poskozeni: number;
  hps: number;
  leceni: number;
  pct_boss: number | null;
}

export interface FightSummaryInput {
  boss: string | null;
  druh: string;
  zabit: boolean;
  trvani_s: number;
  mapa: number | null;
  hraci: SummaryPlayer[];
}

function hrac(h: {
  nazev: string;
  ja: boolean;
  dps: number;
  poskozeni: number;
  hps?: number;
  leceni?: number;
  pct_boss?: number | null;
}): SummaryPlayer {
  return {
    nazev: h.nazev,
    ja: h.ja,
    dps: h.dps,
    poskozeni: h.poskozeni,
    hps: h.hps ?? 0,
    leceni: h.leceni ?? 0,
    pct_boss: h.pct_boss ?? null
  };
}

export function summaryFromLive(s: FightSummary): FightSummaryInput {
  return {
    boss: s.boss?.nazev ?? null,
    druh: s.boss?.druh ?? '',
    zabit: Boolean(s.boss?.zabit),
    trvani_s: s.trvani_s,
    mapa: s.mapa,
    hraci: s.radky.map(hrac)
  };
}

export function summaryFromRecord(z: Zaznam): FightSummaryInput {
  return {
    boss: z.boss,
    druh: z.druh ?? 'boss',
    zabit: z.zabit,
    trvani_s: z.trvani_s,
    mapa: z.mapa ?? null,
    hraci: z.hraci.map(hrac)
  };
}

export interface SummaryContext {
  t: Preloz;
  jazyk: Jazyk;
  // The service's web domain for the closing line.
  domena: string;
}

export function summaryText(input: FightSummaryInput, c: SummaryContext, n = 8): string {
  const { t, jazyk } = c;
  const label = input.boss !== null ? fightLabel(input.boss, input.druh, t) : t('boj.souboj');
  const zona = zoneLabel(input.mapa, t);
  let prvni = `**${label}**`;
  if (input.zabit && isRealBoss(input.druh)) prvni += ' ✓';
  prvni += ' · ' + formatMinSec(input.trvani_s);
  if (zona) prvni += ' · ' + zona;

  const dps = input.hraci.reduce((s, h) => s + h.dps, 0);
  const hps = input.hraci.reduce((s, h) => s + h.hps, 0);
  let druhy = `${t('boj.tymDps')}: **${formatCompact(dps, jazyk)}**`;
  if (hps > 0) druhy += ` · ${t('boj.tymHps')}: **${formatCompact(hps, jazyk)}**`;

  const podleBosse = input.hraci.some((h) => h.pct_boss !== null);
  const celkem = input.hraci.reduce((s, h) => s + h.poskozeni, 0);
  const podil = (h: SummaryPlayer) => (podleBosse ? h.pct_boss ?? 0 : celkem ? h.poskozeni / celkem : 0);
  const serazeni = input.hraci
    .map((h, i) => ({ h, i }))
    .sort((a, b) => (podleBosse ? podil(b.h) - podil(a.h) : b.h.poskozeni - a.h.poskozeni) || a.i - b.i)
    .map((x) => x.h)
    .slice(0, n);
  const radky = serazeni.map((h, i) => {
    let r = `${i + 1}. ${playerLabel(h.nazev, h.ja, t)} — ${formatCompact(h.dps, jazyk)} DPS (${formatShare(podil(h), jazyk)})`;
    if (h.hps !== 0) r += ` · ${formatCompact(h.hps, jazyk)} HPS`;
    return r;
  });
  return [prvni, druhy, ...radky, `_ZV App · ${c.domena}_`].join('\n');
}

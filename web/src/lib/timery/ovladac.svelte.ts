// The timers' part of the main controller: the region's schedule, today's occurrences,
// the notification plan and the timer overlay's list.
import { moduleEnabled } from '../aktualizace/konfigurace';
import type { AppController } from '../ovladac/AppController.svelte';
import { sJitterem } from '../ovladac/AppController.svelte';
import type { CastOvladace } from '../ovladac/casti';
import { ADRESY } from '../sluzba/adresy';
import { cachedFetchJson } from '../sluzba/stahovani';
import { eventOccurrences, nextStarts, overlayOccurrences, planNotifications, runningNow, type EventOccurrence, type Rozvrh } from './rozvrh';

const DAY = 86_400_000;

export function isSchedule(v: unknown): v is Rozvrh {
  return !!v && typeof v === 'object' && !!(v as Rozvrh).pravidla && typeof (v as Rozvrh).pravidla === 'object';
}

export class TimeryOvladac implements CastOvladace {
  private cacheKey = '';
  private cache: EventOccurrence[] = [];

  constructor(private readonly c: AppController) {
    c.rozsireni.obnovRozvrh = () => this.obnovRozvrh();
    c.rozsireni.planujNotifikace = (od, doKdy) => this.planuj(od, doKdy);
  }

  get rozvrh(): Rozvrh | null {
    return isSchedule(this.c.rozvrh) ? this.c.rozvrh : null;
  }

  // Occurrences of the next 24 hours from the current minute; recomputed once a minute at most.
  get vyskytyDne(): EventOccurrence[] {
    const r = this.rozvrh;
    const region = this.c.region;
    if (!r || !region || !moduleEnabled(this.c.konfigurace, 'aion2.timery', region.id)) return [];
    const t = Math.floor(this.c.ted / 60_000) * 60_000;
    const key = `${region.id}|${t}`;
    if (key !== this.cacheKey || this.cachedFor !== r) {
      this.cache = eventOccurrences(r.pravidla, t, t + DAY, r.delky ?? {});
      this.cacheKey = key;
      this.cachedFor = r;
    }
    return this.cache;
  }
  private cachedFor: Rozvrh | null = null;

  nazevEventu(id: string): string {
    return this.rozvrh?.nazvy?.[id] ?? id;
  }

  bezi(ted = this.c.ted): EventOccurrence[] {
    return runningNow(this.vyskytyDne, ted);
  }

  brzy(ted = this.c.ted): EventOccurrence[] {
    return nextStarts(this.vyskytyDne, ted);
  }

  predstih(id: string): number {
    const v = this.c.nastaveni.predstih?.[id];
    return typeof v === 'number' ? v : 5;
  }

  async nastavPredstih(id: string, minut: number): Promise<void> {
    await this.c.ulozNastaveni({ predstih: { ...this.c.nastaveni.predstih, [id]: minut } });
  }

  private planuj(od: number, doKdy: number) {
    const list = this.vyskytyDne;
    return planNotifications(list, this.c.nastaveni.predstih ?? {}, doKdy, od)
      .map((p) => ({ p, o: list.find((o) => `${o.eventId}@${new Date(o.start).toISOString()}` === p.klic) }))
      .filter((x): x is { p: typeof x.p; o: EventOccurrence } => !!x.o)
      .map(({ p, o }) => ({ klic: p.klic, nazev: this.nazevEventu(p.eventId), start: o.start }));
  }

  async obnovRozvrh(): Promise<void> {
    const region = this.c.nastaveni.region;
    if (!region) return;
    const r = await cachedFetchJson<Rozvrh>(`${ADRESY.aion2Web}/api/app/rozvrh?region=${encodeURIComponent(region)}`, `rozvrh-${region}`, 6);
    // An answer for a region the user has left meanwhile is not this region's schedule.
    if (this.c.nastaveni.region !== region) return;
    this.c.rozvrh = isSchedule(r.data) ? r.data : null;
    this.c.rozvrhOffline = r.chybaSite;
    this.c.dalsiRozvrh = sJitterem(Date.now(), r.data ? 6 : 0.5);
  }

  doStavu(): Record<string, unknown> {
    return { vyskyty: overlayOccurrences(this.vyskytyDne, Date.now(), (id) => this.nazevEventu(id)) };
  }
}

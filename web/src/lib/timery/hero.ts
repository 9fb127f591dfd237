// What the hero and the today panel show: the running occurrence that ends last, else the next start.
import { nextStarts, runningNow, type EventOccurrence } from './rozvrh';

export function heroOccurrence(list: EventOccurrence[], now: number): { bezi: boolean; o: EventOccurrence } | null {
  const running = runningNow(list, now);
  if (running.length) return { bezi: true, o: running.reduce((a, b) => (b.konec > a.konec ? b : a)) };
  const next = nextStarts(list, now)[0];
  return next ? { bezi: false, o: next } : null;
}

// A reset countdown: days and hours, hours and minutes, or minutes.
export function resetCountdown(ms: number): string {
  const min = Math.max(0, Math.ceil(ms / 60_000));
  if (min >= 1440) return `${Math.floor(min / 1440)} d ${Math.floor((min % 1440) / 60)} h`;
  if (min >= 60) return `${Math.floor(min / 60)} h ${min % 60} min`;
  return `${min} min`;
}

// Clock and countdown texts of the timers, the hero and the world view.

export type Jazyk = 'cs' | 'en' | 'de';
export type Preklad = (klic: string, parametry?: Record<string, string | number>) => string;

const LOCALES: Record<Jazyk, string> = { cs: 'cs-CZ', en: 'en-GB', de: 'de-DE' };
const clocks = new Map<string, Intl.DateTimeFormat>();

function clockFormat(jazyk: Jazyk, tz: string | undefined, weekday: boolean): Intl.DateTimeFormat {
  const key = `${jazyk}|${tz ?? ''}|${weekday}`;
  let f = clocks.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(LOCALES[jazyk] ?? 'en-GB', {
      hour: '2-digit',
      minute: '2-digit',
      hourCycle: 'h23',
      ...(weekday ? { weekday: 'short' } : {}),
      ...(tz ? { timeZone: tz } : {})
    });
    clocks.set(key, f);
  }
  return f;
}

export function formatClock(ms: number, jazyk: Jazyk, tz?: string): string {
  return clockFormat(jazyk, tz, false).format(ms);
}

export function formatWeekdayClock(ms: number, jazyk: Jazyk): string {
  return clockFormat(jazyk, undefined, true).format(ms);
}

export function formatIn(ms: number, t: Preklad): string {
  const m = Math.max(0, Math.ceil(ms / 60_000));
  return m < 60 ? t('timer.za', { min: m }) : t('timer.zaHod', { hod: Math.floor(m / 60), min: m % 60 });
}

// "HH:MM:SS" of a countdown, never negative.
export function formatCountdown(ms: number): string {
  const s = Math.max(0, Math.floor(ms / 1000));
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(Math.floor(s / 3600))}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
}

// Wall-clock arithmetic in a named time zone on the platform's Intl data alone.

export interface ZonedParts {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
}

const formatters = new Map<string, Intl.DateTimeFormat>();

// Creating a formatter costs far more than using one; the pages ask for the same few zones all the time.
function formatter(tz: string): Intl.DateTimeFormat {
  let f = formatters.get(tz);
  if (!f) {
    f = new Intl.DateTimeFormat('en-US', {
      timeZone: tz,
      hourCycle: 'h23',
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric'
    });
    formatters.set(tz, f);
  }
  return f;
}

function wallParts(ms: number, tz: string): ZonedParts & { second: number } {
  const out = { year: 0, month: 0, day: 0, hour: 0, minute: 0, second: 0 };
  for (const p of formatter(tz).formatToParts(ms)) {
    if (p.type in out) out[p.type as keyof typeof out] = Number(p.value);
  }
  // Some engines write midnight as 24 even with the 23-hour cycle.
  if (out.hour === 24) out.hour = 0;
  return out;
}

export function zonedParts(ms: number, tz: string): ZonedParts {
  const { year, month, day, hour, minute } = wallParts(ms, tz);
  return { year, month, day, hour, minute };
}

// The zone's offset from UTC at the instant, in ms.
export function zoneOffset(ms: number, tz: string): number {
  const p = wallParts(ms, tz);
  const asUtc = Date.UTC(p.year, p.month - 1, p.day, p.hour, p.minute, p.second);
  return asUtc - Math.floor(ms / 1000) * 1000;
}

const HOUR = 3_600_000;

// The instant of a wall time in the zone: null for a time skipped by a clock change,
// the earlier instant for a time that occurs twice.
export function zonedToInstant(
  y: number,
  m: number,
  d: number,
  h: number,
  min: number,
  tz: string
): number | null {
  const o = Date.UTC(y, m - 1, d, h, min);
  const kept = [o - zoneOffset(o - 3 * HOUR, tz), o - zoneOffset(o + 3 * HOUR, tz)].filter((c) => {
    const p = zonedParts(c, tz);
    return p.year === y && p.month === m && p.day === d && p.hour === h && p.minute === min;
  });
  return kept.length ? Math.min(...kept) : null;
}

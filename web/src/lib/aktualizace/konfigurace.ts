// The service's remote configuration: module switches, the oldest supported
// version, whether updates are mandatory, and a message to every user.

export interface ModuleSwitch {
  zapnuto?: unknown;
  regiony?: unknown;
}

export interface RemoteConfig {
  minimalniVerze?: string;
  povinnaAktualizace?: boolean;
  moduly?: Record<string, ModuleSwitch>;
  zprava?: Partial<Record<'cs' | 'en' | 'de', string>>;
}

export type StartCheck = null | 'nova' | 'zadna' | 'chyba';
export type StartState = 'kontroluji' | 'povinna' | 'volno';

export function moduleEnabled(config: RemoteConfig | null | undefined, module: string, region: string | null): boolean {
  const moduly = config?.moduly;
  if (!moduly || typeof moduly !== 'object') return true;
  const entry = Object.prototype.hasOwnProperty.call(moduly, module) ? moduly[module] : undefined;
  if (!entry) return true;
  if (entry.zapnuto !== true) return false;
  if (!Array.isArray(entry.regiony)) return true;
  return region !== null && entry.regiony.includes(region);
}

export function compareVersions(a: string, b: string): number {
  const pa = String(a).split('.').map((p) => Number(p) || 0);
  const pb = String(b).split('.').map((p) => Number(p) || 0);
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const d = (pa[i] ?? 0) - (pb[i] ?? 0);
    if (d !== 0) return d;
  }
  return 0;
}

export function nextRefreshTime(from: number, hours: number, random: () => number = Math.random): number {
  return from + hours * (0.8 + 0.4 * random()) * 3_600_000;
}

export function startState(check: StartCheck, config: RemoteConfig | null): StartState {
  if (check === null) return 'kontroluji';
  if (check === 'nova' && config?.povinnaAktualizace !== false) return 'povinna';
  return 'volno';
}

export function outdated(config: RemoteConfig | null, version: string | null): boolean {
  return !!config && !!version && typeof config.minimalniVerze === 'string' && compareVersions(version, config.minimalniVerze) < 0;
}

export function serviceMessage(config: RemoteConfig | null, jazyk: 'cs' | 'en' | 'de'): string | null {
  const text = config?.zprava?.[jazyk];
  return typeof text === 'string' && text.trim() ? text : null;
}

export interface UpdateFound {
  version: string;
}

// The start check races a timer; a late answer still lands in the update state but not in the start state.
export async function raceStartCheck(
  check: () => Promise<UpdateFound | null>,
  onResult: (found: UpdateFound | null) => void,
  wait: (ms: number) => Promise<void>,
  limitMs = 8_000
): Promise<Exclude<StartCheck, null>> {
  const checked = check().then(
    (found) => {
      onResult(found);
      return found ? ('nova' as const) : ('zadna' as const);
    },
    () => 'chyba' as const
  );
  return Promise.race([checked, wait(limitMs).then(() => 'chyba' as const)]);
}

// Headers of a request to the service: the build header only over HTTPS to the service's domain.
export function withBuildHeader(
  url: string,
  headers: Record<string, string>,
  serviceDomain: string,
  build: string | null
): Record<string, string> {
  if (!build) return headers;
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return headers;
  }
  const host = parsed.hostname.toLowerCase();
  const domain = serviceDomain.toLowerCase();
  if (parsed.protocol !== 'https:' || !(host === domain || host.endsWith(`.${domain}`))) return headers;
  return { ...headers, 'X-ZV-Build': build };
}

export interface ReadingControl {
  stav: () => Promise<{ bezi: boolean }>;
  zastav: () => Promise<unknown>;
  wait: (ms: number) => Promise<void>;
  now: () => number;
}

// Stops game reading before an install, waiting at most 3 s; the install goes on in every case.
export async function stopReadingForInstall(c: ReadingControl, limitMs = 3_000, stepMs = 100): Promise<void> {
  try {
    if (!(await c.stav()).bezi) return;
    await c.zastav();
    const start = c.now();
    while (c.now() - start < limitMs) {
      if (!(await c.stav()).bezi) return;
      await c.wait(stepMs);
    }
  } catch {
    // A failing command ends the wait; the install does not depend on it.
  }
}

// Requests to the game publisher's public character API. The hosts are
// settings, so tests and other deployments point them elsewhere.

import type { Region } from '../regiony/regiony';

export interface PublisherHosts {
  // The character search API.
  hledani: string;
  // The AION 2 web API (character info, equipment, the global server list).
  api: string;
  // The Taiwanese AION 2 web API.
  apiTw: string;
}

// The build's settings, the same as the program's HTTP scope (ZV_HOST_PUBLISHER_*); the store key
// "vydavatel" of nastaveni.json may point them elsewhere (the tests' fake publisher).
const env = (import.meta.env ?? {}) as Record<string, string | undefined>;
export const VYCHOZI_HOSTY: PublisherHosts = {
  hledani: env.VITE_ZV_HOST_PUBLISHER_SEARCH_API || 'https://search-api.publisher.invalid',
  api: env.VITE_ZV_HOST_PUBLISHER_AION2_API || 'https://aion2-api.publisher.invalid',
  apiTw: env.VITE_ZV_HOST_PUBLISHER_TW_WEB || 'https://tw.publisher.invalid'
};

const SLUZBY = {
  global: { segment: 'aion2global', jazyk: 'en' },
  kr: { segment: 'aion2', jazyk: 'ko' },
  tw: { segment: 'aion2tw', jazyk: 'zh' }
} as const;

function bez(host: string): string {
  return host.replace(/\/+$/, '');
}

export function searchUrl(h: PublisherHosts, r: Region, name: string, serverId: number | null): string {
  let url = `${bez(h.hledani)}/${SLUZBY[r.sluzba].segment}/search/v2/character?keyword=${encodeURIComponent(name)}&page=1&size=30`;
  if (serverId !== null) url += `&serverId=${serverId}`;
  if (r.sluzba === 'global') {
    if (r.kodNc) url += `&region=${encodeURIComponent(r.kodNc)}`;
    url += '&localeInfo=en-US';
  }
  return url;
}

function apiBase(h: PublisherHosts, r: Region): string {
  return r.sluzba === 'tw' ? `${bez(h.apiTw)}/aion2/api` : `${bez(h.api)}/api`;
}

export function characterUrl(
  h: PublisherHosts,
  r: Region,
  druh: 'info' | 'equipment',
  characterId: string,
  serverId: number
): string {
  let url = `${apiBase(h, r)}/character/${druh}?lang=${SLUZBY[r.sluzba].jazyk}&characterId=${encodeURIComponent(characterId)}&serverId=${serverId}`;
  if (r.sluzba === 'global' && r.kodNc) url += `&region=${encodeURIComponent(r.kodNc)}`;
  return url;
}

export function serverListUrl(h: PublisherHosts, r: Region): string | null {
  if (r.sluzba === 'global') return `${bez(h.api)}/en-us/api/gameinfo/servers?lang=en-US&region=${encodeURIComponent(r.kodNc ?? '')}`;
  if (r.sluzba === 'tw') return `${bez(h.apiTw)}/aion2/api/gameinfo/servers?lang=zh`;
  return null;
}

export interface HttpAnswer {
  ok: boolean;
  status: number;
  json(): Promise<unknown>;
}

export type HttpGet = (
  url: string,
  init: { method: 'GET'; headers: Record<string, string>; connectTimeout: number; signal: AbortSignal }
) => Promise<HttpAnswer>;

export const SPOJENI_MS = 10_000;
export const LIMIT_MS = 20_000;

export async function fetchPublisherJson(get: HttpGet, url: string): Promise<unknown> {
  const ctl = new AbortController();
  const timer = setTimeout(() => ctl.abort(), LIMIT_MS);
  try {
    const r = await get(url, {
      method: 'GET',
      headers: { Accept: 'application/json', Origin: '' },
      connectTimeout: SPOJENI_MS,
      signal: ctl.signal
    });
    if (!r.ok) throw new Error(String(r.status));
    return await r.json();
  } finally {
    clearTimeout(timer);
  }
}

// The fake service for browser tests: answers what the service's and the publisher's hosts would, from
// fixtures, on loopback. A request arrives as /<host>/<path>; routes match on the path.
import { createHash } from 'node:crypto';
import { readFileSync, existsSync } from 'node:fs';
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import type { AddressInfo } from 'node:net';
import { fileURLToPath } from 'node:url';

const fixtures = fileURLToPath(new URL('../fixtures/', import.meta.url));

export interface Pozadavek {
  host: string;
  cesta: string;
  dotaz: URLSearchParams;
  metoda: string;
  hlavicky: IncomingMessage['headers'];
  telo: string;
  zaklad: string;
}

export type Trasa = (p: Pozadavek) => { status: number; telo?: unknown; hlavicky?: Record<string, string>; bajty?: Buffer } | null;

// Per-test overrides: a test posts {cesta, status, telo} to /__nastav to change an answer, /__reset to drop them;
// `zpozdeni` (ms) holds the answer back that long, for a service that stops answering.
const prepsane = new Map<string, { status: number; telo?: unknown; zpozdeni?: number }>();

// The Path of Exile 2 data API: /api/app/v1/<path> from fixtures/poe2/<path with / as ->.json.
const poe2: Trasa = (p) => {
  if (!p.cesta.startsWith('/api/app/v1/')) return null;
  const jmeno = decodeURIComponent(p.cesta.slice('/api/app/v1/'.length)).replace(/\//g, '-');
  const soubor = `${fixtures}poe2/${jmeno}.json`;
  if (!existsSync(soubor)) return { status: 404, telo: {} };
  const telo = JSON.parse(readFileSync(soubor, 'utf8'));
  const etag = `"${jmeno}-1"`;
  if (p.hlavicky['if-none-match'] === etag) return { status: 304, hlavicky: { etag } };
  return { status: 200, telo, hlavicky: { etag } };
};

// The account API: the sign-in's PKCE proof is checked (S256 of the verifier must be the challenge the
// test registered), the data call answers the sections kept here, uploads are recorded.
const ucet = {
  challenge: null as string | null,
  token: 'token-1',
  sekce: {} as Record<string, { data: unknown; verze: number; zmeneno: string }>,
  nahrano: [] as { sekce: string; telo: unknown }[],
  stav401: false
};
const ucetTrasa: Trasa = (p) => {
  if (!p.cesta.startsWith('/api/app/ucet/')) return null;
  if (p.cesta === '/api/app/ucet/token') {
    const b = JSON.parse(p.telo || '{}') as { code?: string; verifier?: string };
    const s256 = createHash('sha256').update(b.verifier ?? '').digest('base64url');
    if (!ucet.challenge || s256 !== ucet.challenge || !b.code) return { status: 400, telo: { chyba: 'pkce' } };
    return { status: 200, telo: { token: ucet.token, jmeno: 'Jan Novák' } };
  }
  if (p.hlavicky.authorization !== `Bearer ${ucet.token}` || ucet.stav401) return { status: 401, telo: {} };
  if (p.cesta === '/api/app/ucet/data') return { status: 200, telo: { jmeno: 'Jan Novák', sekce: ucet.sekce } };
  const m = /^\/api\/app\/ucet\/data\/(\w+)$/.exec(p.cesta);
  if (m && p.metoda === 'PUT') {
    const b = JSON.parse(p.telo) as { data: unknown; verze: number; zmeneno: string };
    ucet.nahrano.push({ sekce: m[1], telo: b });
    const nyni = ucet.sekce[m[1]];
    if (nyni && nyni.verze !== b.verze) return { status: 409, telo: {} };
    ucet.sekce[m[1]] = { data: b.data, verze: (nyni?.verze ?? 0) + 1, zmeneno: b.zmeneno };
    return { status: 200, telo: { verze: ucet.sekce[m[1]].verze } };
  }
  if (p.cesta === '/api/app/ucet/odhlasit') return { status: 204 };
  return null;
};

const trasy: Trasa[] = [
  poe2,
  ucetTrasa,
  (p) => {
    if (p.cesta !== '/api/app/rozvrh') return null;
    const soubor = `${fixtures}rozvrh/${p.dotaz.get('region') ?? ''}.json`;
    return existsSync(soubor) ? { status: 200, telo: JSON.parse(readFileSync(soubor, 'utf8')) } : { status: 404, telo: {} };
  },
  // The published maps; their pictures point back at this service.
  (p) => {
    if (p.cesta !== '/app/mapy/aion2.json') return null;
    const text = readFileSync(`${fixtures}mapy/aion2.json`, 'utf8').replaceAll('__SLUZBA__', p.zaklad);
    return { status: 200, telo: JSON.parse(text) };
  },
  (p) => {
    const m = /^\/app\/mapy\/(?:obrazky|peti)\/([a-z0-9-]+\.png)$/.exec(p.cesta);
    if (!m) return null;
    const soubor = `${fixtures}mapy/${m[1]}`;
    return existsSync(soubor) ? { status: 200, bajty: readFileSync(soubor), hlavicky: { 'content-type': 'image/png' } } : { status: 404, telo: {} };
  }
];

export function pridejTrasu(t: Trasa): void {
  trasy.push(t);
}

function cors(res: ServerResponse) {
  res.setHeader('access-control-allow-origin', '*');
  res.setHeader('access-control-allow-headers', '*');
  res.setHeader('access-control-allow-methods', 'GET, POST, PUT, DELETE, OPTIONS');
  res.setHeader('access-control-expose-headers', '*');
}

// One request for `host`; `zaklad` is the address the service is reached by for that host (pictures point there).
async function obsluz(req: IncomingMessage, res: ServerResponse, host: string, cesta: string, zaklad: string) {
  cors(res);
  if (req.method === 'OPTIONS') return void res.writeHead(204).end();
  const url = new URL(req.url ?? '/', 'http://x');
  let telo = '';
  for await (const kus of req) telo += kus;
  if (host === '__nastav') {
    const n = JSON.parse(telo) as { cesta: string; status: number; telo?: unknown; zpozdeni?: number };
    prepsane.set(n.cesta, { status: n.status, telo: n.telo, zpozdeni: n.zpozdeni });
    return void res.writeHead(204).end();
  }
  if (host === '__ucet') {
    if (req.method === 'POST') Object.assign(ucet, JSON.parse(telo));
    res.writeHead(200, { 'content-type': 'application/json' });
    return void res.end(JSON.stringify(ucet));
  }
  if (host === '__reset') {
    prepsane.clear();
    Object.assign(ucet, { challenge: null, sekce: {}, nahrano: [], stav401: false });
    return void res.writeHead(204).end();
  }
  const klic = cesta + url.search;
  const prepsana = prepsane.get(klic) ?? prepsane.get(cesta);
  if (prepsana?.zpozdeni) await new Promise((hotovo) => setTimeout(hotovo, prepsana.zpozdeni));
  if (res.destroyed) return;
  const p: Pozadavek = { host, cesta, dotaz: url.searchParams, metoda: req.method ?? 'GET', hlavicky: req.headers, telo, zaklad };
  const odpoved = prepsana ?? trasy.map((t) => t(p)).find((o) => o !== null) ?? { status: 404, telo: { chyba: 'nenalezeno' } };
  res.writeHead(odpoved.status, { 'content-type': 'application/json', ...(('hlavicky' in odpoved && odpoved.hlavicky) || {}) });
  if ('bajty' in odpoved && odpoved.bajty) return void res.end(odpoved.bajty);
  res.end(odpoved.telo === undefined ? '' : JSON.stringify(odpoved.telo));
}

// A request's first path part names the host it was meant for: /<host>/<path>.
function podleCesty(req: IncomingMessage, res: ServerResponse) {
  const casti = new URL(req.url ?? '/', 'http://x').pathname.split('/');
  const host = casti[1] ?? '';
  return obsluz(req, res, host, '/' + casti.slice(2).join('/'), `http://${req.headers.host}/${host}`);
}

export async function spustSluzbu(): Promise<{ adresa: string; zavri: () => Promise<void> }> {
  const server = createServer(podleCesty);
  await new Promise<void>((hotovo) => server.listen(0, '127.0.0.1', hotovo));
  const { port } = server.address() as AddressInfo;
  return { adresa: `http://127.0.0.1:${port}`, zavri: () => new Promise((h) => server.close(() => h())) };
}

// The same service over HTTPS for the real shell, whose requests keep the service's own host names and reach this
// port through the test's connection override: the Host header names the host. Requests to 127.0.0.1 itself are
// the test's control calls in the path form (/__nastav, /__ucet, /__reset).
export async function spustSluzbuHttps(klic: Buffer, certifikat: Buffer): Promise<{ port: number; zavri: () => Promise<void> }> {
  const server = createHttpsServer({ key: klic, cert: certifikat }, (req, res) => {
    const host = (req.headers.host ?? '').replace(/:\d+$/, '');
    if (host === '127.0.0.1') return podleCesty(req, res);
    return obsluz(req, res, host, new URL(req.url ?? '/', 'https://x').pathname, `https://${host}`);
  });
  await new Promise<void>((hotovo) => server.listen(0, '127.0.0.1', hotovo));
  const { port } = server.address() as AddressInfo;
  return { port, zavri: () => new Promise((h) => server.close(() => h())) };
}

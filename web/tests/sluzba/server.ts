// The fake service for browser tests: answers what the service's and the publisher's hosts would, from
// fixtures, on loopback. A request arrives as /<host>/<path>; routes match on the path.
import { readFileSync, existsSync } from 'node:fs';
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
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
}

export type Trasa = (p: Pozadavek) => { status: number; telo?: unknown; hlavicky?: Record<string, string> } | null;

// Per-test overrides: a test posts {cesta, status, telo} to /__nastav to change an answer, /__reset to drop them.
const prepsane = new Map<string, { status: number; telo?: unknown }>();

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

const trasy: Trasa[] = [
  poe2,
  (p) => {
    if (p.cesta !== '/api/app/rozvrh') return null;
    const soubor = `${fixtures}rozvrh/${p.dotaz.get('region') ?? ''}.json`;
    return existsSync(soubor) ? { status: 200, telo: JSON.parse(readFileSync(soubor, 'utf8')) } : { status: 404, telo: {} };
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

export async function spustSluzbu(): Promise<{ adresa: string; zavri: () => Promise<void> }> {
  const server = createServer(async (req, res) => {
    cors(res);
    if (req.method === 'OPTIONS') return void res.writeHead(204).end();
    const url = new URL(req.url ?? '/', 'http://x');
    const casti = url.pathname.split('/');
    const host = casti[1] ?? '';
    const cesta = '/' + casti.slice(2).join('/');
    let telo = '';
    for await (const kus of req) telo += kus;
    if (host === '__nastav') {
      const n = JSON.parse(telo) as { cesta: string; status: number; telo?: unknown };
      prepsane.set(n.cesta, { status: n.status, telo: n.telo });
      return void res.writeHead(204).end();
    }
    if (host === '__reset') {
      prepsane.clear();
      return void res.writeHead(204).end();
    }
    const klic = cesta + url.search;
    const prepsana = prepsane.get(klic) ?? prepsane.get(cesta);
    const p: Pozadavek = { host, cesta, dotaz: url.searchParams, metoda: req.method ?? 'GET', hlavicky: req.headers, telo };
    const odpoved = prepsana ?? trasy.map((t) => t(p)).find((o) => o !== null) ?? { status: 404, telo: { chyba: 'nenalezeno' } };
    res.writeHead(odpoved.status, { 'content-type': 'application/json', ...(('hlavicky' in odpoved && odpoved.hlavicky) || {}) });
    res.end(odpoved.telo === undefined ? '' : JSON.stringify(odpoved.telo));
  });
  await new Promise<void>((hotovo) => server.listen(0, '127.0.0.1', hotovo));
  const { port } = server.address() as AddressInfo;
  return { adresa: `http://127.0.0.1:${port}`, zavri: () => new Promise((h) => server.close(() => h())) };
}

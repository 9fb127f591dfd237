// The game publisher's public character API as the tests need it: name search, character info and
// equipment, the server list. Answers come from fixtures/armory/vydavatel.json; `selhat(true)` makes
// every request fail with 503, as an outage does.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { fileURLToPath } from 'node:url';

interface Postava {
  characterId: string;
  name: string;
  serverId: number;
  serverName: string;
  level: number;
  race: number;
  info: unknown;
  equipment: unknown;
}

interface Data {
  servery: unknown;
  postavy: Postava[];
}

export interface FakeVydavatel {
  adresa: string;
  dotazy: string[];
  selhat(ano: boolean): void;
  zavri(): Promise<void>;
}

const data: Data = JSON.parse(readFileSync(fileURLToPath(new URL('../fixtures/armory/vydavatel.json', import.meta.url)), 'utf8'));

// The search marks the matched part with <em> and escapes the rest, as the publisher does.
function escape(s: string): string {
  return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

function oznac(jmeno: string, hledane: string): string {
  const i = jmeno.toLowerCase().indexOf(hledane.toLowerCase());
  if (i < 0 || !hledane) return escape(jmeno);
  return escape(jmeno.slice(0, i)) + '<em>' + escape(jmeno.slice(i, i + hledane.length)) + '</em>' + escape(jmeno.slice(i + hledane.length));
}

export async function spustVydavatele(): Promise<FakeVydavatel> {
  let selhava = false;
  const dotazy: string[] = [];
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://x');
    dotazy.push(url.pathname + url.search);
    const posli = (status: number, telo: unknown) => {
      res.writeHead(status, { 'content-type': 'application/json', 'access-control-allow-origin': '*', 'access-control-allow-headers': '*' });
      res.end(JSON.stringify(telo));
    };
    if (req.method === 'OPTIONS') return posli(204, null);
    if (selhava) return posli(503, { error: 'unavailable' });
    const q = url.searchParams;
    if (/\/search\/v2\/character$/.test(url.pathname)) {
      const hledane = q.get('keyword') ?? '';
      const server = q.get('serverId');
      const list = data.postavy
        .filter((p) => p.name.toLowerCase().includes(hledane.toLowerCase()) && (!server || String(p.serverId) === server))
        .map((p) => ({
          characterId: encodeURIComponent(p.characterId),
          name: oznac(p.name, hledane),
          serverId: p.serverId,
          serverName: p.serverName,
          level: p.level,
          race: p.race
        }));
      return posli(200, { list, total: list.length });
    }
    const m = /\/character\/(info|equipment)$/.exec(url.pathname);
    if (m) {
      const p = data.postavy.find((x) => x.characterId === q.get('characterId') && String(x.serverId) === q.get('serverId'));
      if (!p) return posli(404, { error: 'not found' });
      return posli(200, m[1] === 'info' ? p.info : p.equipment);
    }
    if (/\/gameinfo\/servers$/.test(url.pathname)) return posli(200, data.servery);
    posli(404, { error: 'unknown path' });
  });
  await new Promise<void>((hotovo) => server.listen(0, '127.0.0.1', hotovo));
  const { port } = server.address() as AddressInfo;
  return {
    adresa: `http://127.0.0.1:${port}`,
    dotazy,
    selhat: (ano) => (selhava = ano),
    zavri: () => new Promise((hotovo) => server.close(() => hotovo()))
  };
}

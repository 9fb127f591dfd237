// A static server for the built pages as the shell serves them: a route without a file of its own gets index.html.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize } from 'node:path';

const typy: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.png': 'image/png',
  '.webp': 'image/webp',
  '.svg': 'image/svg+xml'
};

export async function spustStranky(slozka: string): Promise<{ adresa: string; zavri: () => Promise<void> }> {
  const server = createServer((req, res) => {
    const cesta = normalize(decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
    let soubor = join(slozka, cesta);
    if (!soubor.startsWith(slozka) || !jeSoubor(soubor)) {
      // As in the shell: a missing file (a name with an extension) is 404, any other path is a route.
      if (extname(cesta)) {
        res.writeHead(404).end();
        return;
      }
      soubor = join(slozka, 'index.html');
    }
    res.writeHead(200, { 'content-type': typy[extname(soubor)] ?? 'application/octet-stream' });
    createReadStream(soubor).pipe(res);
  });
  await new Promise<void>((hotovo) => server.listen(0, '127.0.0.1', hotovo));
  const { port } = server.address() as AddressInfo;
  return {
    adresa: `http://127.0.0.1:${port}`,
    zavri: () => new Promise((hotovo) => server.close(() => hotovo()))
  };
}

function jeSoubor(cesta: string): boolean {
  try {
    return statSync(cesta).isFile();
  } catch {
    return false;
  }
}

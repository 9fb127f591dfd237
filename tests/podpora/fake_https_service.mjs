// A small HTTPS service on loopback for the shell's HTTP client and updater
// tests: node fake_https_service.mjs KEY CERT FILES_DIR. Prints the port on
// the first line and ends when its standard input closes.
import https from 'node:https';
import fs from 'node:fs';
import path from 'node:path';

const [keyFile, certFile, filesDir] = process.argv.slice(2);
const seen = new Map();

function answer(res, status, body, headers = {}) {
  res.writeHead(status, { 'content-type': 'application/json', ...headers });
  res.end(typeof body === 'string' ? body : JSON.stringify(body));
}

const server = https.createServer({ key: fs.readFileSync(keyFile), cert: fs.readFileSync(certFile) }, (req, res) => {
  const url = new URL(req.url, 'https://127.0.0.1');
  seen.set(url.pathname, (seen.get(url.pathname) ?? 0) + 1);
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    const p = url.pathname;
    if (p === '/seen') return answer(res, 200, { count: seen.get(url.searchParams.get('path')) ?? 0 });
    if (p.endsWith('/echo'))
      return answer(res, 200, { method: req.method, url: req.url, headers: req.headers, body }, { etag: '"e1"' });
    if (p.endsWith('/redirect')) {
      const status = Number(url.searchParams.get('status') ?? '302');
      res.writeHead(status, { location: url.searchParams.get('to') });
      return res.end('moved');
    }
    if (p.endsWith('/status')) return answer(res, Number(url.searchParams.get('code')), { status: true });
    if (p.endsWith('/stream')) {
      // n chunks of size bytes, each byte the chunk's number as a digit.
      const n = Number(url.searchParams.get('n') ?? '3');
      const size = Number(url.searchParams.get('size') ?? '10');
      res.writeHead(200, { 'content-type': 'application/octet-stream' });
      let i = 0;
      const next = () => {
        if (i === n) return res.end();
        res.write(Buffer.alloc(size, String(i % 10)));
        i += 1;
        setTimeout(next, 20);
      };
      return next();
    }
    if (p.endsWith('/hang')) return; // never answers
    if (p.startsWith('/files/')) {
      const file = path.join(filesDir, path.basename(p));
      if (!fs.existsSync(file)) return answer(res, 404, { missing: true });
      res.writeHead(200, { 'content-type': 'application/octet-stream' });
      return res.end(fs.readFileSync(file));
    }
    return answer(res, 404, { unknown: p });
  });
});

server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`${server.address().port}\n`);
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();

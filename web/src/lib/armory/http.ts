// The publisher's requests through the shell's HTTP client.
import { posli } from '../shell/http';
import { LIMIT_MS, type HttpGet } from './vydavatel';

export const shellGet: HttpGet = async (url, init) => {
  const r = await posli(url, { method: 'GET', headers: init.headers, connectTimeout: init.connectTimeout, timeout: LIMIT_MS });
  return { ok: r.status >= 200 && r.status < 300, status: r.status, json: async () => JSON.parse(r.body) };
};

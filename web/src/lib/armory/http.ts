// The publisher's requests through the program's HTTP client.
import { fetch as httpFetch } from '../shell/http';
import type { HttpGet } from './vydavatel';

export const shellGet: HttpGet = async (url, init) => {
  const r = await httpFetch(url, { method: 'GET', headers: init.headers, connectTimeout: init.connectTimeout, signal: init.signal });
  return { ok: r.ok, status: r.status, json: () => r.json() };
};

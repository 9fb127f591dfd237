import { afterEach, describe, expect, it } from 'vitest';
import { useBridge } from '../most';
import { fetch } from './http';
import { check } from './updater';

type Call = [string, Record<string, unknown>];

// A stand-in for the program's side: answers by command, records every call.
function standIn(answers: Record<string, (args: Record<string, unknown>) => unknown>): Call[] {
  const calls: Call[] = [];
  useBridge({
    async invoke(name, args) {
      const a = args as Record<string, unknown>;
      calls.push([name, a]);
      const answer = answers[name];
      if (!answer) return null;
      return answer(a);
    },
    listen: () => () => undefined
  });
  return calls;
}

const head = (status: number) => () => ({ status, statusText: 'OK', url: 'https://a.test/final', headers: [['etag', '"e1"']], rid: 7 });

afterEach(() => useBridge(undefined));

describe('fetch over the bridge', () => {
  it('sends method, headers (an empty Origin kept), body and options, and streams the body', async () => {
    const chunks = [{ data: btoa('hel'), done: false }, { data: btoa('lo'), done: true }];
    const calls = standIn({
      'plugin:http|fetch': () => 7,
      'plugin:http|fetch_send': head(200),
      'plugin:http|fetch_read_body': () => chunks.shift()
    });
    const r = await fetch('https://a.test/x', {
      method: 'put',
      body: '{"a":1}',
      headers: { Origin: '', 'X-ZV-Build': 'b' },
      connectTimeout: 10000
    });
    expect(r.status).toBe(200);
    expect(r.url).toBe('https://a.test/final');
    expect(r.headers.get('etag')).toBe('"e1"');
    expect(await r.text()).toBe('hello');
    const config = calls[0][1].clientConfig as Record<string, unknown>;
    expect(config.method).toBe('PUT');
    expect(config.url).toBe('https://a.test/x');
    expect(config.headers).toEqual([
      ['Origin', ''],
      ['X-ZV-Build', 'b'],
      ['Content-Type', 'text/plain;charset=UTF-8']
    ]);
    expect(atob(config.data as string)).toBe('{"a":1}');
    expect(config.connectTimeout).toBe(10000);
  });

  it.each([204, 304])('gives status %i no body and frees the request', async (status) => {
    const calls = standIn({ 'plugin:http|fetch': () => 7, 'plugin:http|fetch_send': head(status) });
    const r = await fetch('https://a.test/x');
    expect(r.status).toBe(status);
    expect(r.body).toBeNull();
    expect(calls.map((c) => c[0])).toContain('plugin:http|fetch_cancel_body');
  });

  it('cancels the request on abort and rejects with an AbortError', async () => {
    let reject: (e: unknown) => void = () => undefined;
    const calls = standIn({
      'plugin:http|fetch': () => 7,
      'plugin:http|fetch_send': () => new Promise((_, r) => (reject = r)),
      'plugin:http|fetch_cancel': () => {
        reject('the request was cancelled');
        return null;
      }
    });
    const abort = new AbortController();
    const pending = fetch('https://a.test/x', { signal: abort.signal });
    await new Promise((r) => setTimeout(r, 5));
    abort.abort();
    await expect(pending).rejects.toMatchObject({ name: 'AbortError' });
    expect(calls.map((c) => c[0])).toContain('plugin:http|fetch_cancel');
  });

  it('passes the program refusal on as the error text', async () => {
    standIn({
      'plugin:http|fetch': () => {
        throw 'url not allowed on the configured scope: https://evil.test/';
      }
    });
    await expect(fetch('https://evil.test/')).rejects.toMatchObject({
      text: 'url not allowed on the configured scope: https://evil.test/'
    });
  });
});

describe('updater over the bridge', () => {
  it('answers null without an update and an Update whose calls name its id', async () => {
    let meta: unknown = null;
    const calls = standIn({ 'plugin:updater|check': () => meta });
    expect(await check()).toBeNull();
    meta = { rid: 3, currentVersion: '0.5.11', version: '0.5.12', date: null, body: 'notes', rawJson: {} };
    const u = await check({ headers: { 'X-ZV-Build': 'b' }, timeout: 8000 });
    expect(u?.version).toBe('0.5.12');
    await u?.download();
    await u?.install();
    expect(calls[1][1]).toEqual({ headers: [['X-ZV-Build', 'b']], timeout: 8000 });
    expect(calls.slice(2)).toEqual([
      ['plugin:updater|download', { rid: 3 }],
      ['plugin:updater|install', { rid: 3 }]
    ]);
  });
});

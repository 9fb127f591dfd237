// fetch through the program's HTTP client: the pages reach outside servers
// only this way, and only the addresses the program's scope allows (the
// program refuses every other one, redirects included). The same shape as
// the web's fetch, plus the client's own options.

import { invoke } from '../most';
import { base64ToBytes, bytesToBase64 } from './base64';

export interface ClientOptions {
  // Milliseconds to wait for the connection.
  connectTimeout?: number;
  // Redirects followed before the request fails; 0 answers a redirect as it is.
  maxRedirections?: number;
}

interface SendAnswer {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

interface BodyAnswer {
  data: string;
  done: boolean;
}

// Statuses whose answer has no body by definition.
const NULL_BODY = new Set([101, 103, 204, 205, 304]);

function abortError(): DOMException {
  return new DOMException('Request cancelled', 'AbortError');
}

// Read from init directly: a Request object would silently drop the
// headers the web forbids pages to set, such as an empty Origin.
function headerList(init: HeadersInit | undefined): [string, string][] {
  if (!init) return [];
  if (init instanceof Headers) return [...init.entries()];
  if (Array.isArray(init)) return init.map(([k, v]) => [String(k), String(v)]);
  return Object.entries(init).map(([k, v]) => [k, String(v)]);
}

export async function fetch(input: URL | Request | string, init?: RequestInit & ClientOptions): Promise<Response> {
  const signal = init?.signal ?? (input instanceof Request ? input.signal : undefined);
  if (signal?.aborted) throw abortError();

  const request = new Request(input, init);
  const method = request.method.toUpperCase();
  const headers = headerList(init?.headers ?? (input instanceof Request ? input.headers : undefined));
  let data: string | null = null;
  if (init?.body != null || (input instanceof Request && input.body != null)) {
    const bytes = new Uint8Array(await request.arrayBuffer());
    data = bytesToBase64(bytes);
    const type = request.headers.get('content-type');
    if (type && !headers.some(([k]) => k.toLowerCase() === 'content-type')) headers.push(['Content-Type', type]);
  }

  const rid = await invoke<number>('plugin:http|fetch', {
    clientConfig: {
      method,
      url: request.url,
      headers,
      data,
      connectTimeout: init?.connectTimeout ?? null,
      maxRedirections: init?.maxRedirections ?? null
    }
  });

  let cancelled = false;
  const onAbort = () => {
    cancelled = true;
    void invoke('plugin:http|fetch_cancel', { rid }).catch(() => undefined);
  };
  signal?.addEventListener('abort', onAbort, { once: true });

  let head: SendAnswer;
  try {
    head = await invoke<SendAnswer>('plugin:http|fetch_send', { rid });
  } catch (e) {
    signal?.removeEventListener('abort', onAbort);
    if (cancelled) throw abortError();
    throw e;
  }

  if (NULL_BODY.has(head.status)) {
    signal?.removeEventListener('abort', onAbort);
    void invoke('plugin:http|fetch_cancel_body', { rid: head.rid }).catch(() => undefined);
    return answer(null, head);
  }

  const body = new ReadableStream<Uint8Array>({
    async pull(controller) {
      try {
        const chunk = await invoke<BodyAnswer>('plugin:http|fetch_read_body', { rid: head.rid });
        if (chunk.data) controller.enqueue(base64ToBytes(chunk.data));
        if (chunk.done) {
          signal?.removeEventListener('abort', onAbort);
          controller.close();
        }
      } catch (e) {
        signal?.removeEventListener('abort', onAbort);
        controller.error(cancelled ? abortError() : e);
      }
    },
    cancel() {
      signal?.removeEventListener('abort', onAbort);
      void invoke('plugin:http|fetch_cancel_body', { rid: head.rid }).catch(() => undefined);
    }
  });
  return answer(body, head);
}

function answer(body: ReadableStream<Uint8Array> | null, head: SendAnswer): Response {
  const res = new Response(body, { status: head.status, statusText: head.statusText, headers: head.headers });
  // Response.url cannot be given to the constructor.
  Object.defineProperty(res, 'url', { value: head.url });
  return res;
}

export interface HttpPozadavek {
  method?: 'GET' | 'POST' | 'PUT' | 'DELETE';
  headers?: Record<string, string>;
  body?: string;
  connectTimeout?: number;
  // The whole request, connection included.
  timeout?: number;
}

export interface HttpOdpoved {
  status: number;
  body: string;
}

// A request whose answer is read whole as text, with a time limit over all of it.
export async function posli(url: string, p: HttpPozadavek = {}): Promise<HttpOdpoved> {
  const abort = new AbortController();
  const limit = p.timeout && p.timeout > 0 ? setTimeout(() => abort.abort(), p.timeout) : undefined;
  try {
    const r = await fetch(url, { method: p.method ?? 'GET', headers: p.headers, body: p.body, connectTimeout: p.connectTimeout, signal: abort.signal });
    return { status: r.status, body: await r.text() };
  } catch (e) {
    if (abort.signal.aborted) throw new Error('timeout');
    throw e;
  } finally {
    clearTimeout(limit);
  }
}

// The shell's HTTP client: outside services are reached through the program, not the page's own
// network stack, so the page's security policy can stay closed. A request is opened (fetch), sent
// (fetch_send) and its body read (fetch_read_body); a time limit cancels it.
import { invoke } from '../most';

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

function text(body: unknown): string {
  if (typeof body === 'string') return body;
  if (body instanceof ArrayBuffer) return new TextDecoder().decode(body);
  if (Array.isArray(body)) return new TextDecoder().decode(new Uint8Array(body as number[]));
  return '';
}

export async function posli(url: string, p: HttpPozadavek = {}): Promise<HttpOdpoved> {
  const rid = await invoke<number>('plugin:http|fetch', {
    clientConfig: {
      method: p.method ?? 'GET',
      url,
      headers: Object.entries(p.headers ?? {}),
      data: p.body === undefined ? null : Array.from(new TextEncoder().encode(p.body)),
      connectTimeout: p.connectTimeout ?? null
    }
  });
  let casovac: ReturnType<typeof setTimeout> | undefined;
  const limit =
    p.timeout && p.timeout > 0
      ? new Promise<never>((_, odmitni) => {
          casovac = setTimeout(() => {
            void invoke('plugin:http|fetch_cancel', { rid }).catch(() => {});
            odmitni(new Error('timeout'));
          }, p.timeout);
        })
      : null;
  const prubeh = (async () => {
    const o = await invoke<{ status: number; rid: number }>('plugin:http|fetch_send', { rid });
    const body = await invoke<unknown>('plugin:http|fetch_read_body', { rid: o.rid });
    return { status: o.status, body: text(body) };
  })();
  try {
    return await (limit ? Promise.race([prubeh, limit]) : prubeh);
  } finally {
    clearTimeout(casovac);
  }
}

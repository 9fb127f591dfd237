// The shell's HTTP client: outside services are reached through the program, not the page's own
// network stack, so the page's security policy can stay closed.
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

export function posli(url: string, p: HttpPozadavek = {}): Promise<HttpOdpoved> {
  return invoke<HttpOdpoved>('plugin:http|fetch', { url, ...p });
}

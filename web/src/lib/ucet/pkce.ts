// The proof values of a browser sign-in (authorisation code with PKCE, method S256).

export function base64url(bytes: Uint8Array): string {
  let bin = '';
  for (const b of bytes) bin += String.fromCharCode(b);
  return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export interface Crypto {
  getRandomValues<T extends ArrayBufferView | null>(array: T): T;
  subtle: { digest(algorithm: string, data: BufferSource): Promise<ArrayBuffer> };
}

export async function makeProof(c: Crypto): Promise<{ verifier: string; challenge: string; state: string }> {
  const verifier = base64url(c.getRandomValues(new Uint8Array(32)));
  const digest = await c.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  const state = base64url(c.getRandomValues(new Uint8Array(32)));
  return { verifier, challenge: base64url(new Uint8Array(digest)), state };
}

export function signInUrl(web: string, jazyk: string, port: number, state: string, challenge: string): string {
  const q = new URLSearchParams({ port: String(port), state, challenge });
  return `${web}/${jazyk}/aplikace/prihlasit?${q.toString()}`;
}

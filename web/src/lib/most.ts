// The one way page code reaches the program: commands by name with JSON
// arguments, and events sent to every window. The shell injects its side of
// the bridge into our own top frame only; without it (a plain browser, tests)
// a stand-in can be installed with useBridge.

export interface Bridge {
  invoke(name: string, args: unknown): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __ZV__?: Bridge;
  }
}

let standIn: Bridge | undefined;

export function useBridge(bridge: Bridge | undefined): void {
  standIn = bridge;
}

function bridge(): Bridge {
  const b = standIn ?? window.__ZV__;
  if (!b) throw new CommandError('', 'the program bridge is not available');
  return b;
}

// A refused or failed call: `text` is the program's error text as sent.
export class CommandError extends Error {
  constructor(
    readonly command: string,
    readonly text: string
  ) {
    super(text);
  }

  // "kod:<code>" or "kod:<code>|<detail>"; undefined for any other text.
  get code(): string | undefined {
    const m = /^kod:([^|]*)/.exec(this.text);
    return m ? m[1] : undefined;
  }
}

export async function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await bridge().invoke(name, args)) as T;
  } catch (e) {
    if (e instanceof CommandError) throw e;
    const text = typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
    throw new CommandError(name, text.replace(/^Error: /, ''));
  }
}

export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  return bridge().listen(event, (p) => handler(p as T));
}

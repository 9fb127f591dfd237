// The fake program bridge for browser tests, installed with page.addInitScript(fakeBridge, setup).
// The function is serialised into the page, so it must not use anything from outside its own body.

export interface FakeBridgeSetup {
  // Answers of program commands by name: a value, or { chyba: text } for a refused call.
  odpovedi?: Record<string, unknown>;
  // Store files to start with: file name -> key -> value (only when the page has none kept yet).
  uloziste?: Record<string, Record<string, unknown>>;
  // Local storage to start with (only on the first load of the test).
  lokalni?: Record<string, string>;
  // Shortcuts another program holds: registering them fails.
  obsazene?: string[];
  // Milliseconds a command waits before it answers (a slow program start).
  zpozdeni?: Record<string, number>;
  // Window state the window commands report.
  okno?: { maximalizovane?: boolean; viditelne?: boolean; minimalizovane?: boolean };
}

export interface FakeCall {
  name: string;
  args: unknown;
}

declare global {
  interface Window {
    __fake: {
      volani: FakeCall[];
      posli(event: string, payload: unknown): void;
      // One payload object for every listener, without the per-listener copy (benchmarks).
      posliBezKopie(event: string, payload: unknown): void;
      uloziste(): Record<string, Record<string, unknown>>;
      odpovez(name: string, value: unknown): void;
      schranka: string[];
    };
  }
}

export function fakeBridge(setup: FakeBridgeSetup): void {
  const KLIC_ULOZISTE = '__fake-uloziste';
  const KLIC_START = '__fake-start';
  const odpovedi: Record<string, unknown> = {
    'plugin:app|version': '0.5.11',
    boj_stav: { bezi: false, npcap: true },
    spusteni_stav: false,
    ...(setup.odpovedi ?? {})
  };
  // Store files and first local storage survive a reload, as the shell's files and the webview's storage do.
  if (!sessionStorage.getItem(KLIC_START)) {
    sessionStorage.setItem(KLIC_START, '1');
    for (const [k, v] of Object.entries(setup.lokalni ?? {})) localStorage.setItem(k, v);
    localStorage.setItem(KLIC_ULOZISTE, JSON.stringify(setup.uloziste ?? {}));
  }
  const nactiSoubory = (): Record<string, Record<string, unknown>> => {
    try {
      return JSON.parse(localStorage.getItem(KLIC_ULOZISTE) ?? '{}');
    } catch {
      return {};
    }
  };
  const soubory = nactiSoubory();
  const ulozSoubory = () => localStorage.setItem(KLIC_ULOZISTE, JSON.stringify(soubory));
  const otevrene = new Map<number, string>();
  let dalsiRid = 1;
  const okno = { maximalizovane: false, viditelne: true, minimalizovane: false, ...(setup.okno ?? {}) };
  const volani: FakeCall[] = [];
  const posluchaci = new Map<string, Set<(p: unknown) => void>>();
  const zkratky = new Set<string>();
  const schranka: string[] = [];
  // The shell's HTTP client is a real fetch from the page (to the tests' loopback services).
  const pozadavky = new Map<number, { method?: string; url: string; headers?: [string, string][] }>();
  const tela = new Map<number, string>();

  const posli = (event: string, payload: unknown) => {
    for (const h of [...(posluchaci.get(event) ?? [])]) h(JSON.parse(JSON.stringify(payload ?? null)));
  };

  const soubor = (a: Record<string, unknown>): Record<string, unknown> => {
    const jmeno = otevrene.get(Number(a.rid));
    if (!jmeno) throw 'store: unknown resource id';
    return (soubory[jmeno] ??= {});
  };

  const obsluz = (name: string, a: Record<string, unknown>): unknown => {
    switch (name) {
      case 'plugin:store|load':
      case 'plugin:store|get_store': {
        const rid = dalsiRid++;
        otevrene.set(rid, String(a.path));
        return rid;
      }
      case 'plugin:store|get': {
        const s = soubor(a);
        const key = String(a.key);
        return key in s ? [s[key], true] : [null, false];
      }
      case 'plugin:store|set':
        soubor(a)[String(a.key)] = a.value;
        return null;
      case 'plugin:store|keys':
        return Object.keys(soubor(a));
      case 'plugin:clipboard-manager|write_text':
        schranka.push(String(a.text));
        return null;
      case 'plugin:http|fetch': {
        const rid = dalsiRid++;
        pozadavky.set(rid, a.clientConfig as { url: string });
        return rid;
      }
      case 'plugin:http|fetch_send': {
        const p = pozadavky.get(Number(a.rid));
        if (!p) throw 'http: unknown request';
        // Origin is the browser's to set; the shell sends it as asked.
        const hlavicky = Object.fromEntries((p.headers ?? []).filter(([k]) => k.toLowerCase() !== 'origin'));
        return fetch(p.url, { method: p.method ?? 'GET', headers: hlavicky }).then(async (r) => {
          const rid = dalsiRid++;
          tela.set(rid, await r.text());
          return { status: r.status, statusText: r.statusText, url: r.url, headers: [], rid };
        });
      }
      case 'plugin:http|fetch_read_body':
        return tela.get(Number(a.rid)) ?? '';
      case 'plugin:http|fetch_cancel':
        return null;
      case 'plugin:store|delete':
        return delete soubor(a)[String(a.key)];
      case 'plugin:store|save':
        ulozSoubory();
        return null;
      case 'plugin:event|emit':
      case 'plugin:event|emit_to':
        posli(String(a.event), a.payload);
        return null;
      case 'plugin:window|is_maximized':
        return okno.maximalizovane;
      case 'plugin:window|is_visible':
        return okno.viditelne;
      case 'plugin:window|is_minimized':
        return okno.minimalizovane;
      case 'plugin:window|toggle_maximize':
      case 'plugin:window|internal_toggle_maximize':
        okno.maximalizovane = !okno.maximalizovane;
        window.dispatchEvent(new Event('resize'));
        return null;
      case 'plugin:global-shortcut|register':
        for (const s of (a.shortcuts as string[]) ?? []) {
          if (zkratky.has(s) || (setup.obsazene ?? []).includes(s)) throw `shortcut ${s} is already registered`;
          zkratky.add(s);
        }
        return null;
      case 'plugin:global-shortcut|unregister':
        for (const s of (a.shortcuts as string[]) ?? []) zkratky.delete(s);
        return null;
      case 'plugin:global-shortcut|unregister_all':
        zkratky.clear();
        return null;
    }
    if (name in odpovedi) {
      const o = odpovedi[name] as { chyba?: string } | null;
      // A refusal is an object of "chyba" alone: records such as MeterStatus carry a "chyba" member of their own.
      if (o && typeof o === 'object' && 'chyba' in o && Object.keys(o).length === 1) throw o.chyba;
      return odpovedi[name];
    }
    if (name.startsWith('plugin:')) return null;
    throw `unknown command ${name}`;
  };

  Object.defineProperty(window, '__ZV__', {
    value: Object.freeze({
      invoke: async (name: string, args: unknown) => {
        volani.push({ name, args: JSON.parse(JSON.stringify(args ?? {})) });
        const ms = setup.zpozdeni?.[name];
        if (ms) await new Promise((hotovo) => setTimeout(hotovo, ms));
        return obsluz(name, (args ?? {}) as Record<string, unknown>);
      },
      listen: (event: string, handler: (p: unknown) => void) => {
        let group = posluchaci.get(event);
        if (!group) posluchaci.set(event, (group = new Set()));
        group.add(handler);
        return () => group.delete(handler);
      }
    })
  });
  window.__fake = {
    volani,
    posli,
    posliBezKopie: (event, payload) => {
      for (const h of [...(posluchaci.get(event) ?? [])]) h(payload);
    },
    uloziste: () => JSON.parse(JSON.stringify(soubory)),
    odpovez: (name, value) => {
      odpovedi[name] = value;
    },
    schranka
  };
}

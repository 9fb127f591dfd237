// The fake program bridge for browser tests, installed with page.addInitScript(fakeBridge, setup).
// The function is serialised into the page, so it must not use anything from outside its own body.

export interface FakeBridgeSetup {
  // Answers of program commands by name: a value, or { chyba: text } for a refused call.
  odpovedi?: Record<string, unknown>;
  // Store files to start with: file name -> key -> value (only when the page has none kept yet).
  uloziste?: Record<string, Record<string, unknown>>;
  // Local storage to start with (only on the first load of the test).
  lokalni?: Record<string, string>;
  // Window state the window commands report.
  // Shortcuts another program holds: registering them fails.
  obsazene?: string[];
  // Milliseconds a command waits before it answers (a slow program start).
  zpozdeni?: Record<string, number>;
  okno?: { maximalizovane?: boolean; viditelne?: boolean; minimalizovane?: boolean };
  // The window's geometry in physical pixels and the monitors, for the overlay windows.
  geometrie?: { x: number; y: number; sirka: number; vyska: number; meritko?: number; monitory?: { x: number; y: number; sirka: number; vyska: number }[] };
  // The loopback fake service: a request to https://<host>/<path> goes to <sluzba>/<host>/<path>.
  sluzba?: string;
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
      http: { method: string; url: string; headers: [string, string][] }[];
      schranka: string[];
      // Moves or resizes the fake window, as the user dragging it would.
      geometrie(zmena: Partial<{ x: number; y: number; sirka: number; vyska: number }>): unknown;
    };
  }
}

export function fakeBridge(setup: FakeBridgeSetup): void {
  // Only our own top frame gets the bridge, as in the shell; embedded pages of other sites get none.
  if (window.top !== window) return;
  const KLIC_ULOZISTE = '__fake-uloziste';
  const KLIC_START = '__fake-start';
  const odpovedi: Record<string, unknown> = {
    'plugin:app|version': '0.5.11',
    boj_stav: { bezi: false, npcap: true },
    spusteni_stav: false,
    ...(setup.odpovedi ?? {})
  };
  // Store files and first local storage survive a reload, as the shell's files and the webview's storage do.
  // Marked in local storage, so that every page of the context (main and overlays) shares the first state.
  if (!localStorage.getItem(KLIC_START)) {
    localStorage.setItem(KLIC_START, '1');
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
  // The clipboard: what was written, the last entry is what a read gives.
  const schranka: string[] = [];
  const pozadavky = new Map<number, { method: string; url: string; headers: [string, string][]; data: string | null }>();
  const tela = new Map<number, Uint8Array>();
  const http: { method: string; url: string; headers: [string, string][] }[] = [];

  // Headers a page may not set itself; the program's client sends them, the browser would refuse them.
  const zakazane = new Set(['origin', 'host', 'connection', 'content-length']);
  const odesli = async (rid: number) => {
    const c = pozadavky.get(rid);
    pozadavky.delete(rid);
    if (!c) throw 'http: unknown request';
    http.push({ method: c.method, url: c.url, headers: c.headers });
    const u = new URL(c.url);
    const telo = c.data ? Uint8Array.from(atob(c.data), (z) => z.charCodeAt(0)) : undefined;
    // A test's own loopback service is asked directly; any outside host goes to the fake service.
    const cil = u.hostname === '127.0.0.1' ? c.url : `${setup.sluzba}/${u.host}${u.pathname}${u.search}`;
    const r = await fetch(cil, {
      method: c.method,
      headers: c.headers.filter(([k]) => !zakazane.has(k.toLowerCase())),
      body: telo
    });
    const bajty = new Uint8Array(await r.arrayBuffer());
    const telaRid = dalsiRid++;
    tela.set(telaRid, bajty);
    return { status: r.status, statusText: r.statusText, url: c.url, headers: [...r.headers.entries()], rid: telaRid };
  };
  const precti = (rid: number) => {
    const b = tela.get(rid) ?? new Uint8Array();
    tela.delete(rid);
    let text = '';
    for (let i = 0; i < b.length; i += 0x8000) text += String.fromCharCode(...b.subarray(i, i + 0x8000));
    return { data: btoa(text), done: true };
  };

  const dorucit = (event: string, payload: unknown) => {
    for (const h of [...(posluchaci.get(event) ?? [])]) h(JSON.parse(JSON.stringify(payload ?? null)));
  };
  // Page events reach the other pages of the context, as the shell relays them between windows.
  const kanal = new BroadcastChannel('__fake-udalosti');
  kanal.onmessage = (m: MessageEvent<{ event: string; payload: unknown }>) => dorucit(m.data.event, m.data.payload);
  const posli = (event: string, payload: unknown) => dorucit(event, payload);
  const posliVsem = (event: string, payload: unknown) => {
    dorucit(event, payload);
    kanal.postMessage({ event, payload: JSON.parse(JSON.stringify(payload ?? null)) });
  };
  // A page of its own (an overlay window) may set window.__fakeGeometrie in a later init script.
  type Geometrie = { x: number; y: number; sirka: number; vyska: number; meritko: number; monitory: { x: number; y: number; sirka: number; vyska: number }[] };
  let geometrie: Geometrie | undefined;
  const geo = (): Geometrie =>
    (geometrie ??= {
      x: 0, y: 0, sirka: 280, vyska: 160, meritko: 1, monitory: [{ x: 0, y: 0, sirka: 1920, vyska: 1080 }],
      ...(setup.geometrie ?? {}),
      ...((window as unknown as { __fakeGeometrie?: Partial<Geometrie> }).__fakeGeometrie ?? {})
    });
  const monitor = (m: { x: number; y: number; sirka: number; vyska: number }) => ({
    name: 'fake', position: { x: m.x, y: m.y }, size: { width: m.sirka, height: m.vyska },
    workArea: { position: { x: m.x, y: m.y }, size: { width: m.sirka, height: m.vyska } }, scaleFactor: geo().meritko
  });

  const soubor = (a: Record<string, unknown>): Record<string, unknown> => {
    const jmeno = otevrene.get(Number(a.rid));
    if (!jmeno) throw 'store: unknown resource id';
    return (soubory[jmeno] ??= {});
  };

  const obsluz = (name: string, a: Record<string, unknown>): unknown => {
    switch (name) {
      case 'plugin:http|fetch': {
        const rid = dalsiRid++;
        pozadavky.set(rid, a.clientConfig as { method: string; url: string; headers: [string, string][]; data: string | null });
        return rid;
      }
      case 'plugin:http|fetch_send':
        return odesli(Number(a.rid));
      case 'plugin:http|fetch_read_body':
        return precti(Number(a.rid));
      case 'plugin:http|fetch_cancel':
      case 'plugin:http|fetch_cancel_body':
        pozadavky.delete(Number(a.rid));
        tela.delete(Number(a.rid));
        return null;
      case 'plugin:clipboard-manager|write_text':
        schranka.push(String(a.text));
        return null;
      case 'plugin:clipboard-manager|read_text':
        return schranka[schranka.length - 1] ?? '';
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
      case 'plugin:store|delete':
        return delete soubor(a)[String(a.key)];
      case 'plugin:store|save':
        ulozSoubory();
        return null;
      case 'plugin:event|emit':
      case 'plugin:event|emit_to':
        posliVsem(String(a.event), a.payload);
        return null;
      case 'plugin:window|scale_factor':
        return geo().meritko;
      case 'plugin:window|outer_position':
      case 'plugin:window|inner_position':
        return { x: geo().x, y: geo().y };
      case 'plugin:window|inner_size':
      case 'plugin:window|outer_size':
        return { width: geo().sirka, height: geo().vyska };
      case 'plugin:window|available_monitors':
        return geo().monitory.map(monitor);
      case 'plugin:window|set_position': {
        const v = (a.value as { Logical?: { x: number; y: number } }).Logical;
        if (v) Object.assign(geo(), { x: v.x * geo().meritko, y: v.y * geo().meritko });
        return null;
      }
      case 'plugin:window|set_size': {
        const v = (a.value as { Logical?: { width: number; height: number } }).Logical;
        if (v) Object.assign(geo(), { sirka: v.width * geo().meritko, vyska: v.height * geo().meritko });
        return null;
      }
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
    http,
    schranka,
    geometrie: (zmena) => Object.assign(geo(), zmena),
    odpovez: (name, value) => {
      odpovedi[name] = value;
    }
  };
}

// A fake of the shell's facilities for browser tests, installed with
// page.addInitScript(fakeShell, setup) in every page of the test's browser
// context. Pages of one context share what the real windows share: the
// store files (kept in the context's local storage), and events relayed
// between windows with BroadcastChannel. Opener, clipboard, notification,
// process and updater calls are recorded in window.__zvFake; HTTP requests
// go to a loopback fake service instead of the outside host.
//
// The function is serialised into the page: it must use nothing from outside its own body.

export interface FakeShellSetup {
  // This page's window label; by default `overlay-<id>` on the route /overlay, else `main`.
  label?: string;
  // Program commands (and facility commands to override): a value, or { error: text } for a refused call.
  commands?: Record<string, unknown>;
  // Store files at the start of the context: file name -> key -> value.
  store?: Record<string, Record<string, unknown>>;
  // The loopback fake service, e.g. "http://127.0.0.1:4010": a request for https://host/path?q goes to
  // <http>/path?q with the original address in the header x-zv-url.
  http?: string;
  clipboard?: string;
  notificationPermission?: 'granted' | 'denied';
  // What the updater's check answers (null: no update).
  update?: { version: string; date?: string | null; body?: string } | null;
  monitors?: { x: number; y: number; width: number; height: number; scale?: number }[];
  // The window's outer position and inner size in logical pixels, and its scale factor.
  window?: { x?: number; y?: number; width?: number; height?: number; scale?: number; title?: string };
}

export interface FakeShellCall {
  window: string;
  name: string;
  args: Record<string, unknown>;
}

export interface FakeShellRecord {
  calls: FakeShellCall[];
  opened: string[];
  revealed: string[];
  clipboardWrites: string[];
  notifications: { title: string; body: string }[];
  process: string[];
  updater: string[];
  // Events to this page only, as the program sends them.
  emit(event: string, payload: unknown): void;
  // A registered global shortcut pressed and released.
  press(shortcut: string): boolean;
  storeFiles(): Record<string, Record<string, unknown>>;
  window: { x: number; y: number; width: number; height: number; ignoreCursor: boolean; visible: boolean };
}

declare global {
  interface Window {
    __zvFake: FakeShellRecord;
  }
}

export function fakeShell(setup: FakeShellSetup): void {
  const STORE_KEY = '__zv-fake-shell-store';
  const params = new URLSearchParams(location.search);
  const label =
    setup.label ?? (location.pathname.startsWith('/overlay') ? `overlay-${params.get('id') ?? 'timer'}` : 'main');
  const copy = <T>(v: T): T => (v === undefined ? (null as T) : JSON.parse(JSON.stringify(v)));

  if (localStorage.getItem(STORE_KEY) === null) localStorage.setItem(STORE_KEY, JSON.stringify(setup.store ?? {}));
  const files = (): Record<string, Record<string, unknown>> => {
    try {
      return JSON.parse(localStorage.getItem(STORE_KEY) ?? '{}');
    } catch {
      return {};
    }
  };
  const handles = new Map<number, string>();
  const handleOf = (name: string): number => {
    // One handle per file, the same in every window: derived from the name.
    let h = 7;
    for (const c of name) h = (h * 31 + c.charCodeAt(0)) % 1_000_000;
    handles.set(h + 1, name);
    return h + 1;
  };
  const withFile = <T>(a: Record<string, unknown>, f: (values: Record<string, unknown>) => T, save = false): T => {
    const name = handles.get(Number(a.rid));
    if (name === undefined) throw `no open store with the handle ${String(a.rid)}`;
    const all = files();
    const values = (all[name] ??= {});
    const out = f(values);
    if (save) localStorage.setItem(STORE_KEY, JSON.stringify(all));
    return out;
  };
  const checkName = (name: unknown): string => {
    if (typeof name !== 'string' || name === '' || name === '.' || name === '..' || /[/\\:*?"<>|\0]/.test(name))
      throw `the store name "${String(name)}" must be a plain file name in the store folder`;
    return name;
  };

  const listeners = new Map<string, Set<(p: unknown) => void>>();
  const deliver = (event: string, payload: unknown) => {
    for (const h of [...(listeners.get(event) ?? [])]) {
      try {
        h(copy(payload));
      } catch (e) {
        console.error(e);
      }
    }
  };
  const events = new BroadcastChannel('__zv-fake-shell-events');
  events.onmessage = (m: MessageEvent<{ event: string; payload: unknown; target: string | null }>) => {
    if (m.data.target === null || m.data.target === label) deliver(m.data.event, m.data.payload);
  };
  const send = (event: string, payload: unknown, target: string | null) => {
    if (target === null || target === label) deliver(event, payload);
    events.postMessage({ event, payload: copy(payload), target });
  };

  const shortcuts = new Set<string>();
  const norm = (s: string) =>
    s
      .split('+')
      .map((p) => p.trim().toLowerCase())
      .sort()
      .join('+');

  const win = {
    x: setup.window?.x ?? 100,
    y: setup.window?.y ?? 100,
    width: setup.window?.width ?? 1000,
    height: setup.window?.height ?? 680,
    ignoreCursor: false,
    visible: true,
    minimized: false,
    maximized: false
  };
  const scale = setup.window?.scale ?? 1;
  const px = (v: number) => Math.round(v * scale);
  const monitors = (setup.monitors ?? [{ x: 0, y: 0, width: 1920, height: 1080 }]).map((m, i) => {
    const s = m.scale ?? 1;
    const position = { x: Math.round(m.x * s), y: Math.round(m.y * s) };
    const size = { width: Math.round(m.width * s), height: Math.round(m.height * s) };
    return { name: `fake-${i}`, position, size, workArea: { position, size }, scaleFactor: s };
  });

  let clipboard = setup.clipboard ?? '';
  const record: FakeShellRecord = {
    calls: [],
    opened: [],
    revealed: [],
    clipboardWrites: [],
    notifications: [],
    process: [],
    updater: [],
    emit: (event, payload) => deliver(event, payload),
    press: (shortcut) => {
      const found = [...shortcuts].find((s) => norm(s) === norm(shortcut));
      if (!found) return false;
      deliver('global-shortcut', { shortcut: found, state: 'Pressed' });
      deliver('global-shortcut', { shortcut: found, state: 'Released' });
      return true;
    },
    storeFiles: () => files(),
    window: win
  };

  type Req = { url: string; method: string; headers: [string, string][]; data: string | null };
  const requests = new Map<number, { req: Req; abort: AbortController; body?: Uint8Array }>();
  let nextRid = 1;
  const toBase64 = (bytes: Uint8Array) => {
    let s = '';
    for (const b of bytes) s += String.fromCharCode(b);
    return btoa(s);
  };

  const handle = async (name: string, a: Record<string, unknown>): Promise<unknown> => {
    const override = setup.commands?.[name];
    if (override !== undefined) {
      if (override && typeof override === 'object' && 'error' in override) throw (override as { error: string }).error;
      return copy(override);
    }
    switch (name) {
      case 'plugin:app|version':
        return '0.5.11';
      case 'plugin:app|identifier':
        return 'cz.brindlemoor.app';
      case 'plugin:app|shell_version':
        return 'fake shell';

      case 'plugin:store|load':
        return handleOf(checkName(a.path));
      case 'plugin:store|get_store':
        return checkName(a.path) in files() ? handleOf(String(a.path)) : null;
      case 'plugin:store|get':
        return withFile(a, (v) => (String(a.key) in v ? [v[String(a.key)], true] : [null, false]));
      case 'plugin:store|set':
        return withFile(a, (v) => void (v[String(a.key)] = copy(a.value)), true) ?? null;
      case 'plugin:store|has':
        return withFile(a, (v) => String(a.key) in v);
      case 'plugin:store|delete':
        return withFile(a, (v) => delete v[String(a.key)], true);
      case 'plugin:store|clear':
      case 'plugin:store|reset':
        return withFile(a, (v) => void Object.keys(v).forEach((k) => delete v[k]), true) ?? null;
      case 'plugin:store|keys':
        return withFile(a, (v) => Object.keys(v));
      case 'plugin:store|values':
        return withFile(a, (v) => Object.values(v));
      case 'plugin:store|entries':
        return withFile(a, (v) => Object.entries(v));
      case 'plugin:store|length':
        return withFile(a, (v) => Object.keys(v).length);
      case 'plugin:store|save':
      case 'plugin:store|reload':
      case 'plugin:resources|close':
        return null;

      case 'plugin:event|listen':
        return nextRid++;
      case 'plugin:event|unlisten':
        return null;
      case 'plugin:event|emit':
        send(String(a.event), a.payload, null);
        return null;
      case 'plugin:event|emit_to': {
        const t = a.target as string | { label?: string };
        send(String(a.event), a.payload, typeof t === 'string' ? t : String(t?.label));
        return null;
      }

      case 'plugin:global-shortcut|register':
        for (const s of (a.shortcuts as string[]) ?? [a.shortcut as string]) {
          if ([...shortcuts].some((x) => norm(x) === norm(s))) throw `the shortcut ${s} is registered already`;
          shortcuts.add(s);
        }
        return null;
      case 'plugin:global-shortcut|unregister':
        for (const s of (a.shortcuts as string[]) ?? [a.shortcut as string])
          for (const x of [...shortcuts]) if (norm(x) === norm(s)) shortcuts.delete(x);
        return null;
      case 'plugin:global-shortcut|unregister_all':
        shortcuts.clear();
        return null;
      case 'plugin:global-shortcut|is_registered':
        return [...shortcuts].some((x) => norm(x) === norm(String(a.shortcut)));

      case 'plugin:notification|is_permission_granted':
        return (setup.notificationPermission ?? 'granted') === 'granted';
      case 'plugin:notification|request_permission':
      case 'plugin:notification|permission_state':
      case 'plugin:notification|check_permissions':
        return setup.notificationPermission ?? 'granted';
      case 'plugin:notification|notify':
      case 'plugin:notification|show': {
        const o = (a.options ?? a) as { title?: string; body?: string };
        if ((setup.notificationPermission ?? 'granted') !== 'granted') throw 'notifications are not permitted';
        record.notifications.push({ title: String(o.title ?? ''), body: String(o.body ?? '') });
        return null;
      }

      case 'plugin:clipboard-manager|read_text':
        return clipboard;
      case 'plugin:clipboard-manager|write_text':
        clipboard = String(a.text);
        record.clipboardWrites.push(clipboard);
        return null;

      case 'plugin:opener|open_url': {
        const url = String(a.url);
        if (!/^(mailto:|tel:|https?:\/\/)[^\s]/i.test(url) || /[\s\0]/.test(url))
          throw `the opener refuses "${url}": only mailto:, tel:, http: and https: addresses may be opened`;
        record.opened.push(url);
        return null;
      }
      case 'plugin:opener|reveal_item_in_dir':
        record.revealed.push(String(a.path));
        return null;

      case 'plugin:process|exit':
        record.process.push(`exit ${Number(a.code ?? 0)}`);
        return null;
      case 'plugin:process|restart':
        record.process.push('restart');
        return null;

      case 'plugin:updater|check':
        record.updater.push('check');
        return setup.update
          ? {
              rid: 1,
              currentVersion: '0.5.11',
              version: setup.update.version,
              date: setup.update.date ?? null,
              body: setup.update.body ?? '',
              rawJson: copy(setup.update)
            }
          : null;
      case 'plugin:updater|download':
      case 'plugin:updater|install':
      case 'plugin:updater|download_and_install':
        record.updater.push(name.slice('plugin:updater|'.length));
        return null;

      case 'plugin:http|fetch': {
        if (!setup.http) throw 'the fake shell has no HTTP service';
        const config = a.clientConfig as Req;
        const rid = nextRid++;
        requests.set(rid, { req: config, abort: new AbortController() });
        return rid;
      }
      case 'plugin:http|fetch_send': {
        const r = requests.get(Number(a.rid));
        if (!r) throw 'no such request';
        const asked = new URL(r.req.url);
        const headers = new Headers(r.req.headers);
        headers.set('x-zv-url', r.req.url);
        const body = r.req.data ? Uint8Array.from(atob(r.req.data), (c) => c.charCodeAt(0)) : undefined;
        const res = await fetch(`${setup.http}${asked.pathname}${asked.search}`, {
          method: r.req.method,
          headers,
          body,
          signal: r.abort.signal
        });
        r.body = new Uint8Array(await res.arrayBuffer());
        return { status: res.status, statusText: res.statusText, url: r.req.url, headers: [...res.headers], rid: a.rid };
      }
      case 'plugin:http|fetch_read_body': {
        const r = requests.get(Number(a.rid));
        if (!r) throw 'no such request';
        requests.delete(Number(a.rid));
        return { data: toBase64(r.body ?? new Uint8Array()), done: true };
      }
      case 'plugin:http|fetch_cancel':
      case 'plugin:http|fetch_cancel_body':
        requests.get(Number(a.rid))?.abort.abort();
        requests.delete(Number(a.rid));
        return null;

      case 'plugin:window|scale_factor':
        return scale;
      case 'plugin:window|outer_position':
      case 'plugin:window|inner_position':
        return { x: px(win.x), y: px(win.y) };
      case 'plugin:window|inner_size':
      case 'plugin:window|outer_size':
        return { width: px(win.width), height: px(win.height) };
      case 'plugin:window|set_position':
      case 'plugin:window|set_size': {
        const v = a.value as Record<string, Record<string, number>>;
        const p = v.Logical ?? v.Physical ?? (v as unknown as Record<string, number>);
        const f = v.Physical ? scale : 1;
        if (name.endsWith('position')) [win.x, win.y] = [p.x / f, p.y / f];
        else [win.width, win.height] = [p.width / f, p.height / f];
        return null;
      }
      case 'plugin:window|available_monitors':
        return copy(monitors);
      case 'plugin:window|primary_monitor':
      case 'plugin:window|current_monitor':
        return copy(monitors[0] ?? null);
      case 'plugin:window|set_ignore_cursor_events':
        win.ignoreCursor = Boolean(a.value);
        return null;
      case 'plugin:window|title':
        return setup.window?.title ?? (label === 'main' ? 'ZV App' : `ZV overlay ${label.slice(8)}`);
      case 'plugin:window|get_all_windows':
        return [label];
      case 'plugin:window|is_visible':
        return win.visible;
      case 'plugin:window|is_minimized':
        return win.minimized;
      case 'plugin:window|is_maximized':
        return win.maximized;
      case 'plugin:window|show':
        win.visible = true;
        return null;
      case 'plugin:window|hide':
        win.visible = false;
        return null;
      case 'plugin:window|minimize':
        win.minimized = true;
        return null;
      case 'plugin:window|unminimize':
        win.minimized = false;
        return null;
      case 'plugin:window|toggle_maximize':
      case 'plugin:window|internal_toggle_maximize':
        win.maximized = !win.maximized;
        return null;
      case 'plugin:window|maximize':
      case 'plugin:window|unmaximize':
        win.maximized = name.endsWith('|maximize');
        return null;
      case 'plugin:window|set_focus':
      case 'plugin:window|close':
      case 'plugin:window|start_dragging':
      case 'plugin:window|start_resize_dragging':
        return null;
    }
    throw `Command ${name} not found`;
  };

  Object.defineProperty(window, '__ZV__', {
    value: Object.freeze({
      invoke: async (name: string, args: unknown) => {
        const a = copy((args ?? {}) as Record<string, unknown>);
        record.calls.push({ window: label, name, args: a });
        return copy(await handle(name, a));
      },
      listen: (event: string, handler: (p: unknown) => void) => {
        let group = listeners.get(event);
        if (!group) listeners.set(event, (group = new Set()));
        group.add(handler);
        return () => group.delete(handler);
      }
    }),
    writable: false,
    configurable: false,
    enumerable: false
  });
  window.__zvFake = record;
}

// The program's updater: check the feed, download the signed file (the
// program checks its signature before anything is written) and install it.
// After an install on Linux the page restarts the program itself; on Windows
// the setup program ends it.

import { invoke } from '../most';

export interface CheckOptions {
  // Sent with the feed request and the download (the build header, for one).
  headers?: HeadersInit;
  // Milliseconds to wait for the connection.
  timeout?: number;
}

interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string;
  rawJson: Record<string, unknown>;
}

export class Update {
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date: string | null;
  // The release notes.
  readonly body: string;
  readonly rawJson: Record<string, unknown>;

  constructor(meta: UpdateMetadata) {
    this.rid = meta.rid;
    this.currentVersion = meta.currentVersion;
    this.version = meta.version;
    this.date = meta.date;
    this.body = meta.body;
    this.rawJson = meta.rawJson;
  }

  download(): Promise<void> {
    return invoke<void>('plugin:updater|download', { rid: this.rid });
  }

  install(): Promise<void> {
    return invoke<void>('plugin:updater|install', { rid: this.rid });
  }

  downloadAndInstall(): Promise<void> {
    return invoke<void>('plugin:updater|download_and_install', { rid: this.rid });
  }
}

function headerList(init: HeadersInit | undefined): [string, string][] {
  if (!init) return [];
  if (init instanceof Headers) return [...init.entries()];
  if (Array.isArray(init)) return init.map(([k, v]) => [String(k), String(v)]);
  return Object.entries(init).map(([k, v]) => [k, String(v)]);
}

// null when the feed names no newer version.
export async function check(options: CheckOptions = {}): Promise<Update | null> {
  const meta = await invoke<UpdateMetadata | null>('plugin:updater|check', {
    headers: headerList(options.headers),
    timeout: options.timeout ?? null
  });
  return meta ? new Update(meta) : null;
}

// Page events between windows, relayed by the shell; the program's own events arrive the same way.
import { invoke, listen } from '../most';

export async function posliVsem(udalost: string, data: unknown): Promise<void> {
  await invoke('plugin:event|emit', { event: udalost, payload: data });
}

export async function posliOknu(okno: string, udalost: string, data: unknown): Promise<void> {
  await invoke('plugin:event|emit_to', { target: okno, event: udalost, payload: data });
}

export function poslouchej<T>(udalost: string, obsluha: (data: T) => void): () => void {
  return listen<T>(udalost, obsluha);
}

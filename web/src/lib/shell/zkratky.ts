// Global shortcuts: the shell grabs the combination system-wide and sends `global-shortcut` to the registering window.
import { invoke, listen } from '../most';

export interface StiskZkratky {
  shortcut: string;
  state: 'Pressed' | 'Released';
}

export async function registruj(akcelerator: string): Promise<void> {
  await invoke('plugin:global-shortcut|register', { shortcuts: [akcelerator] });
}

export async function odregistruj(akcelerator: string): Promise<void> {
  await invoke('plugin:global-shortcut|unregister', { shortcuts: [akcelerator] });
}

export async function odregistrujVse(): Promise<void> {
  await invoke('plugin:global-shortcut|unregister_all');
}

export function poslouchejZkratky(obsluha: (stisk: StiskZkratky) => void): () => void {
  return listen<StiskZkratky>('global-shortcut', obsluha);
}

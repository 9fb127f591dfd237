// System notifications through the desktop's notification service.
import { invoke } from '../most';

export async function povoleno(): Promise<boolean> {
  return (await invoke<boolean | null>('plugin:notification|is_permission_granted')) === true;
}

export async function pozadejOPovoleni(): Promise<boolean> {
  return (await invoke<string>('plugin:notification|request_permission')) === 'granted';
}

export async function oznam(nadpis: string, text: string): Promise<void> {
  await invoke('plugin:notification|notify', { options: { title: nadpis, body: text } });
}

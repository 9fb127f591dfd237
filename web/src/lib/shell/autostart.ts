// Start with the system (the program's own mechanism: an autostart entry on Linux, a scheduled task on Windows).
import { invoke } from '../most';

export const isEnabled = () => invoke<boolean>('plugin:autostart|is_enabled');

export async function enable(): Promise<void> {
  await invoke('plugin:autostart|enable');
}

export async function disable(): Promise<void> {
  await invoke('plugin:autostart|disable');
}

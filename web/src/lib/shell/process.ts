// Ending the program, or starting it again (the new copy waits for this one to end).
import { invoke } from '../most';

export async function exit(code = 0): Promise<void> {
  await invoke('plugin:process|exit', { code });
}

export async function relaunch(): Promise<void> {
  await invoke('plugin:process|restart');
}

// The desktop clipboard's text. An empty clipboard (or one holding a picture) reads as "".
import { invoke } from '../most';

export const readText = () => invoke<string>('plugin:clipboard-manager|read_text');

export async function writeText(text: string): Promise<void> {
  await invoke('plugin:clipboard-manager|write_text', { text });
}

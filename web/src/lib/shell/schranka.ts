// The system clipboard.
import { invoke } from '../most';

export async function zapisText(text: string): Promise<void> {
  await invoke('plugin:clipboard-manager|write_text', { text });
}

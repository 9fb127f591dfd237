// Files shown in the file manager. Links: otevirac.ts (mailto:, tel:, http: and https: only).
import { invoke } from '../most';

export async function revealItemInDir(path: string): Promise<void> {
  await invoke('plugin:opener|reveal_item_in_dir', { path });
}

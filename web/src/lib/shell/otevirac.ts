// Links open in the system browser; the shell admits mailto:, tel:, http: and https: only.
import { invoke } from '../most';

export async function otevriOdkaz(adresa: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url: adresa });
}

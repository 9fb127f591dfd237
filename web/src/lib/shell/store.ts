// The shell's key-value store files (one JSON object per file in the roaming folder).
import { invoke } from '../most';

export type StoreId = number;

export function nactiSoubor(soubor: string): Promise<StoreId> {
  return invoke<StoreId>('plugin:store|load', { path: soubor });
}

export async function hodnota(rid: StoreId, klic: string): Promise<unknown> {
  const odpoved = await invoke<[unknown, boolean] | null>('plugin:store|get', { rid, key: klic });
  return Array.isArray(odpoved) && odpoved[1] ? odpoved[0] : null;
}

export async function nastav(rid: StoreId, klic: string, hodnota: unknown): Promise<void> {
  await invoke('plugin:store|set', { rid, key: klic, value: hodnota });
}

export async function uloz(rid: StoreId): Promise<void> {
  await invoke('plugin:store|save', { rid });
}

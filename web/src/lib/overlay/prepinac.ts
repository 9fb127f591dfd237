// Turning an overlay on or off from a switch box.
import type { AppController } from '../ovladac/AppController.svelte';
import type { OverlayId } from './rozlozeni';

// The click has ticked the box already; a switch the controller refuses (start-up check, feature off) changes
// no state, so nothing would untick it: afterwards the box shows the state again.
export async function prepniZeSpinace(app: AppController, id: OverlayId, box: HTMLInputElement): Promise<void> {
  try {
    await app.prepniOverlay(id);
  } finally {
    box.checked = app.nastaveni.overlaye[id]?.zapnuto ?? false;
  }
}

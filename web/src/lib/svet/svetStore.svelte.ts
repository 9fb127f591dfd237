// The page's one WorldStore, observable by the components of either window.
import { invoke, listen } from '../most';
import type { SvetSnimek } from './svet';
import { WorldStore } from './worldStore';

class Pozorovany {
  svet = $state<SvetSnimek | null>(null);
  meny = $state<unknown>(null);
  private store: WorldStore | null = null;

  spust(): void {
    this.store ??= new WorldStore({ listen, invoke: (c) => invoke(c) }, () => {
      this.svet = this.store!.svet;
      this.meny = this.store!.meny;
    });
    this.store.spust();
  }
}

export const svetStore = new Pozorovany();

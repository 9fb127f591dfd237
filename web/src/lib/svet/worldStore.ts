// The page's latest world snapshot and currency state. Starts once; an event
// that arrives before the first answer wins over that answer.
import type { SvetSnimek } from './svet';

export interface WorldSources {
  listen: (event: string, handler: (payload: unknown) => void) => unknown;
  invoke: (command: string) => Promise<unknown>;
}

export class WorldStore {
  svet: SvetSnimek | null = null;
  meny: unknown = null;
  private started = false;
  private fromEvent = { svet: false, meny: false };
  private readonly changed: () => void;

  constructor(
    private readonly sources: WorldSources,
    changed: () => void = () => {}
  ) {
    this.changed = changed;
  }

  spust(): void {
    if (this.started) return;
    this.started = true;
    this.sources.listen('boj-svet', (p) => this.take('svet', p, true));
    this.sources.listen('boj-meny', (p) => this.take('meny', p, true));
    for (const [member, command] of [['svet', 'boj_svet'], ['meny', 'boj_meny']] as const) {
      this.sources.invoke(command).then(
        (answer) => {
          if (answer != null && !this.fromEvent[member]) this.take(member, answer, false);
        },
        () => {}
      );
    }
  }

  private take(member: 'svet' | 'meny', payload: unknown, fromEvent: boolean): void {
    if (fromEvent) this.fromEvent[member] = true;
    if (member === 'svet') this.svet = payload as SvetSnimek;
    else this.meny = payload;
    this.changed();
  }
}

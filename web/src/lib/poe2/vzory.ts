// Property values of an item through the pattern worker, with a time limit: a pattern that runs away
// costs at most the limit and leaves its properties unjudged.
export const PATTERN_LIMIT_MS = 500;

export type Hodnoty = Record<string, number | null | undefined>;

export class Vzory {
  private worker: Worker | null = null;
  private dalsi = 0;

  private start(): Worker {
    return (this.worker ??= new Worker(new URL('./vzory.worker.ts', import.meta.url), { type: 'module' }));
  }

  hodnoty(vzory: { klic: string; vzor: string }[], radky: string[], limitMs = PATTERN_LIMIT_MS): Promise<Hodnoty> {
    if (!vzory.length) return Promise.resolve({});
    const nic = (): Hodnoty => Object.fromEntries(vzory.map((v) => [v.klic, undefined]));
    const id = ++this.dalsi;
    let w: Worker;
    try {
      w = this.start();
    } catch (e) {
      // A worker the page may not start (a policy refusing it): the properties stay unjudged, and the
      // item is still judged without them rather than waited on.
      console.warn('poe2: the pattern worker did not start', e);
      return Promise.resolve(nic());
    }
    return new Promise((hotovo) => {
      const limit = setTimeout(() => {
        // Ending the worker is the only way to stop a running expression.
        w.terminate();
        if (this.worker === w) this.worker = null;
        hotovo(nic());
      }, limitMs);
      const priZprave = (m: MessageEvent<{ id: number; hodnoty: Hodnoty }>) => {
        if (m.data.id !== id) return;
        clearTimeout(limit);
        w.removeEventListener('message', priZprave);
        hotovo(m.data.hodnoty);
      };
      w.addEventListener('message', priZprave);
      w.postMessage({ id, vzory, radky });
    });
  }

  zavri(): void {
    this.worker?.terminate();
    this.worker = null;
  }
}

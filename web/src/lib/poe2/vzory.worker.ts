// Matches the service's property patterns against an item's lines away from the page's thread:
// a runaway pattern can only stall this worker, which the page then ends.
import { compileProperty, propertyValue } from './predmet';

const compiled = new Map<string, RegExp | null>();

self.onmessage = (m: MessageEvent<{ id: number; vzory: { klic: string; vzor: string }[]; radky: string[] }>) => {
  const { id, vzory, radky } = m.data;
  const hodnoty: Record<string, number | null | undefined> = {};
  for (const { klic, vzor } of vzory) {
    if (!compiled.has(vzor)) compiled.set(vzor, compileProperty(vzor));
    const re = compiled.get(vzor)!;
    hodnoty[klic] = re ? propertyValue(re, radky) : undefined;
  }
  (self as unknown as Worker).postMessage({ id, hodnoty });
};

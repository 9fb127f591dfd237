import { afterEach, expect, it, vi } from 'vitest';
import { Vzory } from './vzory';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

it('a pattern worker the page may not start leaves the properties unjudged instead of waiting', async () => {
  vi.stubGlobal(
    'Worker',
    class {
      constructor() {
        throw new DOMException('Refused to create a worker', 'SecurityError');
      }
    }
  );
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  const vzory = [
    { klic: 'ms', vzor: '(\\d+)% increased Movement Speed' },
    { klic: 'life', vzor: '\\+(\\d+) to maximum Life' }
  ];
  await expect(new Vzory().hodnoty(vzory, ['25% increased Movement Speed'])).resolves.toEqual({ ms: undefined, life: undefined });
});

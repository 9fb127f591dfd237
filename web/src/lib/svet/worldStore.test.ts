import { describe, expect, it } from 'vitest';
import { WorldStore } from './worldStore';

function sources() {
  const handlers = new Map<string, (p: unknown) => void>();
  const answers = new Map<string, (v: unknown) => void>();
  let calls = 0;
  return {
    listen: (e: string, h: (p: unknown) => void) => void handlers.set(e, h),
    invoke: (c: string) => (calls++, new Promise((r) => answers.set(c, r))),
    emit: (e: string, p: unknown) => handlers.get(e)!(p),
    answer: (c: string, v: unknown) => answers.get(c)!(v),
    calls: () => calls
  };
}

describe('WorldStore', () => {
  it('an event wins over a late answer; a null answer is ignored', async () => {
    const s = sources();
    const w = new WorldStore(s);
    w.spust();
    w.spust();
    expect(s.calls()).toBe(2);
    s.emit('boj-svet', { eventy: [1] });
    s.answer('boj_svet', { eventy: [] });
    s.answer('boj_meny', null);
    await Promise.resolve();
    await Promise.resolve();
    expect(w.svet).toEqual({ eventy: [1] });
    expect(w.meny).toBeNull();
  });

  it('takes the first answer when no event came', async () => {
    const s = sources();
    const w = new WorldStore(s);
    w.spust();
    s.answer('boj_meny', { znamo: true, polozky: [] });
    await Promise.resolve();
    await Promise.resolve();
    expect(w.meny).toEqual({ znamo: true, polozky: [] });
  });
});

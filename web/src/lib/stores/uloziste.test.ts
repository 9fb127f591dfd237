import { afterEach, describe, expect, test } from 'vitest';
import { useBridge } from '../most';
import { storeGet, storeSet } from './uloziste';

// A stand-in for the shell's store: one handle per file, values kept only after a save.
function pametovyStore() {
  const volani: string[] = [];
  const soubory = new Map<string, Record<string, unknown>>();
  const ulozene = new Map<string, Record<string, unknown>>();
  const rid = new Map<number, string>();
  let dalsi = 1;
  useBridge({
    listen: () => () => {},
    invoke: async (name, a) => {
      const args = a as Record<string, unknown>;
      volani.push(name.replace('plugin:store|', ''));
      await new Promise((r) => setTimeout(r, 5));
      const soubor = () => soubory.get(rid.get(Number(args.rid))!)!;
      switch (name) {
        case 'plugin:store|load': {
          const jmeno = String(args.path);
          if (jmeno.includes('/')) throw 'store: a plain file name, please';
          rid.set(dalsi, jmeno);
          soubory.set(jmeno, { ...(ulozene.get(jmeno) ?? {}) });
          return dalsi++;
        }
        case 'plugin:store|get': {
          const s = soubor();
          return String(args.key) in s ? [s[String(args.key)], true] : [null, false];
        }
        case 'plugin:store|set':
          soubor()[String(args.key)] = args.value;
          return null;
        case 'plugin:store|save':
          ulozene.set(rid.get(Number(args.rid))!, { ...soubor() });
          return null;
      }
      throw `unexpected ${name}`;
    }
  });
  return { volani, ulozene };
}

afterEach(() => useBridge(undefined));

describe('storeGet and storeSet', () => {
  test('callers at the same time share one open of a file; every write is saved at once', async () => {
    const { volani, ulozene } = pametovyStore();
    const [a, b] = await Promise.all([storeGet('t1.json', 'a'), storeGet('t1.json', 'b')]);
    expect([a, b]).toEqual([null, null]);
    await storeSet('t1.json', 'a', { x: [1, 2] });
    expect(ulozene.get('t1.json')).toEqual({ a: { x: [1, 2] } });
    expect(await storeGet('t1.json', 'a')).toEqual({ x: [1, 2] });
    expect(volani.filter((v) => v === 'load')).toHaveLength(1);
    expect(volani.slice(-3)).toEqual(['set', 'save', 'get']);
  });

  test('a stored null reads as null, a missing key as null; files are kept apart', async () => {
    pametovyStore();
    await storeSet('t2.json', 'k', null);
    await storeSet('t3.json', 'k', 5);
    expect(await storeGet('t2.json', 'k')).toBeNull();
    expect(await storeGet('t2.json', 'jiny')).toBeNull();
    expect(await storeGet('t3.json', 'k')).toBe(5);
  });

  test('a refused open is reported to the caller and tried again next time', async () => {
    const { volani } = pametovyStore();
    await expect(storeGet('a/b.json', 'k')).rejects.toThrow('plain file name');
    await expect(storeGet('a/b.json', 'k')).rejects.toThrow('plain file name');
    expect(volani.filter((v) => v === 'load')).toHaveLength(2);
  });
});

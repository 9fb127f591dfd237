import { describe, expect, it } from 'vitest';
import { kmenPostavy, zaradKmen } from './orezCache';

describe('the bound on cached characters', () => {
  it('finds the stem of a character key and of no other', () => {
    expect(kmenPostavy('postava-global-eu-1305-a/b=-info')).toBe('postava-global-eu-1305-a/b=');
    expect(kmenPostavy('postava-kr-7-x-vybava')).toBe('postava-kr-7-x');
    expect(kmenPostavy('servery-global-eu')).toBeNull();
    expect(kmenPostavy('rozvrh-global-eu')).toBeNull();
  });

  it('puts the opened character first and drops the oldest past the bound', () => {
    let kmeny: unknown = null;
    for (let i = 0; i < 5; i++) kmeny = zaradKmen(kmeny, `k${i}`, 3).kmeny;
    expect(kmeny).toEqual(['k4', 'k3', 'k2']);
    expect(zaradKmen(kmeny, 'k9', 3)).toEqual({ kmeny: ['k9', 'k4', 'k3'], odebrane: ['k2'] });
    // Opening one already listed only moves it.
    expect(zaradKmen(['a', 'b', 'c'], 'c', 3)).toEqual({ kmeny: ['c', 'a', 'b'], odebrane: [] });
    expect(zaradKmen('garbage', 'a', 3)).toEqual({ kmeny: ['a'], odebrane: [] });
  });
});

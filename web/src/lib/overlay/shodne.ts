// A new state arrives whole, though mostly equal to the last one (the own position moves, the map stays).
// Its parts equal to the previous state's are swapped for the previous objects, so that what compares by
// identity (derived values, keyed blocks) does no work where nothing changed. The result always equals
// the new state.

type Zaznam = Record<string, unknown>;

const jeZaznam = (v: unknown): v is Zaznam => {
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return false;
  const p = Object.getPrototypeOf(v);
  return p === Object.prototype || p === null;
};

const idPrvku = (v: unknown): string | undefined => (jeZaznam(v) && typeof v.id === 'string' ? v.id : undefined);

function pole(predchozi: unknown[], novy: unknown[]): unknown[] {
  // Items with an id are paired by it, so that one inserted or removed item does not shift every other;
  // the table of ids is built only once an item is not where it was.
  let podleId: Map<string | undefined, unknown> | null = null;
  const protejsek = (v: unknown, i: number) => {
    const id = idPrvku(v);
    if (id === undefined || idPrvku(predchozi[i]) === id) return predchozi[i];
    podleId ??= new Map(predchozi.map((p) => [idPrvku(p), p]));
    return podleId.get(id);
  };
  // Nothing new is built while every item so far is the previous one.
  let vysledek: unknown[] | null = predchozi.length === novy.length ? null : [];
  for (let i = 0; i < novy.length; i++) {
    const r = zachovejShodne(protejsek(novy[i], i), novy[i]);
    if (!vysledek && !Object.is(r, predchozi[i])) vysledek = predchozi.slice(0, i);
    vysledek?.push(r);
  }
  return vysledek ?? predchozi;
}

function zaznam(predchozi: Zaznam, novy: Zaznam): Zaznam {
  const klice = Object.keys(novy);
  let vysledek: Zaznam | null = klice.length === Object.keys(predchozi).length ? null : {};
  for (let i = 0; i < klice.length; i++) {
    const k = klice[i];
    const mel = Object.hasOwn(predchozi, k);
    const r = mel ? zachovejShodne(predchozi[k], novy[k]) : novy[k];
    if (!vysledek && (!mel || !Object.is(r, predchozi[k]))) {
      vysledek = {};
      for (const j of klice.slice(0, i)) vysledek[j] = predchozi[j];
    }
    if (vysledek) vysledek[k] = r;
  }
  return vysledek ?? predchozi;
}

// `novy` with every part equal to the same part of `predchozi` replaced by that part of `predchozi`;
// `predchozi` itself when the two are equal. Plain data only (objects, arrays, primitives), as JSON brings.
export function zachovejShodne<T>(predchozi: unknown, novy: T): T {
  if (Object.is(predchozi, novy)) return predchozi as T;
  if (Array.isArray(novy)) return (Array.isArray(predchozi) ? pole(predchozi, novy) : novy) as T;
  if (jeZaznam(novy) && jeZaznam(predchozi)) return zaznam(predchozi, novy) as T;
  return novy;
}

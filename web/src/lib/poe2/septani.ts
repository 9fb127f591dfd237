// Purchase offers in trade whispers, in the six languages of the game's trade site.
// The patterns are written in a small notation and compiled once.

const PATTERNS: readonly string[] = [
  "Hi, I'd like to buy your {pocet} {predmet} for my {cena} {mena} in {liga}[.]?",
  "[Hi, ]?[I would|I'd] like to buy your {predmet} [listed for|for my] {cena} {mena} in {liga} (stash tab [\\]?[dq]{zalozka}[dq]; position: left {x}, top {y}){rest}",
  "[Hi, ]?[I would|I'd] like to buy your {predmet} in {liga} (stash tab [\\]?[dq]{zalozka}[dq]; position: left {x}, top {y}){rest}",
  "[Hi, ]?[I would|I'd] like to buy your {predmet} [listed for|for my] {cena} {mena} in {liga}[.]?",
  "[Hi, ]?[I would|I'd] like to buy your {predmet} in {liga}[.]?",
  "Hi, ich möchte '{pocet} {predmet}' zum angebotenen Preis von '{cena} {mena}' in der ['?]{liga}['?]-Liga kaufen{rest}",
  "Hi, ich möchte '{predmet}' zum angebotenen Preis von {cena} {mena} in der ['?]{liga}['?]-Liga kaufen (Truhenfach [\\]?[dq]{zalozka}[dq]; Position: {x} von links, {y} von oben){rest}",
  "Hi, ich möchte '{predmet}' in der ['?]{liga}['?]-Liga kaufen (Truhenfach [\\]?[dq]{zalozka}[dq]; Position: {x} von links, {y} von oben){rest}",
  "Hi, ich möchte '{predmet}' zum angebotenen Preis von {cena} {mena} in der ['?]{liga}['?]-Liga kaufen{rest}",
  "Hi, ich möchte '{predmet}' in der ['?]{liga}['?]-Liga kaufen{rest}",
  "Bonjour, je souhaiterais t'acheter {predmet} pour {cena} {mena} dans la ligue {liga} (onglet de réserve [\\]?[dq]{zalozka}[dq] ; {x}e en partant de la gauche, {y}e en partant du haut){rest}",
  "Bonjour, je voudrais t'acheter {pocet} {predmet} contre {cena} {mena} dans la ligue {liga}[.]?",
  "Bonjour, je souhaiterais t'acheter {predmet} dans la ligue {liga} (onglet de réserve [\\]?[dq]{zalozka}[dq] ; {x}e en partant de la gauche, {y}e en partant du haut){rest}",
  "Bonjour, je souhaiterais t'acheter {predmet} pour {cena} {mena} dans la ligue {liga}[.]?",
  "Bonjour, je souhaiterais t'acheter {predmet} dans la ligue {liga}[.]?",
  "Hola, quisiera comprar tu {predmet} listado por {cena} {mena} en {liga} (pestaña de alijo [\\]?[dq]{zalozka}[dq]; posición: izquierda[ ]?{x}, arriba {y}){rest}",
  "Hola, me gustaría comprar tu(s) {pocet} {predmet} por mi {cena} {mena} en {liga}[.]?",
  "Hola, quisiera comprar tu {predmet} en {liga} (pestaña de alijo [\\]?[dq]{zalozka}[dq]; posición: izquierda[ ]?{x}, arriba {y}){rest}",
  "Hola, quisiera comprar tu {predmet} listado por {cena} {mena} en {liga}[.]?",
  "Hola, quisiera comprar tu {predmet} en {liga}[.]?",
  "Olá, eu gostaria de comprar [o ]?seu [item ]?{predmet} listado por {cena} {mena} na {liga} (aba do baú: [\\]?[dq]{zalozka}[dq]; posição: esquerda {x}, topo {y}){rest}",
  "Olá, eu gostaria de comprar seu(s) {pocet} {predmet} pelo(s) meu(s) {cena} {mena} na {liga}[.]?",
  "Olá, eu gostaria de comprar [o ]?seu [item ]?{predmet} na {liga} (aba do baú: [\\]?[dq]{zalozka}[dq]; posição: esquerda {x}, topo {y}){rest}",
  "Olá, eu gostaria de comprar [o ]?seu [item ]?{predmet} listado por {cena} {mena} na {liga}[.]?",
  "Olá, eu gostaria de comprar [o ]?seu [item ]?{predmet} na {liga}[.]?",
  "Здравствуйте, хочу купить у вас {predmet} за {cena} {mena} в лиге {liga} (секция [\\]?[dq]{zalozka}[dq]; позиция: {x} столбец, {y} ряд){rest}",
  "Здравствуйте, хочу купить у вас {pocet} {predmet} за {cena} {mena} в лиге {liga}[.]?",
  "Здравствуйте, хочу купить у вас {predmet} в лиге {liga} (секция [\\]?[dq]{zalozka}[dq]; позиция: {x} столбец, {y} ряд){rest}",
  "Здравствуйте, хочу купить у вас {predmet} в лиге {liga}[.]?"
];

const FIELDS: Record<string, string> = {
  pocet: '\\d+(?:[.,]\\d+)?',
  cena: '\\d+(?:[.,]\\d+)?',
  predmet: '.+?',
  mena: '.+?',
  liga: '.+?',
  zalozka: '.*',
  x: '\\d+',
  y: '\\d+'
};

const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');

function bracket(inner: string): string {
  if (inner === 'dq') return '"';
  // The German rows write an optional apostrophe inside the brackets.
  if (inner === "'?") return "'?";
  return inner.split('|').map(escape).join('|');
}

export function compilePattern(pattern: string): RegExp {
  let out = '';
  for (let i = 0; i < pattern.length; ) {
    const c = pattern[i];
    if (c === '{') {
      const end = pattern.indexOf('}', i);
      const name = pattern.slice(i + 1, end);
      out += name === 'rest' ? '(?:\\.?.*)' : `(?<${name}>${FIELDS[name]})`;
      i = end + 1;
    } else if (c === '[') {
      const end = pattern.indexOf(']', i + 1);
      const group = `(?:${bracket(pattern.slice(i + 1, end))})`;
      i = end + 1;
      if (pattern[i] === '?') {
        out += `${group}?`;
        i++;
      } else out += group;
    } else {
      out += escape(c);
      i++;
    }
  }
  return new RegExp(`^${out}$`, 's');
}

const COMPILED = PATTERNS.map(compilePattern);
export const PATTERN_COUNT = PATTERNS.length;

export interface Offer {
  predmet: string;
  cena: number | null;
  mena: string | null;
  liga: string | null;
  zalozka: string | null;
  pozice: { left: number; top: number } | null;
  vzor: number;
}

// A comma before exactly three digits groups thousands ("1,000"); any other first comma is a decimal mark ("2,5").
export function readPrice(text: string): number {
  const grouped = /^(\d+),(\d{3})$/.exec(text);
  return Number(grouped ? grouped[1] + grouped[2] : text.replace(',', '.'));
}

export function parseOffer(text: string): Offer | null {
  const t = text.trim();
  for (let i = 0; i < COMPILED.length; i++) {
    const g = COMPILED[i].exec(t)?.groups;
    if (!g) continue;
    const predmet = g.pocet !== undefined ? `${g.pocet} ${g.predmet}` : g.predmet;
    const x = g.x !== undefined ? Number(g.x) : null;
    const y = g.y !== undefined ? Number(g.y) : null;
    return {
      predmet,
      cena: g.cena !== undefined ? readPrice(g.cena) : null,
      mena: g.mena ?? null,
      liga: g.liga ?? null,
      // An escaped opening quote has an escaped closing one, whose backslash the greedy tab name takes.
      zalozka: g.zalozka === undefined ? null : g.zalozka.replace(/\\$/, ''),
      pozice: x !== null && y !== null ? { left: x, top: y } : null,
      vzor: i + 1
    };
  }
  return null;
}

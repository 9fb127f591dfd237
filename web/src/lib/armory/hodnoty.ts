// Lenient readers for the publisher's answers, whose members come as
// numbers or as texts with grouped digits depending on the service.

export function readNumber(v: unknown): number | null {
  if (typeof v === 'number') return Number.isFinite(v) ? v : null;
  if (typeof v !== 'string') return null;
  const s = v.trim();
  if (/^\d+$/.test(s)) return Number(s);
  if (/^\d{1,3}(?:([,. ])\d{3})(?:\1\d{3})*$/.test(s)) return Number(s.replace(/[,. ]/g, ''));
  return null;
}

export function readText(v: unknown): string {
  return typeof v === 'string' ? v : '';
}

export function readHttps(v: unknown): string | null {
  return typeof v === 'string' && v.startsWith('https://') ? v : null;
}

const ENTITY: Record<string, string> = { '&amp;': '&', '&lt;': '<', '&gt;': '>', '&quot;': '"', '&#39;': "'" };

// The search marks matches with tags and escapes the rest. The decoded name
// may well read "<script>": it is shown as text, never as markup.
export function cleanName(v: unknown): string {
  return readText(v)
    .replace(/<[^>]*>/g, '')
    .replace(/&(?:amp|lt|gt|quot|#39);/g, (e) => ENTITY[e])
    .trim();
}

export function normalizeName(name: string): string {
  return name.trim().normalize('NFC').toLowerCase();
}

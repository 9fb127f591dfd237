// The account profile: the avatar only from the chat service's avatar host, and initials.

export interface AccountProfile { uid: number; jmeno: string; avatar: string | null; iniciala: string }

export function initials(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  if (!words.length) return 'ZV';
  const chars = words.length === 1 ? [...words[0]][0] : [...words[0]][0] + [...words[words.length - 1]][0];
  return chars.toUpperCase();
}

export function safeAvatar(url: unknown, avatarHost: string): string | null {
  if (typeof url !== 'string') return null;
  const prefix = `https://${avatarHost}/`;
  if (!url.startsWith(prefix)) return null;
  return /^[A-Za-z0-9/_.?=-]{1,200}$/.test(url.slice(prefix.length)) ? url : null;
}

export function readProfile(answer: unknown, avatarHost: string): AccountProfile | null {
  const a = (answer && typeof answer === 'object' ? answer : {}) as Record<string, unknown>;
  if (a.ucet !== undefined && a.ucet !== 'ok') return null;
  if (typeof a.uid !== 'number' || typeof a.jmeno !== 'string' || !a.jmeno.trim()) return null;
  const own = typeof a.iniciala === 'string' && a.iniciala ? a.iniciala : initials(a.jmeno);
  return { uid: a.uid, jmeno: a.jmeno, avatar: safeAvatar(a.avatar, avatarHost), iniciala: [...own].slice(0, 4).join('') };
}

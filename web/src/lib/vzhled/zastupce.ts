// Placeholders for pictures the build has no file for: initials on a colour chosen from the name.
export function inicialy(nazev: string): string {
  const slova = nazev
    .replace(/[^\p{L}\p{N}\s]/gu, ' ')
    .split(/\s+/)
    .filter(Boolean);
  if (!slova.length) return '?';
  if (slova.length === 1) return slova[0].slice(0, 2).toUpperCase();
  return (slova[0][0] + slova[slova.length - 1][0]).toUpperCase();
}

// The same name always gets the same hue, so a tile is recognisable before its picture exists.
export function barvaZastupce(klic: string): { pozadi: string; okraj: string } {
  let h = 0;
  for (const c of klic) h = (h * 31 + c.codePointAt(0)!) >>> 0;
  const odstin = h % 360;
  return { pozadi: `hsl(${odstin} 45% 22%)`, okraj: `hsl(${odstin} 60% 45%)` };
}

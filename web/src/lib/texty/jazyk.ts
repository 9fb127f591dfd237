// The interface languages, in the order the pickers show them.
export const JAZYKY = ['cs', 'en', 'de'] as const;
export type Jazyk = (typeof JAZYKY)[number];

export const NAZVY_JAZYKU: Record<Jazyk, string> = { cs: 'Čeština', en: 'English', de: 'Deutsch' };

export function jeJazyk(v: unknown): v is Jazyk {
  return typeof v === 'string' && (JAZYKY as readonly string[]).includes(v);
}

// Slovak readers get Czech: the two read each other without effort.
export function detectLanguage(jazykProhlizece: string | null | undefined): Jazyk {
  const zaklad = (jazykProhlizece ?? '').toLowerCase().split('-')[0];
  if (zaklad === 'cs' || zaklad === 'sk') return 'cs';
  if (zaklad === 'de') return 'de';
  return 'en';
}

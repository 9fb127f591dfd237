// Spoken buff alerts: a queue of at most four, one phrase at a time, with a voice
// for the alert and, in a Czech interface, an English voice for the buff names.
import type { Alert } from './alerty';
import type { AlertEvent, VoiceSettings } from './buffy';

export interface Voice { name: string; lang: string; localService: boolean; default: boolean }

export interface SpeechPart { text: string; voice: Voice | null; lang: string; volume: number }

// The system's speech synthesis, or what a test puts in its place.
export interface Speech {
  voices(): Voice[];
  // Resolves when the part has been spoken, failed, or 8000 ms passed.
  speak(part: SpeechPart): Promise<void>;
  cancel(): void;
}

export const MAX_QUEUE = 4;
export const UTTERANCE_LIMIT_MS = 8000;

const tag = (v: Voice) => v.lang.toLowerCase().replace(/_/g, '-');

export function preferredVoice(voices: Voice[], lang: 'cs' | 'en'): Voice | null {
  const mine = voices.filter((v) => tag(v).startsWith(lang));
  if (!mine.length) return null;
  const named = (part: string, list = mine) => list.find((v) => v.name.includes(part));
  if (lang === 'cs') return named('Jakub') ?? mine.find((v) => v.localService) ?? mine[0];
  const us = mine.filter((v) => tag(v).startsWith('en-us'));
  return named('David', us) ?? named('David') ?? named('Zira', us) ?? named('Zira') ?? mine.find((v) => v.localService) ?? mine[0];
}

export function chooseVoices(voices: Voice[], s: VoiceSettings, czech: boolean): { ramec: Voice | null; nazvy: Voice | null } {
  const byName = (n: string | null) => (n ? (voices.find((v) => v.name === n) ?? null) : null);
  const ramec = byName(s.hlasRamec) ?? preferredVoice(voices, czech ? 'cs' : 'en') ?? voices.find((v) => v.default) ?? voices[0] ?? null;
  if (!czech) return { ramec, nazvy: null };
  const nazvy = byName(s.hlasNazvy) ?? preferredVoice(voices, 'en');
  return { ramec, nazvy: nazvy && nazvy !== ramec && nazvy.name !== ramec?.name ? nazvy : null };
}

export function phrase(e: AlertEvent, name: string, czech: boolean): string {
  if (czech) return e === 'start' ? `${name} je aktivní.` : e === 'konci' ? `${name} brzy skončí.` : `Už nemáš ${name}.`;
  return e === 'start' ? `${name} active.` : e === 'konci' ? `${name} ending soon.` : `${name} has ended.`;
}

export function speechParts(text: string, name: string, voices: { ramec: Voice | null; nazvy: Voice | null }, czech: boolean, volume: number): SpeechPart[] {
  const lang = (v: Voice | null) => v?.lang || (czech ? 'cs-CZ' : 'en-US');
  if (!voices.nazvy) return [{ text, voice: voices.ramec, lang: lang(voices.ramec), volume }];
  const i = text.indexOf(name);
  if (i < 0) return [{ text, voice: voices.ramec, lang: lang(voices.ramec), volume }];
  const before = text.slice(0, i).trim();
  const after = text.slice(i + name.length).trim();
  const parts: SpeechPart[] = [];
  if (before) parts.push({ text: before, voice: voices.ramec, lang: lang(voices.ramec), volume });
  parts.push({ text: name, voice: voices.nazvy, lang: 'en-US', volume });
  if (after && after !== '.') parts.push({ text: after, voice: voices.ramec, lang: lang(voices.ramec), volume });
  return parts;
}

// Adds an alert to the queue: a repeat is not added, and above four the oldest start goes first.
export function enqueue(queue: Alert[], a: Alert): Alert[] {
  if (queue.some((q) => q.klic === a.klic && q.udalost === a.udalost)) return queue;
  const out = [...queue, a];
  while (out.length > MAX_QUEUE) {
    const i = out.findIndex((q) => q.udalost === 'start');
    out.splice(i >= 0 ? i : 0, 1);
  }
  return out;
}

export class BuffVoiceAlerts {
  private queue: Alert[] = [];
  private speaking = false;
  readonly spoken: string[] = [];

  constructor(
    private readonly speech: Speech | null,
    private settings: () => VoiceSettings,
    private readonly czech: () => boolean,
    private readonly catalogName: (key: string) => string | undefined,
    private readonly fallbackName: () => string
  ) {}

  // Alerts from the tracker go through the user's rules; a sample skips them.
  offer(alerts: Alert[], ignoreRules = false): void {
    const s = this.settings();
    for (const a of alerts) {
      if (!ignoreRules && (!s.zapnuto || !(s.pravidla[a.klic] ?? []).includes(a.udalost))) continue;
      this.queue = enqueue(this.queue, a);
    }
    void this.next();
  }

  get queued(): readonly Alert[] {
    return this.queue;
  }

  private async next(): Promise<void> {
    if (this.speaking || !this.queue.length || !this.speech) return;
    const a = this.queue.shift()!;
    this.speaking = true;
    try {
      await this.say(a);
    } finally {
      this.speaking = false;
      void this.next();
    }
  }

  private async say(a: Alert): Promise<void> {
    const speech = this.speech!;
    const czech = this.czech();
    const s = this.settings();
    const name = a.nazev ?? this.catalogName(a.klic) ?? this.fallbackName();
    const text = phrase(a.udalost, name, czech);
    this.spoken.push(text);
    speech.cancel();
    for (const part of speechParts(text, name, chooseVoices(speech.voices(), s, czech), czech, s.hlasitost)) {
      await speech.speak(part);
    }
  }
}

// The browser's speech synthesis behind the Speech interface, with the 8000 ms limit.
export function browserSpeech(w: { speechSynthesis?: SpeechSynthesis; SpeechSynthesisUtterance?: typeof SpeechSynthesisUtterance }): Speech | null {
  const synth = w.speechSynthesis;
  const Utterance = w.SpeechSynthesisUtterance;
  if (!synth || !Utterance) return null;
  return {
    voices: () => synth.getVoices().map((v) => ({ name: v.name, lang: v.lang, localService: v.localService, default: v.default })),
    cancel: () => synth.cancel(),
    speak: (part) =>
      new Promise<void>((done) => {
        const u = new Utterance(part.text);
        const voice = part.voice ? synth.getVoices().find((v) => v.name === part.voice!.name) : undefined;
        if (voice) u.voice = voice;
        u.lang = part.lang;
        u.volume = part.volume;
        const timer = setTimeout(done, UTTERANCE_LIMIT_MS);
        u.onend = u.onerror = () => {
          clearTimeout(timer);
          done();
        };
        synth.speak(u);
      })
  };
}

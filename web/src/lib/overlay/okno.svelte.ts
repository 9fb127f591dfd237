// The state of one overlay window: the main window's `stav`, the click-through rule, edit mode and the
// monitor check. The overlay has no controller; every change goes back to the main window as an event.
import { poslouchej, posliVsem } from '../shell/event';
import * as okno from '../shell/okno';
import * as win from '../shell/window';
import { jeJazyk } from '../texty/jazyk';
import { setLanguage } from '../texty/preloz';
import { acceptsInput, monitorCheck, type Box } from './rozlozeni';
import { zachovejShodne } from './shodne';

export interface OverlayRectStav { x: number; y: number; sirka: number; vyska: number; meritko: number; pruhlednost: number; zapnuto: boolean }

export class OverlayOkno {
  // Kept as it came, not deeply reactive: it is only ever replaced, and its unchanged parts keep their objects.
  stav = $state.raw<Record<string, unknown> | null>(null);
  jazyk = $state('');
  ted = $state(Date.now());
  // Trade cards shown by the trade panel: while there are any, the window takes clicks.
  karet = $state(0);
  // A marker being placed on the interactive map; dropped when the window stops taking input.
  rozpracovanaZnacka = $state<unknown>(null);
  private prijima: boolean | null = null;
  private posledniRezim: boolean | null = null;

  constructor(readonly id: string) {}

  get rect(): OverlayRectStav | null {
    const r = (this.stav?.rozlozeni as Record<string, OverlayRectStav> | undefined)?.[this.id];
    return r ?? null;
  }

  get rezimUprav(): boolean {
    return this.stav?.rezimUprav === true;
  }

  start(): () => void {
    const clock = setInterval(() => (this.ted = Date.now()), 1000);
    const konce = [
      poslouchej<Record<string, unknown>>('stav', (s) => void this.priStavu(s)),
      poslouchej<{ id: string; x: number; y: number; sirka: number; vyska: number }>('overlay-presun', (d) => {
        if (d?.id !== this.id) return;
        void win.setPosition(d.x, d.y).catch(() => {});
        void win.setSize(d.sirka, d.vyska).catch(() => {});
      })
    ];
    void posliVsem('overlay-pripraven', this.id).catch(() => {});
    void this.kontrolaMonitoru();
    return () => {
      clearInterval(clock);
      for (const k of konce) k();
    };
  }

  private async priStavu(s: Record<string, unknown>): Promise<void> {
    if (jeJazyk(s.jazyk)) {
      setLanguage(s.jazyk);
      this.jazyk = s.jazyk;
    }
    this.stav = zachovejShodne(this.stav, s);
    await this.pruchod();
    const rezim = s.rezimUprav === true;
    if (this.posledniRezim !== rezim) {
      const konec = this.posledniRezim === true && !rezim;
      this.posledniRezim = rezim;
      if (konec) await this.posliRozlozeni();
    }
  }

  // Input passes to the game unless the user can act on this overlay now.
  async pruchod(): Promise<void> {
    const interaktivni = this.stav?.mapaInteraktivni === true;
    const prijima = acceptsInput(this.id, this.rezimUprav, interaktivni, this.karet);
    if (prijima === this.prijima) return;
    this.prijima = prijima;
    await win.setIgnoreCursorEvents(!prijima).catch(() => {});
    if (prijima && this.id === 'mapa' && interaktivni && !this.rezimUprav) await okno.zamer().catch(() => {});
    if (!prijima) this.rozpracovanaZnacka = null;
  }

  async posliRozlozeni(): Promise<void> {
    try {
      const g = await win.logicalGeometry();
      await posliVsem('rozlozeni', { id: this.id, ...g });
    } catch {
      // Without geometry the main window keeps the last saved rectangle.
    }
  }

  // A window left outside every monitor (a monitor unplugged, a resolution changed) comes back onto the first one.
  async kontrolaMonitoru(): Promise<void> {
    try {
      const g: Box = await win.logicalGeometry();
      const monitors = (await win.availableMonitors()).map((m) => {
        const k = m.scaleFactor > 0 ? m.scaleFactor : 1;
        return { x: Math.round(m.position.x / k), y: Math.round(m.position.y / k), sirka: Math.round(m.size.width / k), vyska: Math.round(m.size.height / k) };
      });
      const na = monitorCheck(g, monitors);
      if (!na) return;
      await win.setPosition(na.x, na.y);
      await posliVsem('rozlozeni', { id: this.id, x: na.x, y: na.y, sirka: g.sirka, vyska: g.vyska });
    } catch {
      // No monitors known: leave the window where it is.
    }
  }

  posliVzhled(zmena: { pruhlednost: number } | { meritko: number }): void {
    void posliVsem('overlay-vzhled', { id: this.id, ...zmena }).catch(() => {});
  }

  posli(udalost: string, data: unknown = null): void {
    void posliVsem(udalost, data).catch(() => {});
  }
}

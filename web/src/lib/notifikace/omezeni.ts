// Each notification key at most once within ten minutes, so a toast repeated by a loop does not flood the desktop.
export const ODSTUP_MS = 10 * 60_000;

export class OmezeniNotifikaci {
  private posledni = new Map<string, number>();

  smi(klic: string, ted: number): boolean {
    const kdy = this.posledni.get(klic);
    return kdy === undefined || ted - kdy >= ODSTUP_MS;
  }

  zaznamenej(klic: string, ted: number): void {
    this.posledni.set(klic, ted);
    for (const [k, t] of this.posledni) if (ted - t >= ODSTUP_MS) this.posledni.delete(k);
  }
}

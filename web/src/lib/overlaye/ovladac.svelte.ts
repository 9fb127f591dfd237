// The overlays' part of the main controller: positions reset with the open windows moved, and the look
// operations on the common look and the per-overlay overrides.
import type { AppController } from '../ovladac/AppController.svelte';
import type { CastOvladace } from '../ovladac/casti';
import { applyTheme, type ThemeId } from '../overlay/motivy';
import { idOverlayu, resetPosition, type OverlayId } from '../overlay/rozlozeni';
import { normalizujVzhled, VYCHOZI_VZHLED, type OverlayLook } from '../overlay/vzhled';
import { posliVsem } from '../shell/event';

export class OverlayeOvladac implements CastOvladace {
  constructor(private readonly c: AppController) {
    c.obnovPolohu = (id: OverlayId) => this.obnovPolohu(id);
  }

  doStavu(): Record<string, unknown> {
    return {};
  }

  async obnovPolohu(id: OverlayId | null): Promise<void> {
    const ids = id ? [id] : idOverlayu(this.c.poe2);
    const overlaye = { ...this.c.nastaveni.overlaye };
    for (const i of ids) overlaye[i] = resetPosition(overlaye[i], i);
    for (const i of ids) {
      const r = overlaye[i];
      if (r.zapnuto) await posliVsem('overlay-presun', { id: i, x: r.x, y: r.y, sirka: r.sirka, vyska: r.vyska }).catch(() => {});
    }
    await this.c.ulozNastaveni({ overlaye });
  }

  private vlastni(id: OverlayId): OverlayLook | undefined {
    return this.c.nastaveni.vzhledPrepsat[id];
  }

  jeVlastni(id: OverlayId): boolean {
    return this.vlastni(id) !== undefined;
  }

  async zmenVzhledOverlayu(id: OverlayId | null, zmena: Partial<OverlayLook>): Promise<void> {
    const sTematem = 'tema' in zmena ? zmena : { ...zmena, tema: null };
    if (id === null) {
      await this.c.ulozNastaveni({ vzhledOverlayu: normalizujVzhled({ ...this.c.nastaveni.vzhledOverlayu, ...sTematem }) });
      return;
    }
    const zaklad = this.vlastni(id) ?? this.c.vzhledOverlaye(id);
    await this.c.ulozNastaveni({ vzhledPrepsat: { ...this.c.nastaveni.vzhledPrepsat, [id]: normalizujVzhled({ ...zaklad, ...sTematem }) } });
  }

  async pouzijTemaOverlayu(id: OverlayId | null, tema: ThemeId): Promise<void> {
    if (id === null) {
      await this.c.ulozNastaveni({ vzhledOverlayu: applyTheme(normalizujVzhled(this.c.nastaveni.vzhledOverlayu), tema) });
      return;
    }
    const zaklad = this.vlastni(id) ?? normalizujVzhled(this.c.nastaveni.vzhledOverlayu);
    await this.c.ulozNastaveni({ vzhledPrepsat: { ...this.c.nastaveni.vzhledPrepsat, [id]: applyTheme(normalizujVzhled(zaklad), tema) } });
  }

  async vlastniVzhled(id: OverlayId, vlastni: boolean): Promise<void> {
    const prepsat = { ...this.c.nastaveni.vzhledPrepsat };
    if (vlastni) prepsat[id] = normalizujVzhled(this.c.nastaveni.vzhledOverlayu);
    else delete prepsat[id];
    await this.c.ulozNastaveni({ vzhledPrepsat: prepsat });
  }

  async obnovVzhled(id: OverlayId | null): Promise<void> {
    if (id === null) await this.c.ulozNastaveni({ vzhledOverlayu: { ...VYCHOZI_VZHLED }, vzhledPrepsat: {} });
    else await this.c.ulozNastaveni({ vzhledPrepsat: { ...this.c.nastaveni.vzhledPrepsat, [id]: { ...VYCHOZI_VZHLED } } });
  }

  // For "all": the mean opacity of the overlays, rounded to 0.05; setting it sets every overlay.
  get prumernaPruhlednost(): number {
    const ids = idOverlayu(this.c.poe2);
    const mean = ids.reduce((s, i) => s + this.c.nastaveni.overlaye[i].pruhlednost, 0) / ids.length;
    return Math.round(mean / 0.05) * 0.05;
  }

  async nastavPruhlednostVsem(a: number): Promise<void> {
    const overlaye = { ...this.c.nastaveni.overlaye };
    for (const i of idOverlayu(this.c.poe2)) overlaye[i] = { ...overlaye[i], pruhlednost: Math.min(1, Math.max(0, a)) };
    await this.c.ulozNastaveni({ overlaye });
  }
}

// The main page's navigation: the current view, back and forward, and the recent games kept in local storage.
import { LOKALNI, ctiLokalni, zapisLokalni } from '../stores/lokalni';
import { START, ctiNedavne, hraPohledu, jdi, krokVpred, krokZpet, pridejNedavnou, type Historie, type Nedavna, type Pohled } from './historie';

export class AppNavigation {
  private historie = $state<Historie>({ pohled: START, zpet: [], vpred: [] });
  nedavne = $state<Nedavna[]>([]);
  posledniHra = $state('aion2');
  regionOtevren = $state(false);

  pohled: Pohled = $derived(this.historie.pohled);
  muzeZpet = $derived(this.historie.zpet.length > 0);
  muzeVpred = $derived(this.historie.vpred.length > 0);

  constructor() {
    const n = ctiNedavne(ctiLokalni(LOKALNI.nedavne));
    this.nedavne = n.length ? n : [{ hra: 'aion2', modul: null }];
  }

  jdi(pohled: Pohled): void {
    this.zmen(jdi(this.historie, pohled));
  }

  zpet(): void {
    this.zmen(krokZpet(this.historie));
  }

  vpred(): void {
    this.zmen(krokVpred(this.historie));
  }

  get delkaZpet(): number {
    return this.historie.zpet.length;
  }

  private zmen(h: Historie) {
    if (h === this.historie) return;
    this.historie = h;
    const hra = hraPohledu(h.pohled);
    if (hra) {
      this.posledniHra = hra;
      this.nedavne = pridejNedavnou(this.nedavne, hra);
      zapisLokalni(LOKALNI.nedavne, JSON.stringify(this.nedavne));
    }
  }
}

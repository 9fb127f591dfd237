// The checklist's part of the main controller: tasks, ticks and hidden tasks in checklist.json.
import type { AppController } from '../ovladac/AppController.svelte';
import type { CastOvladace } from '../ovladac/casti';
import { SOUBORY, storeGet, storeSet } from '../stores/uloziste';
import {
  addTask, BUILT_IN_TASKS, deleteTask, isDone, moveTask, nextReset, readChecklist, renameTask, taskName, toggleHidden,
  toggleTick, type ChecklistTask, type TypUkolu
} from './ukoly';

export class ChecklistOvladac implements CastOvladace {
  vlastni = $state<ChecklistTask[]>([]);
  checklistStav = $state<Record<string, string>>({});
  checklistSkryte = $state<string[]>([]);

  constructor(private readonly c: AppController) {}

  get checklist(): ChecklistTask[] {
    return [...BUILT_IN_TASKS, ...this.vlastni];
  }

  get viditelnyChecklist(): ChecklistTask[] {
    const hidden = new Set(this.checklistSkryte);
    return this.checklist.filter((t) => !hidden.has(t.id));
  }

  async init(): Promise<void> {
    const get = (k: string) => storeGet(SOUBORY.checklist, k).catch(() => null);
    const data = readChecklist(await get('vlastni'), await get('stav'), await get('skryte'));
    this.vlastni = data.vlastni;
    this.checklistStav = data.stav;
    this.checklistSkryte = data.skryte;
  }

  hotovo(task: ChecklistTask): boolean {
    try {
      return isDone(task, this.checklistStav, this.c.region, this.c.ted);
    } catch {
      return false;
    }
  }

  dalsiReset(typ: TypUkolu): number | null {
    if (!this.c.region) return null;
    try {
      return nextReset(this.c.region, typ, this.c.ted);
    } catch {
      return null;
    }
  }

  nazevPolozky(task: ChecklistTask): string {
    return taskName(task, this.c.nastaveni.jazyk);
  }

  pocty(typ: TypUkolu): { hotovo: number; celkem: number } {
    const list = this.viditelnyChecklist.filter((t) => t.typ === typ);
    return { hotovo: list.filter((t) => this.hotovo(t)).length, celkem: list.length };
  }

  private async uloz(klic: 'vlastni' | 'stav' | 'skryte'): Promise<void> {
    const value = klic === 'vlastni' ? this.vlastni : klic === 'stav' ? this.checklistStav : this.checklistSkryte;
    await storeSet(SOUBORY.checklist, klic, $state.snapshot(value));
    await this.c.rozesliStav();
  }

  async prepniPolozku(task: ChecklistTask): Promise<void> {
    this.checklistStav = toggleTick(this.checklistStav, task, this.hotovo(task), Date.now());
    await this.uloz('stav');
  }

  async pridejUkol(name: string, typ: TypUkolu): Promise<void> {
    const next = addTask(this.vlastni, name, typ, () => crypto.randomUUID());
    if (next === this.vlastni) return;
    this.vlastni = next;
    await this.uloz('vlastni');
  }

  async prejmenujUkol(id: string, name: string): Promise<void> {
    const next = renameTask(this.vlastni, id, name);
    if (next === this.vlastni) return;
    this.vlastni = next;
    await this.uloz('vlastni');
  }

  async posunUkol(id: string, d: -1 | 1): Promise<void> {
    const next = moveTask(this.vlastni, id, d);
    if (next === this.vlastni) return;
    this.vlastni = next;
    await this.uloz('vlastni');
  }

  async smazUkol(id: string): Promise<void> {
    const data = deleteTask({ vlastni: this.vlastni, stav: this.checklistStav, skryte: this.checklistSkryte }, id);
    if (data.vlastni === this.vlastni) return;
    const hadTick = id in this.checklistStav;
    this.vlastni = data.vlastni;
    this.checklistStav = data.stav;
    await this.uloz('vlastni');
    if (hadTick) await this.uloz('stav');
  }

  async prepniSkrytiUkolu(id: string): Promise<void> {
    this.checklistSkryte = toggleHidden(this.checklistSkryte, id);
    await this.uloz('skryte');
  }

  // The account sync replaces the custom tasks and ticks in one go.
  async nastavZeSynchronizace(vlastni: ChecklistTask[], stav: Record<string, string>): Promise<void> {
    const data = readChecklist(vlastni, stav, this.checklistSkryte);
    this.vlastni = data.vlastni;
    this.checklistStav = data.stav;
    await storeSet(SOUBORY.checklist, 'vlastni', $state.snapshot(this.vlastni));
    await storeSet(SOUBORY.checklist, 'stav', $state.snapshot(this.checklistStav));
    await this.c.rozesliStav();
  }

  doStavu(): Record<string, unknown> {
    return {
      checklist: this.viditelnyChecklist.map((t) => ({ id: t.id, nazev: this.nazevPolozky(t), typ: t.typ, hotovo: this.hotovo(t) }))
    };
  }
}

// The three synced sections as plain data, and how received data is applied.
import type { Mapa, Vrstva } from '../mapa/model';
import type { ChecklistTask } from '../checklist/ukoly';

export function checklistSection(vlastni: ChecklistTask[], stav: Record<string, string>) {
  return { vlastni: vlastni.filter((t) => t.vlastni), stav };
}

export function readChecklistSection(data: unknown): { vlastni: ChecklistTask[]; stav: Record<string, string> } {
  const d = (data && typeof data === 'object' ? data : {}) as Record<string, unknown>;
  return {
    vlastni: Array.isArray(d.vlastni) ? (d.vlastni as ChecklistTask[]) : [],
    stav: d.stav && typeof d.stav === 'object' ? (d.stav as Record<string, string>) : {}
  };
}

export interface MapsState {
  mapy: Mapa[];
  mamPety: string[];
  sebrane: string[];
  jenChybejici: boolean;
  skrytSebrane: boolean;
}

export function mapsSection(s: MapsState, cizi: Record<string, unknown>) {
  const vrstvy: Record<string, unknown> = { ...cizi };
  for (const m of s.mapy) if (m.zdroj === 'zv') vrstvy[m.id] = m.vrstvy.filter((l) => l.zdroj === 'vlastni');
  return { vrstvy, mamPety: s.mamPety, sebrane: s.sebrane, jenChybejici: s.jenChybejici, skrytSebrane: s.skrytSebrane };
}

// Layers of maps this installation has are put in place; the others are kept aside and sent back later.
export function applyMapsSection(s: MapsState, data: unknown): { state: MapsState; cizi: Record<string, unknown> } {
  const d = (data && typeof data === 'object' ? data : {}) as Record<string, unknown>;
  const received = (d.vrstvy && typeof d.vrstvy === 'object' ? d.vrstvy : {}) as Record<string, unknown>;
  const published = new Set(s.mapy.filter((m) => m.zdroj === 'zv').map((m) => m.id));
  const cizi: Record<string, unknown> = {};
  for (const [id, layers] of Object.entries(received)) if (!published.has(id)) cizi[id] = layers;
  const mapy = s.mapy.map((m) => {
    if (!published.has(m.id) || !Object.prototype.hasOwnProperty.call(received, m.id) || !Array.isArray(received[m.id])) return m;
    return { ...m, vrstvy: [...(received[m.id] as Vrstva[]), ...m.vrstvy.filter((l) => l.zdroj !== 'vlastni')] };
  });
  const texts = (v: unknown) => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);
  return {
    state: { mapy, mamPety: texts(d.mamPety), sebrane: texts(d.sebrane), jenChybejici: d.jenChybejici === true, skrytSebrane: d.skrytSebrane === true },
    cizi
  };
}

// The window's geometry, monitors and input for the overlays: what the
// shell answers is in physical pixels; `logical` converts with the window's
// scale factor. The simple window commands (show, focus, minimise, drag)
// are in okno.ts.
import { invoke } from '../most';

export interface Position {
  x: number;
  y: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface Monitor {
  name: string | null;
  position: Position;
  size: Size;
  workArea: { position: Position; size: Size };
  scaleFactor: number;
}

export type ResizeDirection =
  | 'North'
  | 'South'
  | 'East'
  | 'West'
  | 'NorthEast'
  | 'NorthWest'
  | 'SouthEast'
  | 'SouthWest';

// `label` names another window; the calling one without it.
const args = (label?: string, rest: Record<string, unknown> = {}) => (label ? { label, ...rest } : rest);

export const scaleFactor = (label?: string) => invoke<number>('plugin:window|scale_factor', args(label));
export const outerPosition = (label?: string) => invoke<Position>('plugin:window|outer_position', args(label));
export const innerPosition = (label?: string) => invoke<Position>('plugin:window|inner_position', args(label));
export const innerSize = (label?: string) => invoke<Size>('plugin:window|inner_size', args(label));
export const outerSize = (label?: string) => invoke<Size>('plugin:window|outer_size', args(label));
export const currentMonitor = (label?: string) => invoke<Monitor | null>('plugin:window|current_monitor', args(label));
export const primaryMonitor = () => invoke<Monitor | null>('plugin:window|primary_monitor');
export const availableMonitors = () => invoke<Monitor[]>('plugin:window|available_monitors');
export const monitorFromPoint = (x: number, y: number) =>
  invoke<Monitor | null>('plugin:window|monitor_from_point', { x, y });
export const cursorPosition = () => invoke<Position>('plugin:window|cursor_position');
export const allWindows = () => invoke<string[]>('plugin:window|get_all_windows');
export const title = (label?: string) => invoke<string>('plugin:window|title', args(label));
export const theme = (label?: string) => invoke<'light' | 'dark'>('plugin:window|theme', args(label));
export const isFocused = (label?: string) => invoke<boolean>('plugin:window|is_focused', args(label));
export const isAlwaysOnTop = (label?: string) => invoke<boolean>('plugin:window|is_always_on_top', args(label));

// Logical pixels, as the pages keep overlay rectangles.
export async function setPosition(x: number, y: number, label?: string): Promise<void> {
  await invoke('plugin:window|set_position', args(label, { value: { Logical: { x, y } } }));
}

export async function setSize(width: number, height: number, label?: string): Promise<void> {
  await invoke('plugin:window|set_size', args(label, { value: { Logical: { width, height } } }));
}

// Clicks go to whatever lies below the window while set.
export async function setIgnoreCursorEvents(ignore: boolean, label?: string): Promise<void> {
  await invoke('plugin:window|set_ignore_cursor_events', args(label, { value: ignore }));
}

export async function startResizeDragging(direction: ResizeDirection): Promise<void> {
  await invoke('plugin:window|start_resize_dragging', { value: direction });
}

export async function hide(label?: string): Promise<void> {
  await invoke('plugin:window|hide', args(label));
}

export async function maximize(label?: string): Promise<void> {
  await invoke('plugin:window|maximize', args(label));
}

export async function unmaximize(label?: string): Promise<void> {
  await invoke('plugin:window|unmaximize', args(label));
}

// A physical value in logical pixels, rounded.
export const logical = (physical: number, scale: number) => Math.round(physical / (scale > 0 ? scale : 1));

// The window's rectangle in logical pixels: outer position, inner size.
export async function logicalGeometry(label?: string): Promise<{ x: number; y: number; sirka: number; vyska: number }> {
  const [scale, position, size] = await Promise.all([scaleFactor(label), outerPosition(label), innerSize(label)]);
  return {
    x: logical(position.x, scale),
    y: logical(position.y, scale),
    sirka: logical(size.width, scale),
    vyska: logical(size.height, scale)
  };
}

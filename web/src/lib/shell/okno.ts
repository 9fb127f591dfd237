// The current window (the shell takes the calling window when no label is given).
import { invoke } from '../most';

export const minimalizuj = () => invoke('plugin:window|minimize');
export const prepniMaximalizaci = () => invoke('plugin:window|toggle_maximize');
export const zavri = () => invoke('plugin:window|close');
export const ukaz = () => invoke('plugin:window|show');
export const obnovZMinimalizace = () => invoke('plugin:window|unminimize');
export const zamer = () => invoke('plugin:window|set_focus');
export const tahni = () => invoke('plugin:window|start_dragging');
export const jeMaximalizovane = () => invoke<boolean>('plugin:window|is_maximized');
export const jeViditelne = () => invoke<boolean>('plugin:window|is_visible');
export const jeMinimalizovane = () => invoke<boolean>('plugin:window|is_minimized');

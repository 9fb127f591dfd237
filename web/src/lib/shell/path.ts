// Path texts worked out by the shell, and the user's folders.
import { invoke } from '../most';

// The folder numbers the shell knows.
export enum BaseDirectory {
  Config = 3,
  Data = 4,
  LocalData = 5,
  Download = 7,
  Temp = 12,
  AppConfig = 13,
  AppData = 14,
  AppLocalData = 15,
  Home = 21
}

export const join = (...paths: string[]) => invoke<string>('plugin:path|join', { paths });
export const basename = (path: string, ext?: string) =>
  invoke<string>('plugin:path|basename', ext ? { path, ext } : { path });
export const dirname = (path: string) => invoke<string>('plugin:path|dirname', { path });
export const extname = (path: string) => invoke<string>('plugin:path|extname', { path });
export const isAbsolute = (path: string) => invoke<boolean>('plugin:path|is_absolute', { path });
export const normalize = (path: string) => invoke<string>('plugin:path|normalize', { path });
export const resolveDirectory = (directory: BaseDirectory, path = '') =>
  invoke<string>('plugin:path|resolve_directory', { directory, path });

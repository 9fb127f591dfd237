// Who the program is (the version alone: app.ts).
import { invoke } from '../most';

export const identifier = () => invoke<string>('plugin:app|identifier');
// "GTK 3.24.38, WebKitGTK 2.44.0" and the like.
export const shellVersion = () => invoke<string>('plugin:app|shell_version');

import { invoke } from '../most';

export const verze = () => invoke<string>('plugin:app|version');

import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// Pure logic only: no Svelte plugin, no browser. The browser tests have their own configuration.
export default defineConfig({
  resolve: { alias: { $lib: fileURLToPath(new URL('./src/lib', import.meta.url)) } },
  test: {
    include: ['src/**/*.test.ts', 'tests/zdroje/**/*.test.ts'],
    environment: 'node'
  }
});

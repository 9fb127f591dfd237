import { defineConfig } from 'vitest/config';

// Browser tests: Debian's chromium driven by playwright-core against the built pages.
// One file at a time, so screenshots and the shared build do not compete for the machine.
export default defineConfig({
  test: {
    include: ['tests/prohlizec/**/*.spec.ts'],
    environment: 'node',
    globalSetup: ['tests/prohlizec/priprava.ts'],
    fileParallelism: false,
    testTimeout: 30_000,
    hookTimeout: 120_000
  }
});

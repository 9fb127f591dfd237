import { defineConfig } from 'vitest/config';

// Figures, not tests: `npm run vykon` prints how much script a screen switch costs in chromium.
export default defineConfig({
  test: {
    include: ['tests/vykon/**/*.spec.ts'],
    environment: 'node',
    globalSetup: ['tests/prohlizec/priprava.ts'],
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000
  }
});

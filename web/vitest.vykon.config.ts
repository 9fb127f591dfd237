import { defineConfig } from 'vitest/config';

// The meter's performance figures in Chromium (a tool run that prints figures, not a timed test).
export default defineConfig({
  test: {
    include: ['tests/vykon/**/*.vykon.ts'],
    environment: 'node',
    globalSetup: ['tests/prohlizec/priprava.ts'],
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 120_000
  }
});

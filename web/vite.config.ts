import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vite';

export default defineConfig({
  plugins: [sveltekit()],
  // The static adapter's copy step is slow by nature; its timing notice is only noise in every build.
  build: { rolldownOptions: { checks: { pluginTimings: false } } },
  // Development builds are served on the port that the development policy admits.
  server: { port: 1420, strictPort: true, host: '127.0.0.1' }
});

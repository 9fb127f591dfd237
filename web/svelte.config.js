import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

// The program's build names the folder for the finished files in ZV_WEB_OUT.
const out = process.env.ZV_WEB_OUT ?? 'build';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  preprocess: vitePreprocess(),
  kit: {
    // Every route that has no file of its own is answered with index.html by the shell.
    adapter: adapter({ pages: out, assets: out, fallback: 'index.html', strict: true }),
    output: { bundleStrategy: 'split' }
  }
};

export default config;

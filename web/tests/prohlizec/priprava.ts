// Builds the pages once into a folder of their own (or takes ZV_WEB_BUILT) and serves them on loopback.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { TestProject } from 'vitest/node';
import { spustSluzbu } from '../sluzba/server';
import { spustStranky } from './server';
// @ts-expect-error: a plain build script without type declarations
import { pridejObrazky } from '../../scripts/obrazky.mjs';

const web = fileURLToPath(new URL('../../', import.meta.url));

export default async function priprava(project: TestProject) {
  let slozka = process.env.ZV_WEB_BUILT;
  if (!slozka) {
    slozka = fileURLToPath(new URL('../vystup/stranky', import.meta.url));
    rmSync(slozka, { recursive: true, force: true });
    mkdirSync(slozka, { recursive: true });
    execFileSync(process.execPath, ['node_modules/vite/bin/vite.js', 'build', '--logLevel', 'warn'], {
      cwd: web,
      env: { ...process.env, ZV_WEB_OUT: slozka },
      stdio: 'inherit'
    });
  }
  if (!existsSync(`${slozka}/index.html`)) throw new Error(`no built pages in ${slozka}`);
  // The tiny picture folder shows that real pictures take the placeholders' place.
  pridejObrazky(fileURLToPath(new URL('../fixtures/obrazky', import.meta.url)), slozka);
  const server = await spustStranky(slozka);
  const sluzba = await spustSluzbu();
  project.provide('adresaStranek', server.adresa);
  project.provide('adresaSluzby', sluzba.adresa);
  return async () => {
    await server.zavri();
    await sluzba.zavri();
  };
}

declare module 'vitest' {
  export interface ProvidedContext {
    adresaStranek: string;
    adresaSluzby: string;
  }
}

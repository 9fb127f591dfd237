// The fake service over HTTPS for the program's window tests:
// node https.mjs KEY CERT. Prints the port on the first line and ends when its standard input closes.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

const [klic, certifikat] = process.argv.slice(2);
const { module } = await runnerImport(fileURLToPath(new URL('./server.ts', import.meta.url)), {
  configFile: false,
  logLevel: 'silent'
});
const sluzba = await module.spustSluzbuHttps(readFileSync(klic), readFileSync(certifikat));
process.stdout.write(`${sluzba.port}\n`);
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();

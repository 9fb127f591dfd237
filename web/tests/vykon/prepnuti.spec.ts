// Script time of a screen switch, from chromium's own counters (the same as its performance trace's
// script tasks): each switch is a click on the side menu, measured until the next frame.
import { test } from 'vitest';
import { otevri, spustProhlizec } from '../prohlizec/prohlizec';
import { hotovyUzivatel } from '../prohlizec/spolecne';

test('screen switch script time', async () => {
  const prohlizec = await spustProhlizec();
  const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel('cs') });
  await stranka.locator('[data-rozlozeni]').waitFor();
  const cdp = await kontext.newCDPSession(stranka);
  await cdp.send('Performance.enable');
  const skript = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return (metrics.find((m) => m.name === 'ScriptDuration')?.value ?? 0) * 1000;
  };
  const cil = ['domu', 'knihovna', 'nastaveni', 'mojeHry'];
  const casy: Record<string, number[]> = {};
  for (let kolo = 0; kolo < 10; kolo++)
    for (const c of cil) {
      const pred = await skript();
      await stranka.click(`[data-menu="${c}"]`);
      await stranka.evaluate(() => new Promise((hotovo) => requestAnimationFrame(() => requestAnimationFrame(hotovo))));
      (casy[c] ??= []).push((await skript()) - pred);
    }
  for (const [c, t] of Object.entries(casy)) {
    t.sort((a, b) => a - b);
    console.log(`switch to ${c}: median ${t[t.length >> 1].toFixed(2)} ms, max ${t[t.length - 1].toFixed(2)} ms of script (10 switches)`);
  }
  await kontext.close();
  await prohlizec.close();
});

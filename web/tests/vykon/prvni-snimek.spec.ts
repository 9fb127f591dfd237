// The page's own first-frame marks in chromium, beside the real shell's figure (tests/shell/gtk/stranky_gui_test.cpp).
import { test } from 'vitest';
import { otevri, spustProhlizec } from '../prohlizec/prohlizec';
import { hotovyUzivatel } from '../prohlizec/spolecne';

test('first frame of the main page', async () => {
  const prohlizec = await spustProhlizec();
  for (let i = 0; i < 3; i++) {
    const { kontext, stranka } = await otevri(prohlizec, { setup: hotovyUzivatel('cs') });
    await stranka.locator('[data-rozlozeni]').waitFor();
    await stranka.waitForFunction(() => performance.getEntriesByName('zv-hlavni-snimek').length > 0);
    const f = await stranka.evaluate(() => {
      const m = (n: string) => Math.round(performance.getEntriesByName(n)[0]?.startTime ?? -1);
      const fcp = performance.getEntriesByName('first-contentful-paint')[0]?.startTime;
      return { skript: m('zv-skript'), prvniSnimek: m('zv-prvni-snimek'), hlavniSnimek: m('zv-hlavni-snimek'), fcp: Math.round(fcp ?? -1) };
    });
    console.log(`chromium, ms since navigation start: page script ${f.skript}, first frame ${f.prvniSnimek}, main layout frame ${f.hlavniSnimek}, first contentful paint ${f.fcp}`);
    await kontext.close();
  }
  await prohlizec.close();
});

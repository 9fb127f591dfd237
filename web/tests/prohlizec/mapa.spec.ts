import { deflateSync } from 'node:zlib';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { inject } from 'vitest';
import type { FakeBridgeSetup } from '../fake-bridge';
import { chybyStranky, nastavSluzbu, otevri, snimek, spustProhlizec } from './prohlizec';

let prohlizec: Browser;
beforeAll(async () => {
  prohlizec = await spustProhlizec();
});
afterAll(async () => {
  await prohlizec?.close();
});
afterEach(async () => {
  await nastavSluzbu.reset();
});

const TED = new Date('2026-12-16T09:55:00Z');
const nastaveni = (jazyk = 'en', extra: Record<string, unknown> = {}) => ({
  'nastaveni.json': { nastaveni: { jazyk, region: 'global-eu', uvodHotovo: true } },
  ...extra
});

async function naNastroj(stranka: Page, nastroj: string) {
  await stranka.locator('[data-menu="domu"]').click();
  await stranka.locator('[data-hra-karta="aion2"]').click();
  await stranka.locator(`[data-rychly="${nastroj}"]`).click();
  await stranka.locator(`[data-pohled="${nastroj}"]`).waitFor();
}

async function naMapu(stranka: Page) {
  await naNastroj(stranka, 'mapa');
  // The published maps arrive with the first loop turn.
  await expect.poll(() => stranka.locator('[data-vyber-mapy] option').allTextContents()).toEqual(['ZV · Verteron', 'ZV · Altgard']);
  await stranka.locator('[data-prohlizec] img.mapa').evaluate((i: HTMLImageElement) => i.decode());
}

const ulozeneMapy = (stranka: Page) =>
  stranka.evaluate(() => window.__fake.uloziste()['mapy.json'] as { mapy?: { id: string; vrstvy: { id: string; nazev: string; zdroj: string; znacky: { id: string; x: number; nazev: string; ikona: string }[] }[] }[]; aktivni?: string; sebrane?: string[] } | undefined);
const vlastniZnacky = async (stranka: Page, mapa = 'zv-verteron') =>
  ((await ulozeneMapy(stranka))?.mapy?.find((m) => m.id === mapa)?.vrstvy ?? []).filter((l) => l.zdroj === 'vlastni').flatMap((l) => l.znacky);

// Clicks the map at fractions of its box.
async function klikNaMapu(stranka: Page, fx: number, fy: number, posun = 0) {
  const box = (await stranka.locator('[data-prohlizec] .plocha').boundingBox())!;
  const x = box.x + box.width * fx;
  const y = box.y + box.height * fy;
  await stranka.mouse.move(x, y);
  await stranka.mouse.down();
  if (posun) await stranka.mouse.move(x + posun, y, { steps: 3 });
  await stranka.mouse.up();
}

test('a marker is added on the map page and saved; the screens in three languages', async () => {
  for (const jazyk of ['cs', 'en', 'de']) {
    const { kontext, stranka } = await otevri(prohlizec, { setup: { uloziste: nastaveni(jazyk) } });
    await naMapu(stranka);
    // A published layer with an unknown kind shows it as "other"; a picture name with a path is dropped.
    await expect.poll(() => stranka.locator('[data-znacka]').count()).toBe(6);
    if (jazyk === 'en') {
      await klikNaMapu(stranka, 0.5, 0.5);
      await stranka.locator('[data-formular]').waitFor();
      await stranka.locator('[data-druh="boss"]').click();
      await stranka.locator('[data-nazev-znacky]').fill('Camp');
      await snimek(stranka, 'mapa-formular-en');
      await stranka.locator('[data-ulozit-znacku]').click();
      await expect.poll(() => vlastniZnacky(stranka)).toMatchObject([{ x: 0.5, nazev: 'Camp', ikona: 'boss' }]);
      await expect.poll(() => stranka.locator('[data-znacka]').count()).toBe(7);
      const m = await ulozeneMapy(stranka);
      const aria = m?.mapy?.[0].vrstvy.find((l) => l.id === 'verteron-mat-aria')?.znacky[0] as Record<string, unknown>;
      expect(aria.obr).toBeUndefined();
    }
    await snimek(stranka, `mapa-${jazyk}`);
    expect(chybyStranky(stranka)).toEqual([]);
    await kontext.close();
  }
});

test('mapy.json is written only when something changed', async () => {
  const { kontext, stranka } = await otevri(prohlizec, { setup: { uloziste: nastaveni() } });
  await naMapu(stranka);
  const zapisy = () => stranka.evaluate(() => window.__fake.volani.filter((v) => v.name === 'plugin:store|set' && JSON.stringify(v.args).includes('"mapy"')).length);
  const pred = await zapisy();
  expect(pred).toBeGreaterThan(0);
  // The same published data merged again, and a view toggle that changes nothing, write nothing.
  await stranka.evaluate(() => window.__fake.posli('mapa-aktivni', 'zv-verteron'));
  await stranka.locator('[data-vyber-mapy]').selectOption('zv-verteron');
  await stranka.waitForTimeout(300);
  expect(await zapisy()).toBe(pred);
  await kontext.close();
});

test('a layer is exported to a file and to the clipboard, and a pasted layer is imported as text', async () => {
  const setup: FakeBridgeSetup = { uloziste: nastaveni(), odpovedi: { uloz_do_stazenych: '/home/hrac/Stažené/Verteron - My markers.zv-vrstva.json' } };
  const { kontext, stranka } = await otevri(prohlizec, { setup });
  await naMapu(stranka);
  await klikNaMapu(stranka, 0.25, 0.25);
  await stranka.locator('[data-nazev-znacky]').fill('Spot');
  await stranka.locator('[data-ulozit-znacku]').click();
  await expect.poll(() => vlastniZnacky(stranka)).toHaveLength(1);

  const vlastni = stranka.locator('[data-vrstva="moje-zv-verteron"]');
  await vlastni.locator('[data-do-souboru]').click();
  await expect.poll(() => stranka.locator('[data-zprava]').textContent()).toContain('Saved to /home/hrac/');
  const volani = await stranka.evaluate(() => window.__fake.volani.find((v) => v.name === 'uloz_do_stazenych')?.args as { nazev: string; obsah: string });
  expect(volani.nazev).toBe('Verteron - My markers.zv-vrstva.json');
  expect(JSON.parse(volani.obsah)).toEqual({ format: 'zv-vrstva', verze: 1, nazev: '', znacky: [{ x: 0.25, y: 0.25, ikona: 'ruda', nazev: 'Spot' }] });
  await vlastni.locator('[data-kopirovat]').click();
  await expect.poll(() => stranka.evaluate(() => window.__fake.volani.find((v) => v.name === 'plugin:clipboard-manager|write_text')?.args)).toEqual({ text: volani.obsah });

  // A layer from someone else: its name and note are shown as text, a marker outside the picture is clamped.
  const cizi = JSON.stringify({
    format: 'zv-vrstva', verze: 1, nazev: '<img src=x onerror=alert(1)>Route',
    znacky: [{ x: 1.7, y: 0.5, ikona: 'portal', nazev: '<b>Gate</b>', poznamka: '<script>x</script>' }, { x: 0.1, y: 0.1 }]
  });
  await stranka.locator('[data-vlozit]').fill(cizi);
  await stranka.locator('[data-import]').click();
  await expect.poll(() => stranka.locator('[data-zprava]').textContent()).toBe('Loaded 1 markers into the layer “<img src=x onerror=alert(1)>Route”.');
  expect(await stranka.locator('[data-vlozit]').inputValue()).toBe('');
  const brana = stranka.locator('[data-znacka][title^="<b>Gate</b>"]');
  expect(await brana.getAttribute('title')).toBe('<b>Gate</b> – <script>x</script>');
  expect(await stranka.locator('[data-pohled="mapa"] b, [data-pohled="mapa"] img[src="x"]').count()).toBe(0);
  const importovana = (await ulozeneMapy(stranka))?.mapy?.[0].vrstvy.find((l) => l.nazev.endsWith('Route'));
  expect(importovana?.znacky).toMatchObject([{ x: 1, y: 0.5, ikona: 'portal' }]);
  // Broken text is refused with the page's message and changes nothing.
  await stranka.locator('[data-vlozit]').fill('{"format":"other"}');
  await stranka.locator('[data-import]').click();
  await expect.poll(() => stranka.locator('[data-zprava]').textContent()).toBe('This is not a valid ZV layer.');
  await snimek(stranka, 'mapa-import-en');
  expect(chybyStranky(stranka)).toEqual([]);
  await kontext.close();
});

test('a click under 4 pixels of movement adds a marker, a longer drag pans the map', async () => {
  const { kontext, stranka } = await otevri(prohlizec, { setup: { uloziste: nastaveni() } });
  await naMapu(stranka);
  await stranka.getByRole('button', { name: 'Zoom in' }).click();
  const obraz = stranka.locator('[data-prohlizec] img.mapa');
  const pred = await obraz.getAttribute('style');
  await klikNaMapu(stranka, 0.5, 0.5, 3);
  await stranka.locator('[data-formular]').waitFor();
  expect(await obraz.getAttribute('style')).toBe(pred);
  await stranka.getByRole('button', { name: 'Cancel' }).click();
  await klikNaMapu(stranka, 0.5, 0.5, 20);
  await expect.poll(() => obraz.getAttribute('style')).not.toBe(pred);
  expect(await stranka.locator('[data-formular]').count()).toBe(0);
  // A double click shows the whole map again.
  await stranka.locator('[data-prohlizec] .plocha').dblclick();
  await expect.poll(() => stranka.locator('[data-prohlizec] .plocha').getAttribute('data-meritko')).toBe('1');
  await kontext.close();
});

test('the own position dot turns stale after 30 s and goes after 180 s; the zone picks the map', async () => {
  const cas = TED.getTime();
  const setup: FakeBridgeSetup = {
    uloziste: nastaveni(),
    odpovedi: { boj_stav: { bezi: true, npcap: true, mapa: 1010, poloha: { x: 5000, y: 4000, cas_ms: cas } } }
  };
  const { kontext, stranka } = await otevri(prohlizec, { cas: TED, setup });
  await naNastroj(stranka, 'mapa');
  await expect.poll(() => stranka.locator('[data-vyber-mapy] option').count()).toBe(2);
  await stranka.locator('[data-vyber-mapy]').selectOption('zv-altgard');
  // A status from another zone does not move the map; Verteron's zone does.
  await stranka.evaluate(() => window.__fake.posli('boj-stav', { bezi: true, mapa: 20, poloha: null }));
  await expect.poll(async () => (await ulozeneMapy(stranka))?.aktivni).toBe('zv-altgard');
  await stranka.evaluate((c) => window.__fake.posli('boj-stav', { bezi: true, mapa: 1010, poloha: { x: 5000, y: 4000, cas_ms: c } }), cas);
  await expect.poll(async () => (await ulozeneMapy(stranka))?.aktivni).toBe('zv-verteron');
  const tecka = stranka.locator('[data-prohlizec] [data-ja]');
  await expect.poll(() => tecka.getAttribute('data-ja')).toBe('ziva');
  await snimek(stranka, 'mapa-poloha-en');
  await stranka.clock.runFor(31_000);
  await expect.poll(() => tecka.getAttribute('data-ja')).toBe('stara');
  expect(await tecka.getAttribute('title')).toBe('Position older than 30 s');
  await stranka.clock.runFor(150_000);
  await expect.poll(() => tecka.count()).toBe(0);
  expect(await stranka.locator('[data-poloha]').textContent()).toContain('Waiting for a position');
  await kontext.close();
});

async function otevriOverlay(main: Page, id: string) {
  const stranka = await main.context().newPage();
  await stranka.setViewportSize({ width: 480, height: 400 });
  await stranka.goto(`${inject('adresaStranek')}/overlay?id=${id}`);
  return stranka;
}

test('the map overlay sends a marker and a collected tick to the main window and shows the result', async () => {
  const { kontext, stranka: main } = await otevri(prohlizec, { setup: { uloziste: nastaveni() } });
  await naMapu(main);
  const overlay = await otevriOverlay(main, 'mapa');
  await overlay.locator('[data-panel="mapa"] [data-prohlizec]').waitFor();
  // The map shortcut turns the interactive mode on.
  await main.evaluate(() => window.__fake.posli('mapa-zavrit', null));
  await overlay.locator('[data-interaktivni="true"]').waitFor();
  await overlay.locator('[data-prohlizec] img.mapa').evaluate((i: HTMLImageElement) => i.decode());
  await klikNaMapu(overlay, 0.4, 0.6);
  await overlay.locator('[data-overlay-formular] input').fill('Rift');
  await snimek(overlay, 'overlay-mapa-en');
  await overlay.locator('[data-overlay-ulozit]').click();
  await expect.poll(() => vlastniZnacky(main)).toMatchObject([{ nazev: 'Rift', ikona: 'ruda' }]);
  const id = (await vlastniZnacky(main))[0].id;
  await overlay.locator(`[data-znacka="${id}"]`).waitFor();
  await overlay.locator(`[data-znacka="${id}"]`).click();
  await expect.poll(async () => (await ulozeneMapy(main))?.sebrane).toEqual([id]);
  await expect.poll(() => overlay.locator(`[data-znacka="${id}"]`).getAttribute('class')).toContain('sebrano');
  // A map id that names no map is refused; a known one is taken.
  await overlay.evaluate(() => (window as unknown as { __ZV__: { invoke: (n: string, a: unknown) => Promise<unknown> } }).__ZV__.invoke('plugin:event|emit', { event: 'mapa-aktivni', payload: 'ghost' }));
  await overlay.locator('[data-overlay-mapa]').selectOption('zv-altgard');
  await expect.poll(async () => (await ulozeneMapy(main))?.aktivni).toBe('zv-altgard');
  await overlay.evaluate(() => (window as unknown as { __ZV__: { invoke: (n: string, a: unknown) => Promise<unknown> } }).__ZV__.invoke('plugin:event|emit', { event: 'mapa-aktivni', payload: 'ghost' }));
  await overlay.waitForTimeout(300);
  expect((await ulozeneMapy(main))?.aktivni).toBe('zv-altgard');
  // Escape ends the interactive mode.
  await overlay.keyboard.press('Escape');
  await expect.poll(() => main.evaluate(() => window.__fake.volani.some((v) => v.name === 'zavri_overlay'))).toBe(true);
  expect(chybyStranky(main)).toEqual([]);
  await kontext.close();
});

// A plain grey PNG of the given size, written here so that no large fixture sits in the repository.
function png(w: number, h: number): Buffer {
  const crc = (b: Buffer) => {
    let c = ~0;
    for (const x of b) {
      c ^= x;
      for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
    }
    return ~c >>> 0;
  };
  const chunk = (typ: string, data: Buffer) => {
    const t = Buffer.concat([Buffer.from(typ), data]);
    const out = Buffer.alloc(t.length + 8);
    out.writeUInt32BE(data.length, 0);
    t.copy(out, 4);
    out.writeUInt32BE(crc(t), t.length + 4);
    return out;
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 0, 0, 0, 0], 8);
  const row = Buffer.alloc(w + 1, 120);
  row[0] = 0;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('IDAT', deflateSync(Buffer.concat(Array.from({ length: h }, () => row)))), chunk('IEND', Buffer.alloc(0))]);
}

test('an own map from a large picture is scaled to 1600 pixels and kept as a JPEG', async () => {
  const { kontext, stranka } = await otevri(prohlizec, { setup: { uloziste: nastaveni() } });
  await naMapu(stranka);
  await stranka.locator('[data-nova-mapa]').setInputFiles({ name: 'My cave.final.png', mimeType: 'image/png', buffer: png(3200, 1000) });
  await expect.poll(() => stranka.locator('[data-vyber-mapy] option').count()).toBe(3);
  const mapa = (await ulozeneMapy(stranka))?.mapy?.[2] as unknown as { id: string; nazev: string; obrazek: string; zdroj: string; vrstvy: { nazev: string }[] };
  expect(mapa).toMatchObject({ nazev: 'My cave.final', zdroj: 'vlastni', vrstvy: [{ nazev: 'My markers' }] });
  expect((await ulozeneMapy(stranka))?.aktivni).toBe(mapa.id);
  expect(mapa.obrazek.startsWith('data:image/jpeg;base64,')).toBe(true);
  const velikost = await stranka.evaluate(async (src) => {
    const i = new Image();
    i.src = src;
    await i.decode();
    return [i.naturalWidth, i.naturalHeight];
  }, mapa.obrazek);
  expect(velikost).toEqual([1600, 500]);
  // The own map's name field and its delete button, which wants a second click.
  await stranka.locator('[data-smazat-mapu]').click();
  expect(await stranka.locator('[data-smazat-mapu]').textContent()).toContain('Really delete?');
  await stranka.locator('[data-smazat-mapu]').click();
  await expect.poll(() => stranka.locator('[data-vyber-mapy] option').count()).toBe(2);
  expect((await ulozeneMapy(stranka))?.aktivni).toBe('zv-verteron');
  await kontext.close();
});

test('three calibration clicks where the character stood give the map its own position', async () => {
  const { kontext, stranka } = await otevri(prohlizec, { setup: { uloziste: nastaveni(), odpovedi: { boj_stav: { bezi: true, npcap: true, mapa: 1110, poloha: null } } } });
  await naNastroj(stranka, 'mapa');
  await expect.poll(() => stranka.locator('[data-vyber-mapy] option').count()).toBe(2);
  // Altgard's zone picks Altgard, which has no calibration yet.
  await stranka.evaluate(() => window.__fake.posli('boj-stav', { bezi: true, npcap: true, mapa: 1110, poloha: null }));
  await expect.poll(() => stranka.locator('[data-vyber-mapy]').inputValue()).toBe('zv-altgard');
  await expect.poll(() => stranka.locator('[data-prohlizec] img.mapa').evaluate((i: HTMLImageElement) => i.complete && i.naturalWidth)).toBe(400);
  const stav = (x: number, y: number) =>
    stranka.evaluate(([x, y]) => {
      const s = { bezi: true, npcap: true, mapa: 1110, poloha: { x, y, cas_ms: Date.now() } };
      window.__fake.odpovez('boj_stav', s);
      window.__fake.posli('boj-stav', s);
    }, [x, y]);
  await stranka.locator('[data-kalibrovat]').click();
  expect(await stranka.locator('[data-poloha]').textContent()).toContain('Calibration: point 1 of 3');
  // Without a fresh position the click does not count.
  await klikNaMapu(stranka, 0.3, 0.3);
  await expect.poll(() => stranka.locator('[data-zprava]').textContent()).toContain('No fresh position');
  await stav(0, 0);
  await klikNaMapu(stranka, 0.1, 0.1);
  await expect.poll(() => stranka.locator('[data-poloha]').textContent()).toContain('point 2 of 3');
  await stav(20000, 0);
  await klikNaMapu(stranka, 0.9, 0.1);
  await stav(0, 20000);
  await klikNaMapu(stranka, 0.1, 0.9);
  await expect.poll(() => stranka.locator('[data-zprava]').textContent()).toBe('Calibration done.');
  expect(await stranka.locator('[data-formular]').count()).toBe(0);
  const kal = (await ulozeneMapy(stranka))?.mapy?.find((m) => m.id === 'zv-altgard') as unknown as { kalibrace: Record<string, number> };
  expect(kal.kalibrace.zona).toBe(1110);
  await stav(10000, 10000);
  await expect.poll(() => stranka.locator('[data-prohlizec] [data-ja]').getAttribute('data-ja')).toBe('ziva');
  const box = (await stranka.locator('[data-prohlizec] .plocha').boundingBox())!;
  const tecka = (await stranka.locator('[data-prohlizec] [data-ja]').boundingBox())!;
  expect(Math.abs(tecka.x + tecka.width / 2 - (box.x + box.width / 2))).toBeLessThan(2);
  expect(Math.abs(tecka.y + tecka.height / 2 - (box.y + box.height / 2))).toBeLessThan(2);
  await snimek(stranka, 'mapa-kalibrace-en');
  await kontext.close();
});

// Marks every marker element of the page's map and records which of them a later change touches.
async function sledujZnacky(stranka: Page) {
  await stranka.evaluate(() => {
    const w = window as unknown as { __zvZmeny: string[]; __zvHlidac: MutationObserver };
    for (const el of document.querySelectorAll<HTMLElement>('[data-prohlizec] [data-znacka]')) (el as unknown as { __zvPuvodni: string }).__zvPuvodni = el.dataset.znacka!;
    w.__zvZmeny = [];
    const znacka = (n: Node | null) => (n instanceof Element ? n : n?.parentElement)?.closest('[data-znacka]')?.getAttribute('data-znacka');
    w.__zvHlidac?.disconnect();
    w.__zvHlidac = new MutationObserver((zaznamy) => {
      for (const z of zaznamy) {
        const id = znacka(z.target);
        if (id) w.__zvZmeny.push(`${id} ${z.attributeName ?? z.type}`);
        for (const n of [...z.addedNodes, ...z.removedNodes]) if (n instanceof Element && n.matches('[data-znacka]')) w.__zvZmeny.push(`${n.getAttribute('data-znacka')} ${z.type}`);
      }
    });
    w.__zvHlidac.observe(document.querySelector('[data-prohlizec] .plocha')!, { subtree: true, childList: true, attributes: true, characterData: true });
  });
}

// What changed among the marked markers: the records, and the ids whose element is no longer the marked one.
const zmenyZnacek = (stranka: Page) =>
  stranka.evaluate(() => {
    const els = [...document.querySelectorAll<HTMLElement>('[data-prohlizec] [data-znacka]')];
    return {
      zaznamy: (window as unknown as { __zvZmeny: string[] }).__zvZmeny,
      jine: els.filter((el) => (el as unknown as { __zvPuvodni?: string }).__zvPuvodni !== el.dataset.znacka).map((el) => el.dataset.znacka)
    };
  });

test('a state in which only the own position moved leaves the markers alone, in the overlay and on the map page', async () => {
  const znacky = Array.from({ length: 30 }, (_, i) => ({ id: `z${i}`, x: (i % 6) / 6 + 0.05, y: Math.floor(i / 6) / 5 + 0.05, ikona: 'ruda', nazev: `Ore ${i}` }));
  const mapa = {
    id: 'jeskyne', nazev: 'Cave', obrazek: `data:image/png;base64,${png(400, 300).toString('base64')}`, zdroj: 'vlastni',
    kalibrace: { zona: 999, a: 0.001, b: 0, c: 0, d: 0, e: 0.001, f: 0 },
    vrstvy: [{ id: 'v', nazev: 'Mine', zdroj: 'vlastni', viditelna: true, znacky }]
  };
  const { kontext, stranka: main } = await otevri(prohlizec, { setup: { uloziste: nastaveni('en', { 'mapy.json': { mapy: [mapa], aktivni: 'jeskyne' } }) } });
  const poloha = (x: number) =>
    main.evaluate((x) => {
      const s = { bezi: true, npcap: true, mapa: 999, poloha: { x, y: 500, cas_ms: Date.now() } };
      window.__fake.odpovez('boj_stav', s);
      window.__fake.posli('boj-stav', s);
    }, x);
  await naNastroj(main, 'mapa');
  const overlay = await otevriOverlay(main, 'mapa');
  await poloha(200);
  const stranky = [main, overlay];
  const tecka = (p: Page) => p.locator('[data-prohlizec] [data-ja]').evaluate((e: HTMLElement) => e.style.left);
  for (const p of stranky) {
    await expect.poll(() => p.locator('[data-prohlizec] [data-znacka]').count()).toBe(30);
    await expect.poll(() => tecka(p)).not.toBe('');
    await sledujZnacky(p);
  }
  const predtim = await Promise.all(stranky.map(tecka));

  await poloha(700);
  for (const [i, p] of stranky.entries()) {
    await expect.poll(() => tecka(p)).not.toBe(predtim[i]);
    expect(await zmenyZnacek(p)).toEqual({ zaznamy: [], jine: [] });
  }

  // A ticked marker changes its own element and no other.
  await overlay.evaluate(() => (window as unknown as { __ZV__: { invoke: (n: string, a: unknown) => Promise<unknown> } }).__ZV__.invoke('plugin:event|emit', { event: 'mapa-sebrano', payload: 'z7' }));
  for (const p of stranky) {
    await expect.poll(() => p.locator('[data-znacka="z7"]').getAttribute('class')).toContain('sebrano');
    expect(await zmenyZnacek(p)).toEqual({ zaznamy: ['z7 class'], jine: [] });
  }
  await snimek(overlay, 'overlay-mapa-poloha-en');
  expect(chybyStranky(main)).toEqual([]);
  await kontext.close();
});

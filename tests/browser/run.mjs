// Plays the web build in Debian's Chromium at a phone's viewport with touch:
//   node run.mjs [PAGE_DIR]        (default: build/web/page of the repository)
// Serves the folder on a free localhost port, then checks that the page draws the field, that a
// tap starts the level and a drag moves the dog, that the audio runs after the first tap, that
// the bot wins a level and a reload keeps the level reached, that the page starts offline once
// visited, that no page error is logged on the way, and that a browser without WebGL2 gets a
// plain message instead of a broken page. Exits non-zero on the first failure.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.resolve(process.argv[2] || path.join(here, '../../build/web/page'));
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

function serve(dir) {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, name);
    if (!file.startsWith(dir) || !existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    res.end(await readFile(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The RGBA pixels of a PNG as Chromium writes screenshots (8-bit RGB or RGBA, not interlaced).
function decodePng(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[data[9]];
      if (data[8] !== 8 || !channels || data[12] !== 0) throw new Error('unexpected PNG format');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  const prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    raw.copy(cur, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? cur[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = (cur[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) {
      out[(y * width + x) * 4] = cur[x * channels];
      out[(y * width + x) * 4 + 1] = cur[x * channels + 1];
      out[(y * width + x) * 4 + 2] = cur[x * channels + 2];
      out[(y * width + x) * 4 + 3] = channels === 4 ? cur[x * channels + 3] : 255;
    }
    cur.copy(prev);
  }
  return { width, height, pixels: out };
}

// Shares of a band of rows (from `top` to `bottom`, as shares of the height) in each colour
// class: grass (green over red and blue) and the magenta of level 1's pen and flock
// (assets/config/game.json: 165, 30, 130; lit and shaded, and the pen floor's lighter tint).
function colourShares({ width, height, pixels }, top = 0, bottom = 1) {
  const classes = {
    grass: (r, g, b) => g > r + 25 && g > b + 25,
    pink: (r, g, b) => r > g + 40 && b > g + 20 && r >= b,
  };
  const counts = { grass: 0, pink: 0 };
  const first = Math.floor(top * height), last = Math.floor(bottom * height);
  for (let y = first; y < last; ++y)
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4;
      for (const [name, test] of Object.entries(classes))
        if (test(pixels[i], pixels[i + 1], pixels[i + 2])) counts[name]++;
    }
  const total = width * (last - first);
  return { grass: counts.grass / total, pink: counts.pink / total };
}

function check(condition, message) {
  if (!condition) throw new Error(message);
  console.log('ok   ' + message);
}

async function untilTrue(page, fn, arg, timeout, what) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 100 });
  } catch (e) {
    throw new Error(`waiting for ${what}: ${e.message.split('\n')[0]}`);
  }
}

async function main() {
  if (!existsSync(path.join(pageDir, 'herding.wasm'))) throw new Error(`no web build in ${pageDir}; run scripts/web --no-serve`);
  const server = await serve(pageDir);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const launch = (extra = []) => chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--no-default-browser-check', '--disable-default-apps', ...extra],
  });
  const browser = await launch();
  const errors = [];
  const watch = (page) => {
    page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(`console error: ${m.text()}`); });
  };
  try {
    // A player's visit: the field is drawn, a tap starts, a drag herds, the sound is on.
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    watch(page);
    await page.goto(origin + '/');
    await untilTrue(page, () => window.herdingProbe && window.herdingProbe().state === 'Loadout', null, 60000, 'the menu');
    await page.waitForTimeout(500);
    const shot = await page.screenshot();
    if (process.env.HERDING_SHOT) await import('node:fs').then((fs) => fs.writeFileSync(process.env.HERDING_SHOT, shot));
    const picture = decodePng(shot);
    const whole = colourShares(picture), upper = colourShares(picture, 0, 0.4), middle = colourShares(picture, 0.4, 0.65);
    console.log(`     grass ${whole.grass.toFixed(3)}, pink above ${upper.pink.toFixed(4)}, pink in the middle ${middle.pink.toFixed(4)}`);
    check(whole.grass > 0.5, 'the field is drawn: grass covers most of the screen');
    check(upper.pink > 0.002, 'the pen shows its colour near the top');
    check(middle.pink > 0.002, 'the flock shows its colour in the middle');

    const cdp = await context.newCDPSession(page);
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
    await touch('touchStart', 195, 422);
    await touch('touchEnd', 195, 422);
    await untilTrue(page, () => window.herdingProbe().state === 'GameInProgress', null, 10000, 'the level to start after a tap');
    check(true, 'a tap starts the level');
    await untilTrue(page, () => window.herdingAudioState() === 'running', null, 5000, 'the audio context to run');
    check(true, 'the audio context runs after the first tap');

    await page.waitForTimeout(1500); // the dog gets up
    const before = (await page.evaluate(() => window.herdingProbe())).dog;
    await touch('touchStart', 195, 600);
    for (let i = 1; i <= 10; ++i) {
      await touch('touchMove', 195 + 8 * i, 600);
      await page.waitForTimeout(30);
    }
    await page.waitForTimeout(1000);
    const during = (await page.evaluate(() => window.herdingProbe())).dog;
    await touch('touchEnd', 275, 600);
    console.log(`     dog from ${before} to ${during}`);
    check(during[0] - before[0] > 0.5, 'a drag to the right moves the dog to the right');

    // Hiding the page pauses the game, which saves, and the data folder goes to IndexedDB.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    check((await page.evaluate(() => window.herdingProbe())).paused, 'a hidden page pauses the game');
    const storedSave = () => page.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open('/data');
      open.onerror = () => resolve(false);
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(false); return; }
        const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/GD/Velmo.dat');
        get.onsuccess = () => { db.close(); resolve(!!get.result); };
        get.onerror = () => { db.close(); resolve(false); };
      };
    }));
    let stored = false;
    for (let i = 0; i < 50 && !stored; ++i) {
      stored = await storedSave();
      if (!stored) await page.waitForTimeout(100);
    }
    check(stored, 'the save is stored in IndexedDB when the page is hidden');
    await setHidden(false);
    check(!(await page.evaluate(() => window.herdingProbe())).paused, 'showing the page again resumes the game');

    // A phone short of memory may take the GL context from a page; when it gives it back, the
    // field is drawn again, and the player comes back to a paused game.
    await page.evaluate(() => { window.herdingLoseContext = document.querySelector('#canvas').getContext('webgl2').getExtension('WEBGL_lose_context'); });
    check(await page.evaluate(() => !!window.herdingLoseContext), 'the browser can take the GL context away for the test');
    await page.evaluate(() => window.herdingLoseContext.loseContext());
    await untilTrue(page, () => window.herdingProbe().contextLost, null, 5000, 'the game to notice the lost context');
    check((await page.evaluate(() => window.herdingProbe())).paused, 'a lost GL context pauses the game');
    await page.evaluate(() => window.herdingLoseContext.restoreContext());
    await untilTrue(page, () => !window.herdingProbe().contextLost, null, 5000, 'the game to draw again');
    await page.waitForTimeout(500);
    const restoredShot = await page.screenshot();
    if (process.env.HERDING_RESTORED_SHOT) await import('node:fs').then((fs) => fs.writeFileSync(process.env.HERDING_RESTORED_SHOT, restoredShot));
    const restored = colourShares(decodePng(restoredShot));
    console.log(`     grass after the context came back ${restored.grass.toFixed(3)}`);
    check(restored.grass > 0.5, 'after the GL context comes back the field is drawn again');
    check(!(await page.evaluate(() => window.herdingProbe())).paused, 'and the game goes on');

    // Home screens that take no SVG icon get PNGs of the sizes they ask for.
    const icons = await page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      const touch = document.querySelector('link[rel=apple-touch-icon]').href;
      const sizes = [];
      for (const src of [...manifest.icons.map((i) => i.src), touch]) {
        const blob = await (await fetch(new URL(src, location.href))).blob();
        if (blob.type !== 'image/png') continue;
        const image = await createImageBitmap(blob);
        sizes.push(image.width + 'x' + image.height);
      }
      return sizes;
    });
    console.log(`     PNG icons ${icons.join(' ')}`);
    check(['192x192', '512x512', '180x180'].every((s) => icons.includes(s)), 'the page names PNG icons of 192, 512 and 180 pixels, and they load');

    await page.waitForFunction(() => navigator.serviceWorker.ready.then(() => true), null, { timeout: 20000 });
    await context.close();

    // The bot, in a fresh browser profile: it wins level 1; a reload plays on from level 2.
    const botContext = await browser.newContext(phone);
    const botPage = await botContext.newPage();
    watch(botPage);
    const lines = [];
    botPage.on('console', (m) => lines.push(m.text()));
    await botPage.goto(origin + '/?bot&levels=1&seed=1&frames=8');
    const started = Date.now();
    while (!lines.some((l) => l.startsWith('bot: '))) {
      if (Date.now() - started > 240000) throw new Error('the bot did not finish level 1 in 4 minutes');
      await botPage.waitForTimeout(250);
    }
    const first = lines.find((l) => l.startsWith('level '));
    console.log('     ' + first);
    check(/^level 1: won in [0-9.]+ s, score \d+, coins \d+$/.test(first), 'the bot wins level 1 and logs it as the headless command prints');
    // The save is stored in IndexedDB after the data folder's rename; give it a moment.
    await botPage.waitForTimeout(1000);
    lines.length = 0;
    await botPage.reload();
    while (!lines.some((l) => l.startsWith('level '))) {
      if (Date.now() - started > 480000) throw new Error('the bot did not finish a level after the reload');
      await botPage.waitForTimeout(250);
    }
    const second = lines.find((l) => l.startsWith('level '));
    console.log('     ' + second);
    check(second.startsWith('level 2:'), 'a reload keeps the level reached');

    // Offline: the service worker serves the build it cached on the first visit.
    await botContext.setOffline(true);
    await botPage.goto(origin + '/');
    await untilTrue(botPage, () => window.herdingProbe && window.herdingProbe().state === 'Loadout', null, 60000, 'the menu offline');
    check(true, 'the page starts without a network after the first visit');
    await botContext.close();

    check(errors.length === 0, 'no page error was logged' + (errors.length ? ':\n  ' + errors.join('\n  ') : ''));

    const plain = await launch(['--disable-webgl2']);
    try {
      const page = await (await plain.newContext(phone)).newPage();
      await page.goto(origin + '/');
      const message = await page.locator('#error').innerText({ timeout: 10000 });
      check(/needs WebGL2/.test(message) && (await page.locator('#error').isVisible()),
            'without WebGL2 the page says so');
    } finally {
      await plain.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error('FAIL ' + e.message);
  process.exit(1);
});

// What the browser tests share: a static server for build-web on 127.0.0.1, one headless
// Chromium of their own, a fresh page of Kesta per test, screenshots read pixel by pixel, and
// kesta-replay's picture of the same input.

import { chromium } from 'playwright-core';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';

const here = path.dirname(fileURLToPath(import.meta.url));

export const webDir = process.env.KESTA_WEB_DIR || path.resolve(here, '../../build-web');
export const replayTool = process.env.KESTA_REPLAY || path.resolve(here, '../../build/bin/kesta-replay');
export const outDir = process.env.KESTA_WEB_OUT || fs.mkdtempSync(path.join(os.tmpdir(), 'kesta-web-'));

// The frame as it shows on the page: the menu bar along the top, the desktop below it. The view
// reports the pointer 2 pixels up and left of where it is, so every press aims 2 pixels right
// of and below the desktop point it means to hit.
export const kMenuBarHeight = 19;
export const kAim = 2;

export const rgb = (r, g, b) => [r, g, b];
export const kWhite = rgb(255, 255, 255);
export const kBlack = rgb(0, 0, 0);
export const kMenuBarFace = rgb(192, 192, 192);
export const kNavy = rgb(0, 0, 128);
export const kActiveTitle = rgb(100, 100, 100);
export const kInactiveTitle = rgb(200, 200, 200);
export const kClient = [rgb(190, 35, 41), rgb(108, 225, 132), rgb(82, 174, 214)];
// The cascade places of the first three windows.
export const kPlace = [110, 160, 210];

// A window's parts at (x, y) of the desktop: title frame and fill, client fill, grip, corner,
// close button.
export function windowProbes(x, y, title, client, w = 200, h = 150) {
  return [
    [x, y, kBlack], [x + 2, y + 2, title], [x + 1, y + 2, kBlack], [x + w / 2, y + 19, title],
    [x + w / 2, y + 20, kBlack], [x + 2, y + 24, client], [x + w - 3, y + h + 19, kBlack],
    [x + w / 2, y + h + 19, client], [x + w - 1, y + h + 21, kBlack], [x + w - 11, y + 10, kBlack],
  ];
}

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.woff2': 'font/woff2' };

// A setting of the web build, from its cache.
function webSetting(name) {
  const cache = fs.readFileSync(path.join(webDir, 'CMakeCache.txt'), 'utf8');
  const m = new RegExp(`^${name}:[A-Z]+=(.*)$`, 'm').exec(cache);
  if (!m) throw new Error(`no ${name} in ${webDir}/CMakeCache.txt`);
  return m[1].trim();
}

// Where the web build took its fonts from: the full files, which the page's cut-down ones must
// draw exactly like.
export const fullFontDir = () => webSetting('KESTA_FONT_DIR');

// The characters a font file maps to glyphs (its cmap, read by fontTools' ttx beside the
// subsetter the build used).
export function fontCharacters(file) {
  const ttx = path.join(path.dirname(webSetting('KESTA_PYFTSUBSET')), 'ttx');
  const xml = execFileSync(ttx, ['-q', '-t', 'cmap', '-o', '-', file], { encoding: 'utf8', maxBuffer: 64 << 20 });
  return new Set([...xml.matchAll(/<map code="0x([0-9a-f]+)"/g)].map((m) => parseInt(m[1], 16)));
}

// Each file once compressed, as a web server that compresses would send it.
const gzipped = new Map();
function gzipOf(file) {
  const stat = fs.statSync(file);
  const known = gzipped.get(file);
  if (known && known.mtimeMs === stat.mtimeMs && known.size === stat.size) return known.data;
  const data = zlib.gzipSync(fs.readFileSync(file), { level: 9 });
  gzipped.set(file, { mtimeMs: stat.mtimeMs, size: stat.size, data });
  return data;
}

// Serves build-web; the files named in `hidden` answer 404 (a page without its font, its wasm).
// A request that accepts gzip gets the file gzipped (Content-Encoding: gzip). With `fullFonts`
// set, the fonts are the full TrueType files the build cut down. `sent` counts the body bytes sent
// for each file name.
export function startServer() {
  const hidden = new Set();
  const sent = new Map();
  const state = { fullFonts: false };
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname).replace(/^\/+/, '');
    if (name === '') name = 'index.html';
    let file = path.join(webDir, path.normalize(name));
    const fullFont = state.fullFonts && path.extname(name) === '.woff2' && !name.includes('/');
    if (fullFont) file = path.join(fullFontDir(), `${path.basename(name, '.woff2')}.ttf`);
    const inside = fullFont || file.startsWith(webDir + path.sep);
    if (hidden.has(name) || !inside || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    const headers = { 'content-type': kTypes[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' };
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    const body = gzip ? gzipOf(file) : fs.readFileSync(file);
    if (gzip) headers['content-encoding'] = 'gzip';
    headers['content-length'] = String(body.length);
    sent.set(name, (sent.get(name) || 0) + body.length);
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      hidden,
      sent,
      state,
      close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
    }));
  });
}

function findChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('chromium is not installed (scripts/deps.sh installs it)');
}

// The slow link of the load figures: 1.6 Mbit/s down, 750 kbit/s up, 150 ms of latency (the
// throttled mobile link of Lighthouse), through Chromium's own network emulation.
export const kSlowLink = { latencyMs: 150, downKbit: 1600, upKbit: 750 };

// Puts the page on the slow link, with the browser's cache off, before it loads anything.
export async function throttle(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: kSlowLink.latencyMs,
    downloadThroughput: (kSlowLink.downKbit * 1000) / 8, uploadThroughput: (kSlowLink.upKbit * 1000) / 8,
  });
}

// A headless Chromium; or, given an X display, one with its window at the top-left corner of it,
// which takes real key presses (xdotool's) through the browser's own shortcuts.
export async function startBrowser(display = null) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  if (display) args.push('--window-position=0,0', '--window-size=1024,768');
  // Playwright gives the browser a new profile directory of its own and removes it at close.
  return chromium.launch({ executablePath: findChromium(), headless: !display, args,
    env: display ? { ...process.env, DISPLAY: display } : process.env });
}

// An Xvfb of our own on a display number it picks itself; stop() ends that process only.
export function startXvfb() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let number = '';
    let errors = '';
    server.stderr.on('data', (d) => { errors += d; });
    server.once('error', reject);
    server.once('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it had a display: ${errors}`)));
    server.stdio[3].on('data', (d) => {
      number += d;
      if (!number.includes('\n')) return;
      const display = `:${number.trim()}`;
      resolve({
        display,
        xdotool: (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } }),
        stop: () => new Promise((done) => {
          if (server.exitCode !== null) return done();
          server.removeAllListeners('exit');
          server.once('exit', () => done());
          server.kill('SIGTERM');
        }),
      });
    });
  });
}

// A screenshot of the page, read pixel by pixel.
export class Shot {
  constructor(png) {
    this.png = PNG.sync.read(png);
    this.width = this.png.width;
    this.height = this.png.height;
  }
  at(x, y) {
    const i = (y * this.width + x) * 4;
    const d = this.png.data;
    return [d[i], d[i + 1], d[i + 2]];
  }
}

export const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
const text = (c) => `rgb(${c.join(', ')})`;

// One Kesta in a fresh page of its own, at a device scale factor of `scale`: its screenshots
// hold scale x scale device pixels per CSS pixel, and a desktop probe checks all of them.
export class Kesta {
  constructor(browser, server, width = 1280, height = 1024, scale = 1) {
    this.browser = browser;
    this.server = server;
    this.width = width;
    this.height = height;
    this.scale = scale;
    this.errors = [];
  }

  // Opens the page at `url` (the server's by default), after `prepare(page)` when one is given
  // (a throttled link, say); `waitUntil` as Playwright's goto has it.
  async open({ prepare = null, url = null, waitUntil = 'load' } = {}) {
    this.context = await this.browser.newContext({ viewport: { width: this.width, height: this.height },
      deviceScaleFactor: this.scale });
    this.page = await this.context.newPage();
    this.page.on('pageerror', (e) => this.errors.push(String(e)));
    this.page.on('console', (m) => { if (m.type() === 'error') this.errors.push(m.text()); });
    if (prepare) await prepare(this.page);
    await this.page.goto(url || this.server.url, { waitUntil });
    return this;
  }

  // Waits until the program has put its first picture on the page.
  async started() {
    await this.page.waitForFunction(() => window.kesta.state === 'failed' ||
      (window.kesta.module && window.kesta.module.kestaStats.presents > 0), null, { timeout: 20000 });
    const state = await this.state();
    if (state.state !== 'running') throw new Error(`Kesta did not start: ${JSON.stringify(state)}`);
    return this;
  }

  state() {
    return this.page.evaluate(() => ({ state: window.kesta.state, status: window.kesta.status, error: window.kesta.error,
      message: document.getElementById('kesta-message').textContent, title: document.title }));
  }

  async close() {
    if (this.context) await this.context.close();
  }

  async shot() {
    return new Shot(await this.page.screenshot({ type: 'png', animations: 'disabled', caret: 'initial' }));
  }

  async save(shot, name) {
    fs.mkdirSync(outDir, { recursive: true });
    fs.writeFileSync(path.join(outDir, `${name}.png`), PNG.sync.write(shot.png));
  }

  // Waits until `test(shot)` holds on a screenshot; fails with the last picture saved.
  async waitScreen(test, what, timeout = 10000) {
    const end = Date.now() + timeout;
    let shot;
    for (;;) {
      shot = await this.shot();
      const why = test(shot);
      if (why === true) return shot;
      if (Date.now() > end) {
        const name = `failed-${what}-${process.pid}-${Date.now()}`;
        await this.save(shot, name);
        throw new Error(`${what}: ${why === false ? 'not reached' : why} (screen in ${path.join(outDir, name)}.png)`);
      }
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
  }

  // Desktop probes: [x, y, colour] with y below the menu bar, in CSS pixels: every device
  // pixel of the probe's block must show the colour.
  waitProbes(probes, what) {
    const k = this.scale;
    return this.waitScreen((s) => {
      for (const [x, y, c] of probes) {
        for (let dy = 0; dy < k; dy++) {
          for (let dx = 0; dx < k; dx++) {
            const got = s.at(x * k + dx, (y + kMenuBarHeight) * k + dy);
            if (!same(got, c)) return `desktop (${x}, ${y}) +(${dx}, ${dy}) is ${text(got)}, not ${text(c)}`;
          }
        }
      }
      return true;
    }, what);
  }

  // Page probes: [x, y, colour] in page coordinates.
  waitPage(probes, what) {
    return this.waitScreen((s) => {
      for (const [x, y, c] of probes) {
        const got = s.at(x, y);
        if (!same(got, c)) return `page (${x}, ${y}) is ${text(got)}, not ${text(c)}`;
      }
      return true;
    }, what);
  }

  // The pointer at a desktop point, aimed as the view needs.
  moveTo(x, y) { return this.page.mouse.move(x + kAim, y + kAim + kMenuBarHeight); }
  async press(x, y) { await this.moveTo(x, y); await this.page.mouse.down(); }
  release() { return this.page.mouse.up(); }
  async click(x, y) { await this.press(x, y); await this.release(); }
  key(k) { return this.page.keyboard.press(k); }

  async newWindow(n) {
    await this.key('Alt+n');
    await this.waitProbes(windowProbes(kPlace[n], kPlace[n], kActiveTitle, kClient[n]), `window-${n + 1}`);
  }

  async threeWindows() {
    for (let n = 0; n < 3; n++) await this.newWindow(n);
  }
}

// kesta-replay's screen after `script` on a desktop of width x height: the desktop's own picture
// for the same input.
export function replay(script, width, height, name) {
  fs.mkdirSync(outDir, { recursive: true });
  const scriptFile = path.join(outDir, `${name}.kesta`);
  const screenFile = path.join(outDir, `${name}-replay.png`);
  fs.writeFileSync(scriptFile, script);
  execFileSync(replayTool, ['--size', `${width}x${height}`, '--screen', screenFile, scriptFile], { stdio: ['ignore', 'ignore', 'inherit'] });
  return new Shot(fs.readFileSync(screenFile));
}

// The pixels of `shot` below the menu bar that differ from the replayed desktop, as a list of
// at most a few, with their count.
export function desktopDifferences(shot, desktop) {
  const found = [];
  let count = 0;
  for (let y = 0; y < desktop.height; y++)
    for (let x = 0; x < desktop.width; x++) {
      const a = shot.at(x, y + kMenuBarHeight);
      const b = desktop.at(x, y);
      if (!same(a, b)) {
        if (found.length < 5) found.push(`(${x}, ${y}) page ${text(a)} replay ${text(b)}`);
        count++;
      }
    }
  return { count, found };
}

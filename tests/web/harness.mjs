// What the browser tests share: a static server for build-web on 127.0.0.1, one headless
// Chromium of their own, a fresh page of Kesta per test, screenshots read pixel by pixel, and
// kesta-replay's picture of the same input.

import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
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

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.ttf': 'font/ttf' };

// Serves build-web; the files named in `hidden` answer 404 (a page without its font, its wasm).
export function startServer() {
  const hidden = new Set();
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname).replace(/^\/+/, '');
    if (name === '') name = 'index.html';
    const file = path.join(webDir, path.normalize(name));
    if (hidden.has(name) || !file.startsWith(webDir + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'content-type': kTypes[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      hidden,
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

export async function startBrowser() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // Playwright gives the browser a new profile directory of its own and removes it at close.
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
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

const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
const text = (c) => `rgb(${c.join(', ')})`;

// One Kesta in a fresh page of its own.
export class Kesta {
  constructor(browser, server, width = 1280, height = 1024) {
    this.browser = browser;
    this.server = server;
    this.width = width;
    this.height = height;
    this.errors = [];
  }

  async open() {
    this.context = await this.browser.newContext({ viewport: { width: this.width, height: this.height }, deviceScaleFactor: 1 });
    this.page = await this.context.newPage();
    this.page.on('pageerror', (e) => this.errors.push(String(e)));
    this.page.on('console', (m) => { if (m.type() === 'error') this.errors.push(m.text()); });
    await this.page.goto(this.server.url);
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

  // Desktop probes: [x, y, colour] with y below the menu bar.
  waitProbes(probes, what) {
    return this.waitScreen((s) => {
      for (const [x, y, c] of probes) {
        const got = s.at(x, y + kMenuBarHeight);
        if (!same(got, c)) return `desktop (${x}, ${y}) is ${text(got)}, not ${text(c)}`;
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

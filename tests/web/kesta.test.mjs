// Kesta in headless Chromium: build-web served on 127.0.0.1, real input through the browser's
// input events, exact pixels of screenshots. Each test has a fresh page, so a fresh program.
//
//   node --test tests/web/kesta.test.mjs     (after `make web` and the default build)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import zlib from 'node:zlib';
import path from 'node:path';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';

import { pathToFileURL } from 'node:url';

import {
  Kesta, same, kActiveTitle, kBlack, kClient, kInactiveTitle, kMenuBarFace, kMenuBarHeight, kNavy, kPlace,
  kSlowLink, kWhite, desktopDifferences, fontCharacters, fullFontDir, outDir, replay, startBrowser, startServer, startXvfb,
  throttle, webDir, windowProbes,
} from './harness.mjs';

let server;
let browser;
let kesta;

before(async () => {
  server = await startServer();
  browser = await startBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

beforeEach(async () => {
  kesta = await new Kesta(browser, server).open();
  await kesta.started();
});

afterEach(async () => {
  // What the page and the program reported on their error outputs.
  const errors = kesta ? [...kesta.errors, ...await kesta.page.evaluate(() => window.kesta.errors)] : [];
  if (kesta) await kesta.close();
  kesta = null;
  assert.deepEqual(errors, [], 'the page reported errors');
});

// The whole desktop after `script` is kesta-replay's picture of the same script, pixel for pixel.
async function expectDesktopAsReplayed(script, name) {
  const shot = await kesta.shot();
  const desktop = replay(script, kesta.width, kesta.height - kMenuBarHeight, name);
  const diff = desktopDifferences(shot, desktop);
  if (diff.count) await kesta.save(shot, `${name}-page`);
  assert.equal(diff.count, 0, `${diff.count} pixels differ from kesta-replay's, first ${diff.found.join('; ')}`);
}

describe('the page', () => {
  test('starts with the menu bar over an empty white view, titled Kesta', async () => {
    const s = await kesta.waitPage([[1, 1, kMenuBarFace], [1279, 17, kMenuBarFace], [640, 9, kMenuBarFace]], 'menu-bar');
    // The bar's texts are drawn in black, the bar's bottom row is its face colour too.
    let dark = 0;
    for (let x = 0; x < 200; x++) for (let y = 2; y < 17; y++) if (s.at(x, y)[0] < 96) dark++;
    assert.ok(dark > 40, `only ${dark} dark text pixels in the bar`);
    for (const [x, y] of [[2, 2], [640, 500], [1277, 1002]]) assert.deepEqual(s.at(x, y + kMenuBarHeight), kWhite);
    const state = await kesta.state();
    assert.equal(state.title, 'Kesta');
    // One canvas, the frame, covering the viewport pixel for pixel.
    const canvases = await kesta.page.evaluate(() => [...document.querySelectorAll('canvas.kesta-window')]
      .filter((c) => c.style.display !== 'none')
      .map((c) => ({ w: c.width, h: c.height, box: c.getBoundingClientRect().toJSON() })));
    assert.equal(canvases.length, 1);
    assert.deepEqual([canvases[0].w, canvases[0].h, canvases[0].box.x, canvases[0].box.y, canvases[0].box.width],
      [1280, 1024, 0, 0, 1280]);
  });

  test('a menu item lit by the pointer goes dark when the pointer leaves the page', async () => {
    await kesta.page.mouse.move(160, 9); // over "About", which starts at x = 130
    await kesta.waitPage([[131, 3, kNavy]], 'lit');
    await kesta.page.mouse.move(160, -5);
    await kesta.waitPage([[131, 3, kMenuBarFace]], 'unlit');
  });

  test('Alt+N three times cascades three windows, as kesta-replay draws them', async () => {
    await kesta.threeWindows();
    await kesta.waitProbes([
      [kPlace[0] + 2, kPlace[0] + 2, kInactiveTitle], [kPlace[0] + 2, kPlace[0] + 24, kClient[0]],
      [kPlace[1] + 2, kPlace[1] + 2, kInactiveTitle], [kPlace[1] + 2, kPlace[1] + 24, kClient[1]],
      [kPlace[2] - 1, kPlace[2] + 24, kClient[1]], [kPlace[0] - 1, kPlace[0], kWhite],
      [kPlace[2] + 200, kPlace[2] + 100, kWhite],
    ], 'cascade');
    await expectDesktopAsReplayed('new\nnew\nnew\n', 'cascade');
  });
});

describe('windows with the mouse', () => {
  test('a title-bar drag shows a dashed outline, and the window moves on release', async () => {
    await kesta.threeWindows();
    const grabX = kPlace[2] + 50;
    const grabY = kPlace[2] + 10;
    await kesta.press(grabX, grabY);
    await kesta.moveTo(grabX + 100, grabY + 150);
    await kesta.moveTo(grabX + 200, grabY + 250);
    // Only the outline follows: the window stays where it was.
    const s = await kesta.waitProbes([[kPlace[2] + 200, kPlace[2] + 250, kBlack], [kPlace[2] + 2, kPlace[2] + 24, kClient[2]]], 'outline');
    // Dashed: along the outline's top edge both black and the desktop's white show.
    const row = [];
    for (let x = kPlace[2] + 200; x < kPlace[2] + 400; x++) row.push(s.at(x, kPlace[2] + 250 + kMenuBarHeight)[0]);
    assert.ok(row.includes(0) && row.includes(255), 'the outline is not dashed');
    await kesta.release();
    await kesta.waitProbes(windowProbes(kPlace[2] + 200, kPlace[2] + 250, kActiveTitle, kClient[2]), 'dropped');
    await kesta.waitProbes([[kPlace[2] + 2, kPlace[2] + 24, kClient[1]], [kPlace[2] + 190, kPlace[2] + 100, kWhite]], 'old-place');
    await expectDesktopAsReplayed(`new\nnew\nnew\ndown ${grabX} ${grabY}\nmove ${grabX + 100} ${grabY + 150}\n` +
      `move ${grabX + 200} ${grabY + 250}\nup ${grabX + 200} ${grabY + 250}\n`, 'drag');
  });

  test('a drag released beyond the page goes on, and ends at the next release inside', async () => {
    await kesta.newWindow(0);
    const grabX = kPlace[0] + 50;
    const grabY = kPlace[0] + 10;
    await kesta.press(grabX, grabY);
    await kesta.moveTo(grabX + 100, grabY + 50);
    await kesta.waitProbes([[kPlace[0] + 100, kPlace[0] + 50, kBlack]], 'outline');
    // Beyond the page's left edge the pointer still belongs to the frame, whose view takes
    // neither the move nor the release there: the drag goes on.
    await kesta.moveTo(-20, 300);
    await kesta.release();
    // The next press is taken by the drag, and its release drops the window by the whole travel
    // from the first press.
    await kesta.click(grabX + 300, grabY + 200);
    await kesta.waitProbes(windowProbes(kPlace[0] + 300, kPlace[0] + 200, kActiveTitle, kClient[0]), 'dropped');
    await kesta.waitProbes([[kPlace[0] + 2, kPlace[0] + 24, kWhite]], 'old-place');
    await expectDesktopAsReplayed(`new\ndown ${grabX} ${grabY}\nmove ${grabX + 100} ${grabY + 50}\n` +
      `down ${grabX + 300} ${grabY + 200}\nup ${grabX + 300} ${grabY + 200}\n`, 'outside');
  });

  test('the close button removes the window', async () => {
    await kesta.threeWindows();
    await kesta.click(kPlace[2] + 189, kPlace[2] + 10);
    await kesta.waitProbes([[kPlace[2] + 190, kPlace[2] + 100, kWhite], [kPlace[2] + 100, kPlace[2] + 200, kWhite],
      [kPlace[2] + 2, kPlace[2] + 24, kClient[1]]], 'closed');
    // Closing activates nobody: window 2 keeps its inactive title.
    await kesta.waitProbes(windowProbes(kPlace[1], kPlace[1], kInactiveTitle, kClient[1]), 'window-2');
    const [cx, cy] = [kPlace[2] + 189, kPlace[2] + 10];
    await expectDesktopAsReplayed(`new\nnew\nnew\ndown ${cx} ${cy}\nup ${cx} ${cy}\n`, 'close');
  });

  test('the collapse button folds the window to its title bar and back', async () => {
    await kesta.newWindow(0);
    const x = kPlace[0];
    const below = [x + 40, x + 90];
    await kesta.click(x + 170, x + 10);
    await kesta.waitProbes([[...below, kWhite], [x + 2, x + 2, kActiveTitle], [x + 199, x + 21, kBlack]], 'collapsed');
    await expectDesktopAsReplayed(`new\ndown ${x + 170} ${x + 10}\nup ${x + 170} ${x + 10}\n`, 'collapse');
    // Far enough from the first click not to make a double click of it.
    await kesta.click(x + 178, x + 10);
    await kesta.waitProbes(windowProbes(x, x, kActiveTitle, kClient[0]), 'expanded');
  });

  test('the second press of a double click is lost, and a third press counts again', async () => {
    await kesta.newWindow(0);
    const x = kPlace[0];
    const collapsed = [x + 40, x + 90, kWhite];
    // Presses close in time and place: the backend counts them as the SDL backend does.
    await kesta.moveTo(x + 168, x + 10);
    await kesta.page.mouse.click(x + 168 + 2, x + 10 + 2 + kMenuBarHeight, { clickCount: 2 });
    // Events are handled in order: once window 2 shows, the double click is done with.
    await kesta.newWindow(1);
    await kesta.waitProbes([collapsed, [x + 2, x + 2, kInactiveTitle]], 'double-click');
    await kesta.moveTo(x + 180, x + 10);
    await kesta.page.mouse.click(x + 180 - 4 + 2, x + 10 + 2 + kMenuBarHeight, { clickCount: 3 });
    await kesta.newWindow(2);
    await kesta.waitProbes([collapsed], 'triple-click');
  });

  test('a grip drag resizes on release, no smaller than the minimum', async () => {
    await kesta.newWindow(0);
    const x = kPlace[0];
    // The grip lies 19..3 pixels inside the bottom-right corner.
    await kesta.press(x + 190, x + 160);
    await kesta.moveTo(x + 300, x + 250);
    await kesta.release();
    await kesta.waitProbes(windowProbes(x, x, kActiveTitle, kClient[0], 300, 228), 'larger');
    // Dragged past the window's top-left corner it keeps the minimum, 48 x 24.
    await kesta.press(x + 290, x + 238);
    await kesta.moveTo(x - 50, x - 50);
    await kesta.release();
    // 48 wide and 22 + 24 high: its right column is x + 47, its bottom row y + 45.
    await kesta.waitProbes([[x + 47, x + 40, kBlack], [x + 48, x + 40, kWhite], [x + 20, x + 45, kBlack],
      [x + 20, x + 46, kWhite], [x + 200, x + 100, kWhite]], 'minimum');
    await expectDesktopAsReplayed(`new\ndown ${x + 190} ${x + 160}\nmove ${x + 300} ${x + 250}\nup ${x + 300} ${x + 250}\n` +
      `down ${x + 290} ${x + 238}\nmove ${x - 50} ${x - 50}\nup ${x - 50} ${x - 50}\n`, 'resize');
  });
});

describe('windows with the keyboard', () => {
  test('Ctrl+F4 closes the top window and F4 alone does not', async () => {
    await kesta.newWindow(0);
    await kesta.newWindow(1);
    await kesta.page.keyboard.down('Control');
    await kesta.key('F4');
    await kesta.waitProbes([[kPlace[1] + 190, kPlace[1] + 100, kWhite], [kPlace[0] + 2, kPlace[0] + 24, kClient[0]]], 'ctrl-f4');
    await kesta.page.keyboard.up('Control');
    await kesta.key('F4');
    await kesta.newWindow(2);
    await kesta.waitProbes([[kPlace[0] + 2, kPlace[0] + 24, kClient[0]]], 'window-1-stays');
  });

  test('holding Ctrl+F4 closes one window per auto-repeat', async () => {
    await kesta.threeWindows();
    // A key held down: the browser's first key-down, then key-downs marked as repeats.
    await kesta.page.keyboard.down('Control');
    for (let i = 0; i < 3; i++) await kesta.page.keyboard.down('F4');
    await kesta.page.keyboard.up('F4');
    await kesta.page.keyboard.up('Control');
    await kesta.waitProbes(kPlace.map((p) => [p + 100, p + 100, kWhite]), 'all-closed');
  });

  test('F10 and a lone Alt put the menu bar under the keyboard, the arrows and Enter work it', async () => {
    await kesta.key('F10');
    await kesta.waitPage([[1, 9, kNavy]], 'f10');
    await kesta.key('ArrowRight');
    await kesta.key('Enter');
    await kesta.waitProbes(windowProbes(kPlace[0], kPlace[0], kActiveTitle, kClient[0]), 'new-window');
    await kesta.waitPage([[1, 9, kMenuBarFace]], 'bar-released');
    await kesta.key('Alt');
    await kesta.waitPage([[1, 9, kNavy]], 'alt');
    await kesta.key('Escape');
    await kesta.waitPage([[1, 9, kMenuBarFace]], 'escaped');
  });
});

describe('the About box', () => {
  // The windows' canvases on the page, bottom first: place, size and stacking.
  function visibleCanvases() {
    return kesta.page.evaluate(() => [...document.querySelectorAll('canvas.kesta-window')]
      .filter((c) => c.style.display !== 'none')
      .map((c) => {
        const r = c.getBoundingClientRect();
        return { z: Number(c.style.zIndex), rect: [r.x, r.y, c.width, c.height] };
      })
      .sort((a, b) => a.z - b.z));
  }

  // Waits for the box over the picture `before` and gives the page area it covers.
  async function waitAboutOpen(before) {
    const cx = kesta.width / 2;
    const cy = kesta.height / 2;
    const open = await kesta.waitScreen((s) => s.at(cx, cy).join() !== before.at(cx, cy).join(), 'about-open');
    const box = { left: kesta.width, top: kesta.height, right: -1, bottom: -1 };
    for (let y = 0; y < kesta.height; y++)
      for (let x = 0; x < kesta.width; x++)
        if (open.at(x, y).join() !== before.at(x, y).join()) {
          box.left = Math.min(box.left, x);
          box.right = Math.max(box.right, x);
          box.top = Math.min(box.top, y);
          box.bottom = Math.max(box.bottom, y);
        }
    return box;
  }

  function waitAboutClosed(before, box) {
    return kesta.waitScreen((s) => {
      for (let y = box.top; y <= box.bottom; y += 3)
        for (let x = box.left; x <= box.right; x += 3)
          if (s.at(x, y).join() !== before.at(x, y).join()) return `(${x}, ${y}) still differs`;
      return true;
    }, 'about-closed');
  }

  test('Alt+A opens it centred and modal; Esc closes it and the keyboard is back on the frame', async () => {
    await kesta.newWindow(0);
    const before = await kesta.shot();
    await kesta.key('Alt+a');
    const box = await waitAboutOpen(before);
    assert.ok(Math.abs((box.left + box.right + 1) / 2 - kesta.width / 2) <= 1, `box from x ${box.left} to ${box.right}`);
    assert.ok(Math.abs((box.top + box.bottom + 1) / 2 - kesta.height / 2) <= 1, `box from y ${box.top} to ${box.bottom}`);
    assert.ok(box.right - box.left > 300, 'the box is about 411 pixels wide');
    // A canvas of its own above the frame's, centred, sized in dialog units of 7 x 13 pixels
    // (235 x 55 units, a 3-pixel frame and an 18-pixel caption) as with the SDL backend.
    const canvases = await visibleCanvases();
    assert.equal(canvases.length, 2);
    assert.ok(canvases[1].z > canvases[0].z, `z-index ${canvases.map((c) => c.z)}`);
    assert.deepEqual(canvases[1].rect, [431, 455, 417, 113]);
    assert.deepEqual([box.left, box.top, box.right, box.bottom], [431, 455, 847, 567]);
    // While it is open the frame takes no input: neither Ctrl+F4, nor a click on the close
    // button, nor Alt+N.
    await kesta.page.keyboard.down('Control');
    await kesta.key('F4');
    await kesta.page.keyboard.up('Control');
    await kesta.click(kPlace[0] + 189, kPlace[0] + 10);
    await kesta.key('Alt+n');
    await kesta.key('Escape');
    await waitAboutClosed(before, box);
    // The box is gone and every press above went nowhere: window 1 is alone and active.
    await kesta.waitProbes([...windowProbes(kPlace[0], kPlace[0], kActiveTitle, kClient[0]),
      [kPlace[1] + 100, kPlace[1] + 100, kClient[0]], [kPlace[1] + 199, kPlace[1] + 100, kWhite]], 'after-about');
    await kesta.newWindow(1);
  });

  test('it moves by its caption, the pointer held by it off its own canvas', async () => {
    await kesta.newWindow(0);
    const before = await kesta.shot();
    await kesta.key('Alt+a');
    const box = await waitAboutOpen(before);
    const dx = -150;
    const dy = 100;
    await kesta.page.mouse.move(box.left + 40, box.top + 10);
    await kesta.page.mouse.down();
    for (let step = 1; step <= 5; step++)
      await kesta.page.mouse.move(box.left + 40 + (dx * step) / 5, box.top + 10 + (dy * step) / 5);
    await kesta.page.mouse.up();
    // The caption at its new place; what the box uncovered at its old top right is the frame's
    // picture again.
    await kesta.waitScreen((s) => s.at(box.left + dx + 5, box.top + dy + 10).join() === kNavy.join() &&
      s.at(box.right - 10, box.top + 10).join() === before.at(box.right - 10, box.top + 10).join() &&
      s.at(box.left + 5, box.top + 10).join() !== kNavy.join(), 'moved');
    assert.deepEqual((await visibleCanvases())[1].rect, [431 + dx, 455 + dy, 417, 113]);
    await kesta.key('Escape');
    await kesta.waitScreen((s) => s.at(box.left + dx + 5, box.top + dy + 10).join() ===
      before.at(box.left + dx + 5, box.top + dy + 10).join(), 'closed');
  });

  test('its OK button, its close box and Enter close it', async () => {
    await kesta.newWindow(0);
    const before = await kesta.shot();
    for (const way of ['ok', 'close-box', 'enter']) {
      await kesta.key('Alt+a');
      const box = await waitAboutOpen(before);
      // The frame is 3 pixels wide and the caption 18 high; "OK" lies at 312, 11 of the client
      // area, 88 x 23 pixels; the close box 16 x 14, 5 pixels inside the top-right corner.
      if (way === 'ok') {
        await kesta.page.mouse.click(box.left + 3 + 312 + 44, box.top + 21 + 11 + 11);
      } else if (way === 'close-box') {
        await kesta.page.mouse.click(box.right - 4 - 8, box.top + 5 + 7);
      } else {
        await kesta.key('Enter');
      }
      await waitAboutClosed(before, box);
    }
    await kesta.newWindow(1);
  });
});

describe('the viewport', () => {
  test('a resized viewport resizes the frame, which goes on with its new pixels', async () => {
    await kesta.newWindow(0);
    await kesta.page.setViewportSize({ width: 900, height: 700 });
    const bottom = 700 - kMenuBarHeight;
    await kesta.waitProbes([[899, bottom - 1, kWhite], [899, -10, kMenuBarFace], [kPlace[0] + 2, kPlace[0] + 24, kClient[0]]], 'resized');
    const size = await kesta.page.evaluate(() => {
      const c = [...document.querySelectorAll('canvas.kesta-window')][0];
      return [c.width, c.height];
    });
    assert.deepEqual(size, [900, 700]);
    await kesta.newWindow(1);
    await kesta.waitProbes([[kPlace[0] + 2, kPlace[0] + 24, kClient[0]], [899, bottom - 1, kWhite]], 'after-resize');
    // Back to the screen's size: the whole desktop shows again, and a window goes to its far
    // corner.
    await kesta.page.setViewportSize({ width: 1280, height: 1024 });
    await kesta.waitProbes([[1279, 1004, kWhite], [1279, -10, kMenuBarFace],
      ...windowProbes(kPlace[0], kPlace[0], kInactiveTitle, kClient[0]).slice(0, 6),
      ...windowProbes(kPlace[1], kPlace[1], kActiveTitle, kClient[1])], 'grown');
    await kesta.press(kPlace[1] + 50, kPlace[1] + 10);
    await kesta.moveTo(1000 + 50, 800 + 10);
    await kesta.release();
    await kesta.waitProbes(windowProbes(1000, 800, kActiveTitle, kClient[1]), 'far-corner');
    await expectDesktopAsReplayed(`new\nnew\ndown ${kPlace[1] + 50} ${kPlace[1] + 10}\nmove 1050 810\nup 1050 810\n`, 'regrown');
  });
});

describe('a viewport larger than the screen', () => {
  // A page that reports a screen smaller than its viewport (headless Chromium reports 800x600
  // whatever the window), then grown past its start size: every pixel of the view is the
  // desktop's, and a window dragged into the new part is drawn there.
  test('the desktop covers the viewport at start and after it grows', async () => {
    const small = new Kesta(browser, server, 1280, 800);
    try {
      small.context = await browser.newContext({ viewport: { width: 1280, height: 800 }, screen: { width: 800, height: 600 },
        deviceScaleFactor: 1 });
      small.page = await small.context.newPage();
      small.page.on('pageerror', (e) => small.errors.push(String(e)));
      small.page.on('console', (m) => { if (m.type() === 'error') small.errors.push(m.text()); });
      await small.page.goto(server.url);
      await small.started();
      assert.deepEqual(await small.page.evaluate(() => [screen.width, screen.height]), [800, 600]);
      await small.newWindow(0);
      // Dragged beyond the reported screen, the window is drawn there.
      await small.press(kPlace[0] + 50, kPlace[0] + 10);
      await small.moveTo(1000 + 50, 560 + 10);
      await small.release();
      await small.waitProbes([...windowProbes(1000, 560, kActiveTitle, kClient[0]), [1277, 778, kWhite]], 'beyond-the-screen');
      // The viewport grows past its start size: the view's new part is white, and the window
      // goes there too.
      await small.page.setViewportSize({ width: 1700, height: 1100 });
      await small.waitProbes([[1697, 1078, kWhite], [1699, -10, kMenuBarFace],
        ...windowProbes(1000, 560, kActiveTitle, kClient[0])], 'grown');
      await small.press(1000 + 50, 560 + 10);
      await small.moveTo(1400 + 50, 880 + 10);
      await small.release();
      await small.waitProbes([...windowProbes(1400, 880, kActiveTitle, kClient[0]), [1002, 584, kWhite]], 'in-the-new-part');
      const errors = [...small.errors, ...await small.page.evaluate(() => window.kesta.errors)];
      assert.deepEqual(errors, [], 'the page reported errors');
    } finally {
      await small.close();
    }
  });
});

describe('a dense screen', () => {
  // At device scale factor 2 the canvases hold two device pixels per CSS pixel each way: the
  // desktop's pixels are 2 x 2 blocks, the menu bar's text is drawn at the device's resolution,
  // and a change of the ratio is followed.
  test('the canvas holds device pixels: blocks in the desktop, sharp text in the menu bar', async () => {
    const dense = new Kesta(browser, server, 1024, 768, 2);
    try {
      await dense.open();
      await dense.started();
      const backing = () => dense.page.evaluate(() => {
        const c = document.querySelector('canvas.kesta-window');
        const r = c.getBoundingClientRect();
        return [c.width, c.height, r.width, r.height];
      });
      assert.deepEqual(await backing(), [2048, 1536, 1024, 768]);
      await dense.newWindow(0);
      await dense.press(kPlace[0] + 50, kPlace[0] + 10);
      await dense.moveTo(kPlace[0] + 150, kPlace[0] + 10);
      await dense.release();
      await dense.waitProbes(windowProbes(kPlace[0] + 100, kPlace[0], kActiveTitle, kClient[0]), 'dragged-100');
      const shot = await dense.shot();
      await dense.save(shot, 'dense');
      // Every aligned 2 x 2 block of the desktop is one colour; many of the menu bar's are not.
      const mixed = (x0, y0, x1, y1) => {
        let n = 0;
        for (let y = y0; y < y1; y += 2) {
          for (let x = x0; x < x1; x += 2) {
            const c = shot.at(x, y);
            if (![[1, 0], [0, 1], [1, 1]].every(([dx, dy]) => same(shot.at(x + dx, y + dy), c))) n++;
          }
        }
        return n;
      };
      assert.equal(mixed(0, kMenuBarHeight * 2, 2048, 1536), 0, 'the desktop is made of 2 x 2 blocks');
      assert.ok(mixed(0, 0, 400, kMenuBarHeight * 2) > 20, 'the menu bar text has edges finer than 2 x 2');
      // The ratio goes to 1 as the page is resized (as a page zoom does): the canvas follows with
      // one device pixel per CSS pixel. (Headless Chromium's emulated ratio sends no change to
      // the page's resolution query, which a move to another screen does; a resize it does send.)
      const cdp = await dense.context.newCDPSession(dense.page);
      await cdp.send('Emulation.setDeviceMetricsOverride', { width: 1000, height: 700, deviceScaleFactor: 1, mobile: false });
      await dense.page.waitForFunction(() => document.querySelector('canvas.kesta-window').width === 1000, null,
        { timeout: 10000 });
      assert.deepEqual(await backing(), [1000, 700, 1000, 700]);
      dense.scale = (await dense.shot()).width / 1024; // the screenshot's own factor, the context's
      await dense.waitProbes(windowProbes(kPlace[0] + 100, kPlace[0], kActiveTitle, kClient[0]), 'at-ratio-1');
      const errors = [...dense.errors, ...await dense.page.evaluate(() => window.kesta.errors)];
      assert.deepEqual(errors, [], 'the page reported errors');
    } finally {
      await dense.close();
    }
  });
});

describe('the end', () => {
  test('Alt+X ends the program and the page says so', async () => {
    await kesta.newWindow(0);
    await kesta.key('Alt+x');
    await kesta.page.waitForFunction(() => window.kesta.state === 'exited', null, { timeout: 10000 });
    const state = await kesta.state();
    assert.equal(state.status, 0);
    assert.equal(state.message, 'Kesta has exited. Reload the page to start it again.');
    assert.equal(await kesta.page.locator('canvas').count(), 0);
    assert.ok(await kesta.page.getByText('Kesta has exited').isVisible());
  });

  test('Exit in the menu bar ends it too', async () => {
    await kesta.page.mouse.click(15, 9);
    await kesta.page.waitForFunction(() => window.kesta.state === 'exited', null, { timeout: 10000 });
    assert.equal((await kesta.state()).status, 0);
  });
});

describe('a page that cannot start', () => {
  for (const [file, says] of [
    ['DejaVuSans.woff2', 'Kesta cannot start: the font DejaVuSans.woff2 could not be loaded.'],
    ['kesta.wasm', 'Kesta cannot start: the program stopped'],
  ]) {
    test(`without ${file} says why`, async () => {
      server.hidden.add(file);
      const k = new Kesta(browser, server);
      try {
        await k.open();
        await k.page.waitForFunction(() => window.kesta.state === 'failed', null, { timeout: 20000 });
        const state = await k.state();
        assert.ok(state.message.startsWith(says), state.message);
        assert.ok(await k.page.getByText('Kesta cannot start').isVisible());
      } finally {
        server.hidden.delete(file);
        await k.close();
      }
    });
  }
});

describe('loading', () => {
  // The screen with the About box open over the frame: the menu bar's texts (regular), the box's
  // caption (bold) and its texts (regular).
  async function aboutShot(k) {
    const before = await k.shot();
    await k.key('Alt+a');
    return k.waitScreen((s) => s.at(640, 512).join() !== before.at(640, 512).join(), 'about-open');
  }

  test('the cut-down fonts draw the menu bar and the About box as the full files do, both weights', async () => {
    const full = fullFontDir();
    // Every character the resources hold (the build's list of them) and printable ASCII has its
    // glyph in both served files: a browser would draw a missing one from another font, which
    // on a machine with DejaVu installed looks the same.
    const drawn = fs.readFileSync(path.join(webDir, 'app', 'kesta-web-drawn-text.txt'), 'utf8');
    assert.ok(drawn.includes('Orbelin Version 1.2') && drawn.includes('&New window'), 'the list of drawn texts');
    const wanted = new Set([...drawn].filter((c) => c !== '\n').map((c) => c.codePointAt(0)));
    for (let c = 0x20; c <= 0x7e; c++) wanted.add(c);
    for (const face of ['DejaVuSans.woff2', 'DejaVuSans-Bold.woff2']) {
      const cut = fs.statSync(path.join(webDir, face)).size;
      const whole = fs.statSync(path.join(full, `${path.basename(face, '.woff2')}.ttf`)).size;
      assert.ok(cut * 10 < whole, `${face}: ${cut} bytes served, the full file has ${whole}`);
      const mapped = fontCharacters(path.join(webDir, face));
      const missing = [...wanted].filter((c) => !mapped.has(c)).map((c) => `U+${c.toString(16).toUpperCase().padStart(4, '0')}`);
      assert.deepEqual(missing, [], `${face} lacks glyphs`);
    }
    const shots = [];
    const fontBytes = [];
    for (const fullFonts of [false, true]) {
      server.state.fullFonts = fullFonts;
      server.sent.clear();
      const k = new Kesta(browser, server);
      try {
        await k.open();
        await k.started();
        shots.push(await aboutShot(k));
        fontBytes.push((server.sent.get('DejaVuSans.woff2') || 0) + (server.sent.get('DejaVuSans-Bold.woff2') || 0));
      } finally {
        server.state.fullFonts = false;
        await k.close();
      }
    }
    const [cut, whole] = shots;
    assert.ok(fontBytes[0] > 0 && fontBytes[0] * 10 < fontBytes[1], `font bytes sent: cut ${fontBytes[0]}, full ${fontBytes[1]}`);
    // Text of both weights is there to compare: white caption text on navy (bold), black text
    // on the box's face and on the menu bar (regular).
    let caption = 0;
    let body = 0;
    let bar = 0;
    for (let x = 431; x < 848; x++) {
      for (let y = 458; y < 474; y++) if (cut.at(x, y)[2] > 200 && cut.at(x, y)[0] > 200) caption++;
      for (let y = 480; y < 565; y++) if (cut.at(x, y)[0] < 96) body++;
    }
    for (let x = 0; x < 200; x++) for (let y = 2; y < 17; y++) if (cut.at(x, y)[0] < 96) bar++;
    assert.ok(caption > 40 && body > 100 && bar > 40, `text pixels: caption ${caption}, box ${body}, menu bar ${bar}`);
    let differ = 0;
    let first = '';
    for (let y = 0; y < cut.height; y++)
      for (let x = 0; x < cut.width; x++)
        if (cut.at(x, y).join() !== whole.at(x, y).join()) {
          if (!differ) first = `(${x}, ${y}) cut ${cut.at(x, y)} full ${whole.at(x, y)}`;
          differ++;
        }
    if (differ) {
      await new Kesta(browser, server).save(cut, 'fonts-cut');
      await new Kesta(browser, server).save(whole, 'fonts-full');
    }
    assert.equal(differ, 0, `${differ} pixels differ between the cut-down and the full fonts, first ${first}`);
  });

  test('on a slow link the page says it is loading until the first frame, and not after', async () => {
    const k = new Kesta(browser, server);
    try {
      await k.open({ prepare: throttle, waitUntil: 'commit' });
      // Seen in one look at the page: the loading state shown, with bytes fetched already, and
      // no frame yet. A first frame before that fails at once.
      const seen = await (await k.page.waitForFunction(() => {
        const box = document.getElementById('kesta-loading');
        if (!window.kesta || !box) return null;
        if (window.kesta.firstFrame >= 0 || window.kesta.state === 'failed') return { early: true, state: window.kesta.state };
        const shown = getComputedStyle(box).display !== 'none' && box.getBoundingClientRect().height > 0;
        if (!shown || window.kesta.fetched <= 0) return null;
        return { early: false, text: box.textContent.trim(), fetched: window.kesta.fetched };
      }, null, { polling: 'raf', timeout: 20000 })).jsonValue();
      assert.equal(seen.early, false, `the first frame came before the loading state was seen (${JSON.stringify(seen)})`);
      assert.match(seen.text, /^Loading Kesta\.\.\. \d+ KB/);
      await k.started();
      const after = await k.page.evaluate(() => ({
        shown: getComputedStyle(document.getElementById('kesta-loading')).display !== 'none',
        message: document.getElementById('kesta-message').className,
      }));
      assert.deepEqual(after, { shown: false, message: '' });
      await k.waitPage([[1, 1, kMenuBarFace], [640, 500, kWhite]], 'first-frame');
    } finally {
      await k.close();
    }
  });

  test('opened as a file, the page says it must be served over HTTP and how', async () => {
    const k = new Kesta(browser, server);
    try {
      await k.open({ url: pathToFileURL(path.join(webDir, 'index.html')).href });
      await k.page.waitForFunction(() => window.kesta.state === 'failed', null, { timeout: 10000 });
      const state = await k.state();
      assert.equal(state.message, 'Kesta cannot start: the page must be served over HTTP, not opened as a file. ' +
        'In the folder above build-web, run python3 -m http.server -d build-web 8000 and open http://127.0.0.1:8000/ instead.');
      assert.ok(await k.page.getByText('python3 -m http.server -d build-web 8000', { exact: false }).isVisible());
      assert.equal(await k.page.locator('#kesta-loading').isVisible(), false);
    } finally {
      await k.close();
    }
  });
});

describe("the browser's own keys", () => {
  // Every key-down the page sees, with whether the page kept it from the browser.
  function watchKeys() {
    return kesta.page.evaluate(() => {
      window.kestaKeys = [];
      window.addEventListener('keydown', (e) => window.kestaKeys.push([e.key, e.defaultPrevented]));
    });
  }

  // Presses each [key, kept] in turn and checks what the page did with its key-down.
  async function expectKept(cases, where) {
    for (const [key, kept] of cases) {
      await kesta.page.evaluate(() => { window.kestaKeys = []; });
      await kesta.key(key);
      const downs = await kesta.page.evaluate(() => window.kestaKeys);
      // The last key-down is the key itself (modifiers go down before it).
      assert.equal(downs.at(-1)[1], kept, `${where}: ${key} ${kept ? 'not kept from' : 'kept from'} the browser (${JSON.stringify(downs)})`);
    }
  }

  test('Kesta keeps the keys it acts on, and only those, in each state of the keyboard', async () => {
    await watchKeys();
    // The frame: its accelerator table, the menu's mnemonics, F10, Ctrl+F4; nothing else.
    await expectKept([
      ['F5', false], ['F11', false], ['Tab', false], ['Backspace', false], ['Control+w', false], ['Control+r', false],
      ['Enter', false], ['ArrowLeft', false], ['F4', false], ['Space', false], ['Alt+z', false],
      ['F6', true], ['Shift+F6', true], ['Control+c', true], ['Control+v', true], ['Control+x', true],
      ['Control+z', true], ['Control+Insert', true], ['Shift+Insert', true], ['Shift+Delete', true],
      ['Alt+Backspace', true], ['Control+F4', true],
    ], 'frame');
    await expectKept([['Alt+n', true]], 'frame');
    await kesta.waitProbes(windowProbes(kPlace[0], kPlace[0], kActiveTitle, kClient[0]), 'alt-n');
    await expectKept([['Control+F4', true]], 'frame');
    await kesta.waitProbes([[kPlace[0] + 100, kPlace[0] + 100, kWhite]], 'ctrl-f4');
    // The menu bar under the keyboard: its arrows, Enter, Esc and mnemonics, and still no other.
    await expectKept([['F10', true]], 'frame');
    await kesta.waitPage([[1, 9, kNavy]], 'f10');
    await expectKept([['ArrowRight', true], ['ArrowLeft', true], ['F5', false], ['Tab', false], ['Escape', true]], 'menu bar');
    await kesta.waitPage([[1, 9, kMenuBarFace]], 'escaped');
    await expectKept([['Alt', true]], 'frame');
    await kesta.waitPage([[1, 9, kNavy]], 'lone-alt');
    await expectKept([['Escape', true]], 'menu bar');
    await kesta.waitPage([[1, 9, kMenuBarFace]], 'escaped-again');
    // The About box: Enter, Esc, Tab and its button's Space; the frame's keys are not its.
    const before = await kesta.shot();
    await expectKept([['Alt+a', true]], 'frame');
    await kesta.waitScreen((s) => s.at(640, 512).join() !== before.at(640, 512).join(), 'about-open');
    await expectKept([['F5', false], ['ArrowLeft', false], ['F6', false], ['Control+c', false], ['F10', false],
      ['Tab', true], ['Escape', true]], 'About box');
    await kesta.waitScreen((s) => s.at(640, 512).join() === before.at(640, 512).join(), 'about-closed');
  });

  test('F5 pressed on a real keyboard reloads the page while Kesta runs', async () => {
    const x = await startXvfb();
    let headful;
    try {
      headful = await startBrowser(x.display);
      const k = new Kesta(headful, server, 1000, 700);
      await k.open();
      await k.started();
      await k.key('Alt+n');
      await k.waitProbes(windowProbes(kPlace[0], kPlace[0], kActiveTitle, kClient[0]), 'window-1');
      await k.page.evaluate(() => { window.kestaBeforeReload = true; });
      // The pointer over the browser's window gives it the keyboard (there is no window manager).
      x.xdotool('mousemove', '500', '400');
      const loaded = k.page.waitForEvent('load', { timeout: 20000 });
      x.xdotool('key', 'F5');
      await loaded;
      await k.started();
      assert.equal(await k.page.evaluate(() => window.kestaBeforeReload), undefined);
      // A fresh Kesta: an empty desktop, and Alt+N (a real key press too) makes window 1 again.
      await k.waitProbes([[kPlace[0] + 100, kPlace[0] + 100, kWhite]], 'reloaded');
      x.xdotool('key', 'alt+n');
      await k.waitProbes(windowProbes(kPlace[0], kPlace[0], kActiveTitle, kClient[0]), 'window-1-again');
      x.xdotool('key', 'F10');
      await k.waitPage([[1, 9, kNavy]], 'f10');
    } finally {
      if (headful) await headful.close();
      await x.stop();
    }
  });
});

// Figures for the record: the page's size, gzipped as the test's server sends it, the time from
// navigation to the first frame (here, and on the slow link), and what one step of a title-bar
// drag costs inside the page (from the move event's arrival to the end of the present that
// follows it). Times are never a pass or fail; what is asserted is that the page fetched each
// of its files once, compressed, and nothing else.
describe('figures', () => {
  test('size, first frame, drag step', async () => {
    const wasm = fs.statSync(path.join(webDir, 'kesta.wasm')).size;
    const js = fs.statSync(path.join(webDir, 'kesta.js')).size;
    const firstFrame = await kesta.page.evaluate(() => window.kesta.module.kestaStats.firstFrame);
    server.sent.clear();
    const slow = new Kesta(browser, server);
    let slowFirstFrame;
    try {
      await slow.open({ prepare: throttle, waitUntil: 'commit' });
      await slow.started();
      slowFirstFrame = await slow.page.evaluate(() => window.kesta.firstFrame);
    } finally {
      await slow.close();
    }
    const files = ['index.html', 'kesta.js', 'kesta.wasm', 'DejaVuSans.woff2', 'DejaVuSans-Bold.woff2'];
    assert.deepEqual([...server.sent.keys()].sort(), [...files].sort(), 'the files the page fetched');
    const sent = Object.fromEntries(files.map((f) => [f, server.sent.get(f)]));
    for (const f of files) {
      const gz = zlib.gzipSync(fs.readFileSync(path.join(webDir, f)), { level: 9 }).length;
      assert.equal(sent[f], gz, `${f} was sent once, gzipped`);
    }
    const transfer = files.reduce((sum, f) => sum + sent[f], 0);
    await kesta.newWindow(0);
    await kesta.press(kPlace[0] + 50, kPlace[0] + 10);
    await kesta.page.evaluate(() => {
      window.kestaMoves = [];
      window.addEventListener('mousemove', () => window.kestaMoves.push(performance.now()), { capture: true });
    });
    const steps = [];
    const presents = [];
    for (let i = 1; i <= 40; i++) {
      const count = await kesta.page.evaluate(() => window.kesta.module.kestaStats.presents);
      await kesta.moveTo(kPlace[0] + 50 + i * 5, kPlace[0] + 10 + i * 3);
      await kesta.page.waitForFunction((n) => window.kesta.module.kestaStats.presents > n, count);
      const [step, present] = await kesta.page.evaluate(() => {
        const stats = window.kesta.module.kestaStats;
        return [stats.lastPresent - window.kestaMoves.at(-1), stats.lastPresentCost];
      });
      steps.push(step);
      presents.push(present);
    }
    await kesta.release();
    // Beside it, what the browser alone takes to put a whole frame's pixels on a canvas.
    const putFrameMs = await kesta.page.evaluate(() => {
      const c = document.createElement('canvas');
      c.width = 1280;
      c.height = 1024;
      const ctx = c.getContext('2d', { alpha: false });
      const image = new ImageData(1280, 1024);
      const start = performance.now();
      for (let i = 0; i < 20; i++) ctx.putImageData(image, 0, 0);
      ctx.getImageData(0, 0, 1, 1);
      return (performance.now() - start) / 20;
    });
    steps.sort((a, b) => a - b);
    presents.sort((a, b) => a - b);
    const figures = {
      wasmBytes: wasm, jsBytes: js, transferGzipBytes: transfer, transferGzipByFile: sent,
      firstFrameMs: Math.round(firstFrame),
      slowLink: `${kSlowLink.downKbit} kbit/s down, ${kSlowLink.upKbit} kbit/s up, ${kSlowLink.latencyMs} ms latency, cache off`,
      slowLinkFirstFrameMs: Math.round(slowFirstFrame),
      dragStepMedianMs: Number(steps[steps.length >> 1].toFixed(2)), dragStepMaxMs: Number(steps.at(-1).toFixed(2)),
      dragStepPresentMedianMs: Number(presents[presents.length >> 1].toFixed(2)),
      putWholeFrameMs: Number(putFrameMs.toFixed(2)),
    };
    fs.mkdirSync(outDir, { recursive: true });
    fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
    console.log(`figures: ${JSON.stringify(figures)}`);
  });
});

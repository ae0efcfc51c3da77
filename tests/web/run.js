// The browser tests: the page of build/web in the system's headless Chromium (WebGL 2 on
// SwiftShader), checked against the native build of the same checkout where the game must play
// the same. Prints each check and, when one fails, the browser console of that page; ends with
// "N passed, N failed".
//   node tests/web/run.js [build/web] [native executable, default build/release/ironshift]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser, serve } = require('./browser.js');

const root = path.resolve(process.argv[2] || 'build/web');
const native = path.resolve(process.argv[3] || 'build/release/ironshift');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Missions the autopilot plays in both builds: the first, a car mission, a combat mission.
const MISSIONS = [0, 1, 5];

function nativeRun(args) {
  const saves = fs.mkdtempSync(path.join(os.tmpdir(), 'ironshift-native-'));
  try {
    return execFileSync(native, [...args, '--save-dir', saves], {
      encoding: 'utf8', env: { ...process.env, ALSOFT_DRIVERS: 'null' }
    });
  } finally {
    fs.rmSync(saves, { recursive: true, force: true });
  }
}

// The event lines the page printed to the console, in order.
function eventLines(page) {
  return page.console.filter((l) => /^\d+\.\d{3} /.test(l));
}

// Distinct colours in a 64x36 copy of the canvas: a blank or one-colour frame has very few.
const COLOURS = `(() => {
  const c = document.createElement('canvas'); c.width = 64; c.height = 36;
  const g = c.getContext('2d'); g.drawImage(document.getElementById('canvas'), 0, 0, 64, 36);
  const d = g.getImageData(0, 0, 64, 36).data; const seen = new Set();
  for (let i = 0; i < d.length; i += 4) seen.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
  return seen.size; })()`;

const sceneReached = (name) => `window.ironshift.events.some((e) => e[0] === 'scene' && e[1] === '${name}')`;

async function main() {
  const server = await serve(root);
  const base = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = await Browser.launch();
  let passed = 0, failed = 0;
  async function check(name, body) {
    let page = null;
    const open = async (options) => (page = await browser.newPage(options));
    try {
      await body(open);
      console.log('ok    ' + name);
      passed++;
    } catch (e) {
      console.log('FAIL  ' + name + ': ' + e.message);
      if (page) console.log('  browser console:\n    ' + page.console.join('\n    '));
      failed++;
    } finally {
      if (page) await browser.send('Target.closeTarget', { targetId: page.targetId }).catch(() => {});
    }
  }

  await check('the main menu renders, with text, and its host report reaches the page host object', async (open) => {
    const page = await open({ touch: true });
    await page.goto(base + '?events');
    await page.waitFor(sceneReached('MainMenu'), 60000, 'the main menu');
    await sleep(1500);
    const colours = await page.eval(COLOURS);
    if (colours < 24) throw new Error('the menu frame has only ' + colours + ' colours');
    if (page.console.some((l) => /no font|UI text is not drawn/.test(l))) throw new Error('no font for the UI');
    const reports = await page.eval('window.ironshiftHost.reports');
    if (!reports.includes('LoadMainScene')) throw new Error('host reports: ' + JSON.stringify(reports));
  });

  await check('a tap on PLAY opens the mission list, a tap on the first card starts that mission', async (open) => {
    const page = await open({ touch: true });
    await page.goto(base + '?events&scene=MainMenu');
    await page.waitFor(sceneReached('MainMenu'), 60000, 'the main menu');
    await sleep(800);
    await page.tap(270, 352);  // PLAY
    await page.waitFor('window.ironshiftHost.reports.includes("OpenSelectLevelPanel")', 10000, 'the mission list');
    await sleep(800);
    await page.tap(310, 370);  // the card of the first mission
    await page.waitFor(sceneReached('GamePlay'), 20000, 'the mission');
  });

  for (const level of MISSIONS) {
    await check(`the autopilot wins mission ${level} with the native build's event lines`, async (open) => {
      const expected = nativeRun(['--headless', '--level', String(level), '--autopilot', '--events', '--seed', '1'])
        .trim().split('\n');
      // No host object, as in the native run.
      const page = await open({ beforeLoad: 'window.ironshiftHost = null;' });
      await page.goto(`${base}?headless&level=${level}&autopilot&events&seed=1`);
      await page.waitFor('window.ironshift.exitStatus !== null', 240000, 'the end of the run');
      const title = await page.eval('document.title');
      if (title !== 'Ironshift — gameover win') throw new Error('title: ' + title);
      const got = eventLines(page);
      if (JSON.stringify(got) !== JSON.stringify(expected))
        throw new Error('event lines differ\n  native:  ' + expected.join('\n           ') + '\n  browser: ' + got.join('\n           '));
    });
  }

  await check('a bad address is refused with a message on the page', async (open) => {
    const page = await open();
    await page.goto(base + '?level=abc');
    await page.waitFor('window.ironshift.exitStatus !== null', 30000, 'the refusal');
    if ((await page.eval('window.ironshift.exitStatus')) !== 2) throw new Error('not a usage error');
    const shown = await page.eval('document.getElementById("message").textContent');
    if (!/--level/.test(shown)) throw new Error('message: ' + shown);
  });

  await browser.close();
  server.close();
  console.log(`browser: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

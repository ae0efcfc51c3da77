// The browser tests: the page of build/web in the system's headless Chromium (WebGL 2 on
// SwiftShader), checked against the native build of the same checkout where the game must play
// the same. Prints each check and, when one fails, the browser console of that page; ends with
// "N passed, N failed".
//   [ONLY=regex] node tests/web/run.js [build/web] [native executable, default build/release/ironshift]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser, serve } = require('./browser.js');

const root = path.resolve(process.argv[2] || 'build/web');
const native = path.resolve(process.argv[3] || 'build/release/ironshift');
// ONLY=regex runs the checks whose names match.
const only = process.env.ONLY ? new RegExp(process.env.ONLY) : null;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Places on the 1280x720 page (CSS pixels): the dialogs' OK button and the joystick's centre.
const OK_BUTTON = [640, 494];
const JOYSTICK = [180, 560];

// A standard-mapping gamepad the page's Gamepad API reports; the test moves its stick.
const FAKE_GAMEPAD = `window.fakePad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
  axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  navigator.getGamepads = () => [window.fakePad];`;

// The fake gamepad's rumble motor: every effect it is asked to play, as [type, ms, strength].
const FAKE_RUMBLE = `window.fakePad.vibrationActuator = { type: 'dual-rumble', effects: [],
  playEffect(type, p) { this.effects.push([type, p.duration, Math.round(100 * p.strongMagnitude) / 100]); return Promise.resolve('complete'); } };`;

// Notes a fullscreen request (a headless browser may refuse it) and still makes it.
const RECORD_FULLSCREEN = `window.fullscreenAsked = false;
  const ask = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function (...a) { window.fullscreenAsked = true; return ask.apply(this, a); };`;

// The content package with one file's bytes overwritten (its place comes from the loader's list).
function damagePackage(file) {
  const data = Buffer.from(fs.readFileSync(path.join(root, 'ironshift.data')));
  const loader = fs.readFileSync(path.join(root, 'ironshift.js'), 'utf8');
  const m = new RegExp('"filename":\\s*"' + file.replace(/[.]/g, '\\.') + '",\\s*"start":\\s*(\\d+),\\s*"end":\\s*(\\d+)').exec(loader);
  if (!m) throw new Error(file + ' is not in the package');
  const [start, end] = [Number(m[1]), Number(m[2])];
  data.fill(0x7b, start + Math.floor((end - start) / 3), end);  // '{': neither an image nor whole JSON
  return data;
}

// Opens mission 0 in a touch page and closes its two dialogs with a tap on OK each.
async function openFirstMission(page, base) {
  await page.goto(base + '?level=0&seed=1&events');
  await page.waitFor('window.ironshift.objectPosition("Police_Robot")', 60000, 'the robot');
  for (const report of ['ClickStoryOkBtn', 'ClickMissionOKBtn']) {
    await sleep(1500);
    await page.tap(...OK_BUTTON);
    await page.waitFor(`window.ironshiftHost.reports.includes("${report}")`, 10000, 'the dialog closing: ' + report);
  }
  await sleep(1000);
}

// Missions the autopilot plays in both builds: the first, a car mission, a combat mission.
const MISSIONS = [0, 1, 5];

// Runs the native build once per argument list, all on one fresh save folder; the last output.
function nativeRun(...runs) {
  const saves = fs.mkdtempSync(path.join(os.tmpdir(), 'ironshift-native-'));
  try {
    let out = '';
    for (const args of runs)
      out = execFileSync(native, [...args, '--save-dir', saves], {
        encoding: 'utf8', env: { ...process.env, ALSOFT_DRIVERS: 'null' }, stdio: ['ignore', 'pipe', 'pipe']
      });
    return out;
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
    if (only && !only.test(name)) return;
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

  // Mission 7's patrol robots walk on Detour in both builds. Its event lines are the desktop's,
  // event for event, within a few frames: here the two builds' floating-point results are not
  // bit-identical (the robot reaches its first objective one frame apart). A machine that could
  // not build Detour for wasm links the walkable grid, on which the mission plays differently
  // (7 s shorter): there the check asks for the win alone and says so.
  const navigation = fs.readFileSync(path.join(root, 'navigation.txt'), 'utf8').trim();
  if (navigation !== 'detour') {
    await check('the autopilot wins mission 7 on the browser\'s walkable grid (no wasm Detour on this machine)', async (open) => {
      const page = await open({ beforeLoad: 'window.ironshiftHost = null;' });
      await page.goto(`${base}?headless&level=7&autopilot&events&seed=1`);
      await page.waitFor('window.ironshift.exitStatus !== null', 240000, 'the end of the run');
      const title = await page.eval('document.title');
      if (title !== 'Ironshift — gameover win') throw new Error('title: ' + title);
    });
  } else await check('the autopilot wins mission 7, its robots on Detour, with the native build\'s events within 0.1 s', async (open) => {
    const split = (l) => { const at = l.indexOf(' '); return [Number(l.slice(0, at)), l.slice(at + 1)]; };
    const expected = nativeRun(['--headless', '--level', '7', '--autopilot', '--events', '--seed', '1']).trim().split('\n').map(split);
    const page = await open({ beforeLoad: 'window.ironshiftHost = null;' });
    await page.goto(`${base}?headless&level=7&autopilot&events&seed=1`);
    await page.waitFor('window.ironshift.exitStatus !== null', 240000, 'the end of the run');
    const got = eventLines(page).map(split);
    const apart = got.length === expected.length ? got.map(([t, e], i) => (e === expected[i][1] ? Math.abs(t - expected[i][0]) : Infinity)) : [Infinity];
    if (!(Math.max(...apart) <= 0.1))
      throw new Error('events differ\n  native:  ' + expected.map((x) => x.join(' ')).join('\n           ') +
                      '\n  browser: ' + got.map((x) => x.join(' ')).join('\n           '));
  });

  await check('saved progress survives a reload: the same progress as the native build after the same win', async (open) => {
    const win = ['--headless', '--level', '0', '--autopilot', '--seed', '1'];
    const expected = nativeRun(win, ['--print-prefs']).trim().split('\n');
    // The runs above saved their progress on the page's origin too: a server of its own.
    const fresh = await serve(root);
    const origin = `http://127.0.0.1:${fresh.address().port}/index.html`;
    try {
      const page = await open();
      await page.goto(origin + '?headless&level=0&autopilot&seed=1');
    await page.waitFor('window.ironshift.exitStatus !== null', 240000, 'the end of the run');
      await page.waitFor('window.ironshift.storage === "synced"', 10000, 'the saved progress written to storage');
      await page.goto(origin + '?print-prefs');
      await page.waitFor('window.ironshift.exitStatus !== null', 60000, 'the listing');
      const got = page.console.filter((l) => /^\S+ (int|float) /.test(l));
      if (!got.length || JSON.stringify(got) !== JSON.stringify(expected))
        throw new Error('after the reload\n  native:  ' + expected.join('\n           ') + '\n  browser: ' + got.join('\n           '));
    } finally {
      fresh.close();
    }
  });

  await check('a finger on the on-screen joystick walks the robot', async (open) => {
    const page = await open({ touch: true });
    await openFirstMission(page, base);
    const before = await page.eval('window.ironshift.objectPosition("Police_Robot")');
    const [x, y] = JOYSTICK;
    await page.touch('touchStart', [{ x, y }]);
    for (let i = 1; i <= 10; i++) {
      await page.touch('touchMove', [{ x, y: y - 6 * i }]);
      await sleep(50);
    }
    await sleep(1500);
    const held = await page.eval('window.ironshift.objectPosition("Police_Robot")');
    await page.touch('touchEnd', []);
    const moved = Math.hypot(held[0] - before[0], held[2] - before[2]);
    if (!(moved > 1)) throw new Error(`the robot moved ${moved.toFixed(2)} m (${before} -> ${held})`);
  });

  await check('the patrol robots of mission 7 walk their rounds on the browser\'s navigation', async (open) => {
    const page = await open({ beforeLoad: 'window.ironshiftHost = null;' });
    await page.goto(base + '?headless&level=7&autopilot&seed=1');
    const first = await page.waitFor('window.ironshift.objectPosition("Patrol1")', 60000, 'the patrol robot');
    let farthest = 0, lowest = first[1], highest = first[1];
    while ((await page.eval('window.ironshift.exitStatus')) === null) {
      const p = await page.eval('window.ironshift.objectPosition("Patrol1")');
      if (!p) break;  // shot down
      farthest = Math.max(farthest, Math.hypot(p[0] - first[0], p[2] - first[2]));
      lowest = Math.min(lowest, p[1]);
      highest = Math.max(highest, p[1]);
      await sleep(50);
    }
    if (!(farthest > 3)) throw new Error(`the robot went ${farthest.toFixed(2)} m from where it started`);
    if (highest - lowest > 1) throw new Error(`the robot left the ground: heights ${lowest}..${highest}`);
    if (page.console.some((l) => /navigation/.test(l))) throw new Error('navigation complained');
  });

  await check('a gamepad\'s left stick walks the robot', async (open) => {
    const page = await open({ touch: true, beforeLoad: FAKE_GAMEPAD });
    await openFirstMission(page, base);
    const before = await page.eval('window.ironshift.objectPosition("Police_Robot")');
    await page.eval('window.fakePad.axes[1] = -1; window.fakePad.timestamp++');
    await sleep(1500);
    const held = await page.eval('window.ironshift.objectPosition("Police_Robot")');
    await page.eval('window.fakePad.axes[1] = 0; window.fakePad.timestamp++');
    const moved = Math.hypot(held[0] - before[0], held[2] - before[2]);
    if (!(moved > 1)) throw new Error(`the robot moved ${moved.toFixed(2)} m (${before} -> ${held})`);
  });

  // Mission 11 starts the robot in a turret's line of fire: left alone, it takes its first hit
  // (10 damage) within seconds (6.8 s of game time in the native headless run).
  await check('a hit on the player rumbles the gamepad with the hit\'s strength', async (open) => {
    const page = await open({ beforeLoad: FAKE_GAMEPAD + FAKE_RUMBLE });
    await page.goto(base + '?level=11&seed=1&events');
    await page.waitFor('window.fakePad.vibrationActuator.effects.length > 0', 90000, 'a rumble');
    const first = JSON.stringify(await page.eval('window.fakePad.vibrationActuator.effects[0]'));
    if (first !== JSON.stringify(['dual-rumble', 200, 0.5])) throw new Error('the first rumble: ' + first);
  });

  await check('host messages from the page reach the mission\'s receiver under the desktop bridge\'s rules', async (open) => {
    const page = await open();
    await page.goto(base + '?level=0&seed=1&events');
    await page.waitFor('window.ironshift.objectPosition("AndroidMsgReceiver")', 60000, 'the receiver');
    await page.eval('window.ironshift.sendHostMessage("AndroidMsgReceiver", "CustomReward", "Goldm40")');
    await page.eval('window.ironshift.sendHostMessage("GameManager", "GameWinDelay", "")');  // not the host's to call
    await page.waitFor(`window.ironshift.logged('自定义:40')`, 10000, 'the reward handed over');
    await page.waitFor(`window.ironshift.logged('1 to no method the host may call')`, 10000, 'the message to the game refused');
    await sleep(1000);
    if (/gameover/.test(await page.eval('document.title'))) throw new Error('the host ended the mission');
  });

  await check('the first touch resumes audio and asks for fullscreen; a hidden page pauses the mission', async (open) => {
    const page = await open({ touch: true, beforeLoad: RECORD_FULLSCREEN });
    await page.goto(base + '?level=0&seed=1&events');
    await page.waitFor('window.ironshift.audioStates().length > 0', 60000, 'the game\'s audio context');
    // The test browser lets audio start unasked: suspend it as a phone's browser would have it.
    await page.eval('window.ironshift.suspendAudio()');
    await sleep(1500);
    await page.tap(...OK_BUTTON);
    await page.waitFor('window.ironshift.audioStates().every((s) => s === "running")', 5000, 'audio resumed by the touch');
    if (!(await page.eval('window.fullscreenAsked'))) throw new Error('no fullscreen request on the first touch');
    await page.eval(`Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'))`);
    await page.waitFor('window.ironshiftHost.reports.includes("PauseGame")', 5000, 'the pause');
  });

  await check('entering and leaving fullscreen is saved as the fullscreen setting, the window size with it', async (open) => {
    // A fresh origin: the setting starts unsaved.
    const fresh = await serve(root);
    const origin = `http://127.0.0.1:${fresh.address().port}/index.html`;
    const saved = async (page) => {
      await page.waitFor('window.ironshift.storage === "synced"', 10000, 'the setting written to storage');
      await page.goto(origin + '?print-prefs');
      await page.waitFor('window.ironshift.exitStatus !== null', 60000, 'the listing');
      return page.console.filter((l) => /^settings\.(fullscreen|windowWidth|windowHeight) /.test(l)).join(', ');
    };
    // As a tap would: the browser grants fullscreen only inside a user gesture.
    const fullscreen = (page, on) => page.send('Runtime.evaluate', { userGesture: true, awaitPromise: true,
      expression: on ? 'document.documentElement.requestFullscreen()' : 'document.exitFullscreen()' });
    try {
      const page = await open();
      await page.goto(origin + '?events&scene=MainMenu');
      await page.waitFor(sceneReached('MainMenu'), 60000, 'the main menu');
      await fullscreen(page, true);
      await page.waitFor('document.fullscreenElement !== null', 5000, 'fullscreen');
      await sleep(500);
      const entered = await saved(page);
      if (!/settings\.fullscreen \S+ 1\b/.test(entered)) throw new Error('after entering fullscreen: ' + entered);
      await page.goto(origin + '?events&scene=MainMenu');
      await page.waitFor(sceneReached('MainMenu'), 60000, 'the main menu again');
      await fullscreen(page, true);
      await page.waitFor('document.fullscreenElement !== null', 5000, 'fullscreen again');
      await sleep(500);
      await fullscreen(page, false);
      await page.waitFor('document.fullscreenElement === null', 5000, 'leaving fullscreen');
      await sleep(500);
      const left = await saved(page);
      if (!/settings\.fullscreen \S+ 0\b/.test(left) || !/settings\.windowWidth \S+ 1280\b/.test(left) ||
          !/settings\.windowHeight \S+ 720\b/.test(left))
        throw new Error('after leaving fullscreen: ' + left);
    } finally {
      fresh.close();
    }
  });

  await check('the screen\'s safe-area insets become the game\'s UI safe area and follow when they change', async (open) => {
    const page = await open({ touch: true });
    await page.goto(base + '?events&scene=MainMenu');
    await page.waitFor(sceneReached('MainMenu'), 60000, 'the main menu');
    const area = (want) => `JSON.stringify(window.ironshift.safeArea()) === '${JSON.stringify(want)}'`;
    await page.waitFor(area([0, 0, 1280, 720]), 5000, 'the whole screen while there are no insets');
    // A phone on its side: the notch on the left, the home bar at the bottom.
    await page.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 44, top: 0, right: 30, bottom: 21 } });
    await page.waitFor(area([44, 21, 1250, 720]), 5000, 'the insets in the UI');
    await page.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
    await page.waitFor(area([0, 0, 1280, 720]), 5000, 'the whole screen again');
  });

  await check('a phone held upright is asked to turn; held sideways it is not', async (open) => {
    const page = await open({ touch: true, width: 390, height: 844 });
    await page.goto(base + '?scene=MainMenu');
    const shown = 'getComputedStyle(document.getElementById("turn")).display !== "none"';
    if (!(await page.eval(shown))) throw new Error('no hint in portrait');
    await page.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 1, mobile: true });
    await sleep(300);
    if (await page.eval(shown)) throw new Error('the hint stays in landscape');
  });

  await check('a lost WebGL context is said on the page; the game runs on and draws again once it is back', async (open) => {
    const page = await open();
    await page.goto(base + '?events&scene=MainMenu');
    await page.waitFor(sceneReached('MainMenu'), 60000, 'the main menu');
    await sleep(1000);
    await page.eval(`window.loseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
      window.loseContext.loseContext()`);
    await page.waitFor('document.getElementById("message").style.display === "flex"', 5000, 'the message');
    await page.waitFor(`window.ironshift.logged('WebGL context was lost')`, 5000, 'the log line');
    await sleep(1000);
    await page.eval('window.loseContext.restoreContext()');
    await page.waitFor(`window.ironshift.logged('WebGL context is back')`, 5000, 'the context back');
    await sleep(1500);
    if ((await page.eval('window.ironshift.exitStatus')) !== null) throw new Error('the game stopped');
    if (await page.eval('document.getElementById("message").style.display === "flex"')) throw new Error('the message stays');
    const colours = await page.eval(COLOURS);
    if (colours < 24) throw new Error('after the restore the frame has only ' + colours + ' colours');
  });

  // Damaged files in the content package: the game says so and does not crash.
  const damaged = [
    { file: '/content/textures/asphalt.png', query: 'level=1&seed=1&events', said: 'texture \'textures/asphalt.png\'',
      plays: true },
    { file: '/content/templates/levels/level1.json', query: 'headless&level=1&autopilot&seed=1', said: 'cannot start scene',
      plays: false },
  ];
  for (const d of damaged) {
    await check(`a damaged ${d.file} in the package is reported and the page keeps working`, async (open) => {
      const broken = await serve(root, 0, { replaced: { '/ironshift.data': damagePackage(d.file) } });
      try {
        const page = await open();
        await page.goto(`http://127.0.0.1:${broken.address().port}/index.html?${d.query}`);
        await page.waitFor(`window.ironshift.logged(${JSON.stringify(d.said)})`, 60000, 'the report');
        if (page.console.some((l) => /^exception:|RuntimeError|Aborted/.test(l))) throw new Error('the page crashed');
        if (d.plays) {
          await page.waitFor(sceneReached('GamePlay'), 30000, 'the mission');
          await sleep(1500);
          if ((await page.eval('window.ironshift.exitStatus')) !== null) throw new Error('the game stopped');
        } else {
          await page.waitFor('window.ironshift.exitStatus !== null', 30000, 'the end of the run');
          const shown = await page.eval('document.getElementById("message").textContent');
          if (!shown.includes(d.said)) throw new Error('the page says: ' + shown);
        }
      } finally {
        broken.close();
      }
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

// The browser build's figures, in one run on the same cores as the native build of the same
// checkout: the autopilot's frame cost per mission in the page against the native headless run
// (median frame ms and their ratio), the time from opening the page to the main menu's first
// frame, the download size, and the frame rate of a windowed mission in a 1280x720 page.
//   node bench/web/run.js [build/web] [native executable, default build/release/ironshift]
// Missions: MISSIONS="0 1 5 7" by default; RUNS=3 runs each (medians are printed).
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { Browser, serve } = require('../../tests/web/browser.js');

const root = path.resolve(process.argv[2] || 'build/web');
const native = path.resolve(process.argv[3] || 'build/release/ironshift');
const missions = (process.env.MISSIONS || '0 1 5 7').trim().split(/\s+/).map(Number);
const runs = Number(process.env.RUNS || 3);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const n = s.length; return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2; };

// "bench frames GamePlay count N median_ms M ..." and the other "bench" lines, as a table.
function benchFigures(lines) {
  const out = {};
  for (const l of lines) {
    let m = /^bench frames (\S+) count (\d+) median_ms (\S+)/.exec(l);
    if (m) out['frames ' + m[1]] = { count: Number(m[2]), median: Number(m[3]) };
    m = /^bench main-menu-first-frame ms (\S+)/.exec(l);
    if (m) out.menu = Number(m[1]);
  }
  return out;
}

function nativeBench(args) {
  const saves = fs.mkdtempSync(path.join(os.tmpdir(), 'ironshift-bench-'));
  try {
    const text = execFileSync(native, [...args, '--bench', '--save-dir', saves],
      { encoding: 'utf8', env: { ...process.env, ALSOFT_DRIVERS: 'null' }, stdio: ['ignore', 'pipe', 'ignore'] });
    return benchFigures(text.split('\n'));
  } finally {
    fs.rmSync(saves, { recursive: true, force: true });
  }
}

// Every file of the page, raw and gzip -9 (what a server that compresses sends).
function downloadSize() {
  let raw = 0, gz = 0;
  const rows = [];
  for (const name of fs.readdirSync(root)) {
    const file = path.join(root, name);
    if (!fs.statSync(file).isFile()) continue;
    const data = fs.readFileSync(file);
    const packed = zlib.gzipSync(data, { level: 9 }).length;
    raw += data.length;
    gz += packed;
    rows.push(`${name} ${(data.length / 1e6).toFixed(2)}/${(packed / 1e6).toFixed(2)}`);
  }
  return { raw, gz, rows };
}

async function main() {
  const server = await serve(root, 0, { isolated: true });
  const base = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = await Browser.launch();
  // One page per run, closed after it; its console's "bench" figures.
  async function inPage(query, body) {
    const page = await browser.newPage({ beforeLoad: 'window.ironshiftHost = null;' });
    try {
      await page.goto(base + '?' + query);
      const extra = body ? await body(page) : undefined;
      await page.waitFor('window.ironshift.exitStatus !== null', 600000, 'the end of the run: ' + query);
      const figures = benchFigures(page.console);
      figures.started = await page.eval('window.ironshift.started');
      if (!(await page.eval('window.crossOriginIsolated'))) throw new Error('the page is not isolated: its clock is too coarse');
      figures.extra = extra;
      return figures;
    } finally {
      await browser.send('Target.closeTarget', { targetId: page.targetId }).catch(() => {});
    }
  }

  try {
    console.log(`== autopilot frame cost, headless, seed 1 (median ms of the GamePlay frames; median of ${runs} runs)`);
    const ratios = [];
    for (const level of missions) {
      const nat = [], web = [];
      for (let i = 0; i < runs; i++) {
        nat.push(nativeBench(['--headless', '--level', String(level), '--autopilot', '--seed', '1'])['frames GamePlay'].median);
        const w = await inPage(`headless&level=${level}&autopilot&seed=1&bench`);
        web.push(w['frames GamePlay'].median);
      }
      const ratio = median(web) / median(nat);
      ratios.push(ratio);
      console.log(`mission ${String(level).padStart(2)}  native ${median(nat).toFixed(3)}  browser ${median(web).toFixed(3)}  ratio ${ratio.toFixed(2)}`);
    }
    console.log(`browser/native frame cost: median ratio ${median(ratios).toFixed(2)}, worst ${Math.max(...ratios).toFixed(2)} (target 2.0)`);

    console.log('== page open to the main menu\'s first frame (windowed; median of ' + runs + ')');
    const full = [], direct = [], boot = [];
    for (let i = 0; i < runs; i++) {
      const a = await inPage('bench&seconds=8');
      full.push(a.started + a.menu);
      boot.push(a.started);
      const b = await inPage('bench&scene=MainMenu&seconds=2');
      direct.push(b.started + b.menu);
    }
    console.log(`through the start-up scenes: ${median(full).toFixed(0)} ms (target 3000); of it, download and start-up of the page: ${median(boot).toFixed(0)} ms`);
    console.log(`straight into MainMenu (?scene=MainMenu): ${median(direct).toFixed(0)} ms`);

    const size = downloadSize();
    console.log(`== download: ${(size.raw / 1e6).toFixed(1)} MB, ${(size.gz / 1e6).toFixed(1)} MB gzip -9 (target 15 MB compressed)`);
    console.log('   MB raw/gzip: ' + size.rows.join(', '));

    console.log('== windowed, 1280x720, mission 0 with the autopilot: animation frames per second over 10 s');
    const fps = [];
    for (let i = 0; i < runs; i++) {
      const w = await inPage('level=0&autopilot&seed=1&seconds=20&bench', async (page) => {
        await page.waitFor(`window.ironshift.events.some((e) => e[0] === 'scene' && e[1] === 'GamePlay')`, 60000, 'the mission');
        await sleep(2000);
        return page.eval(`new Promise((done) => { let n = 0; const t0 = performance.now();
          const tick = (t) => { n++; if (t - t0 < 10000) requestAnimationFrame(tick); else done(1000 * n / (t - t0)); };
          requestAnimationFrame(tick); })`);
      });
      fps.push(w.extra);
      console.log(`run ${i + 1}: ${w.extra.toFixed(1)} fps; the game's own frame cost: median ${w['frames GamePlay'].median.toFixed(2)} ms`);
    }
    console.log(`windowed frame rate: median ${median(fps).toFixed(1)} fps`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => { console.error('bench/web: ' + (e.stack || e)); process.exit(1); });

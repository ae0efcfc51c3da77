// The page around the game: the address's query as the command line, the loading bar, saved
// progress on a folder persisted in the browser's storage, the host object, fullscreen and
// audio on the first touch, and clear messages when something cannot work.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const page = {
    events: [],        // [kind, text] of every game event, in order
    exitStatus: null,  // the run's exit status once it has ended
    running: false,    // between the game's start and its end
    // 'persisted', 'memory' (refused or failed); then 'syncing' while writes go to storage
    // and 'synced' once every write so far is there
    storage: 'pending'
  };
  window.ironshift = page;

  function showMessage(text) {
    const box = $('message');
    box.textContent = (box.textContent ? box.textContent + '\n' : '') + text;
    box.style.display = 'flex';
    console.warn(text);
  }

  // The host layer: reports from the game reach this object, which a page may replace (or set to
  // null for none) before the game starts or at any time. create(className) returns an object
  // whose methods the game calls with one text; the default one keeps every report.
  if (window.ironshiftHost === undefined) {
    window.ironshiftHost = {
      reports: [],
      create(className) {
        const host = this;
        return { invoke(text) { host.reports.push(text); console.log('host report: ' + text); } };
      }
    };
  }
  // Host messages into the game (rewards): a scene object's method with one text.
  page.sendHostMessage = function (object, method, text) {
    if (!page.running) throw new Error('the game is not running yet');
    Module.ccall('ironshift_host_message', null, ['string', 'string', 'string'],
                 [String(object), String(method), String(text)]);
  };

  // Where a named scene object is, [x, y, z], or null (diagnostics; the browser tests use it).
  page.objectPosition = function (name) {
    if (!page.running) return null;
    const text = Module.ccall('ironshift_object_position', 'string', ['string'], [String(name)]);
    return text ? text.split(' ').map(Number) : null;
  };

  // The game's UI safe area in drawable pixels, [left, bottom, right, top], or null (diagnostics).
  page.safeArea = function () {
    if (!page.running) return null;
    const text = Module.ccall('ironshift_safe_area', 'string', [], []);
    return text ? text.split(' ').map(Number) : null;
  };

  // The game reads the GL renderer's name (its log; a software rasteriser gets the cheaper
  // graphics level). Browsers report "WebKit WebGL" unless asked through the renderer-info
  // extension, which names the real one (SwiftShader in the tests).
  if (window.WebGL2RenderingContext) {
    const getParameter = WebGL2RenderingContext.prototype.getParameter;
    WebGL2RenderingContext.prototype.getParameter = function (name) {
      if (name === this.RENDERER) {
        const info = this.getExtension('WEBGL_debug_renderer_info');
        if (info) return getParameter.call(this, info.UNMASKED_RENDERER_WEBGL);
      }
      return getParameter.call(this, name);
    };
  }

  // Web Audio starts suspended until the first user gesture: every context the game makes is
  // kept here and resumed then.
  const audioContexts = [];
  const BaseAudioContext = window.AudioContext || window.webkitAudioContext;
  if (BaseAudioContext) {
    const Tracked = function (...args) {
      const context = new BaseAudioContext(...args);
      audioContexts.push(context);
      return context;
    };
    Tracked.prototype = BaseAudioContext.prototype;
    window.AudioContext = Tracked;
    window.webkitAudioContext = Tracked;
  }
  // What the audio contexts are doing ('suspended', 'running'); suspends them all (tests).
  page.audioStates = () => audioContexts.map((c) => c.state);
  page.suspendAudio = () => Promise.all(audioContexts.map((c) => c.suspend()));
  function firstGesture() {
    for (const c of audioContexts) if (c.state === 'suspended') c.resume().catch(() => {});
    const root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({ navigationUI: 'hide' })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
        .catch(() => {});
    }
  }
  window.addEventListener('pointerdown', firstGesture, { once: true, capture: true });
  window.addEventListener('touchstart', () => {
    for (const c of audioContexts) if (c.state === 'suspended') c.resume().catch(() => {});
  }, { once: true, capture: true, passive: true });

  const canvas = $('canvas');
  canvas.addEventListener('webglcontextlost', () => showMessage('The graphics were lost; waiting for the browser to restore them.'));
  canvas.addEventListener('webglcontextrestored', () => { $('message').style.display = 'none'; $('message').textContent = ''; });

  // The game's output and log (with events on, log lines are event lines), for a test.
  const logLines = [];
  page.logged = (part) => logLines.some((l) => l.includes(part));

  function setProgress(done, total) {
    $('fill').style.width = (total > 0 ? Math.min(100, (100 * done) / total) : 0) + '%';
  }

  window.Module = {
    canvas,
    query: location.search,
    noInitialRun: true,
    print(text) {
      logLines.push(text);
      console.log(text);
    },
    printErr(text) {
      logLines.push(text);
      console.error(text);
      if (/^ironshift: /.test(text)) showMessage(text);
    },
    setStatus(text) {
      // "Downloading data... (done/total)" while the content package comes in.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) setProgress(Number(m[1]), Number(m[2]));
      if (text) $('status').textContent = text.replace(/\s*\(.*\)$/, '');
    },
    onGameEvent(kind, text) {
      page.events.push([kind, text]);
      if (kind === 'gameover') document.title = 'Ironshift — gameover ' + text.split(' ')[0];
    },
    onExit(status) {
      page.exitStatus = status;
      page.running = false;
      if (status !== 0 && status !== 3) showMessage('The game stopped (status ' + status + ').');
    },
    onStorageError(why) {
      page.storage = 'memory';
      showMessage('Saved progress cannot be written to this browser\'s storage (' + why + '); it is kept until the page closes.');
    },
    onSyncing() { if (page.storage !== 'memory') page.storage = 'syncing'; },
    onSynced() { page.storage = 'synced'; },
    onAbort(what) { showMessage('The game failed to start: ' + what); },
    preRun: [function () {
      ENV.IRONSHIFT_CONTENT = '/content';
      ENV.XDG_DATA_HOME = '/save';
      FS.mkdir('/save');
      let idb = null;
      try { idb = window.indexedDB; } catch (e) { idb = null; }
      if (!idb) {
        page.storage = 'memory';
        showMessage('This browser keeps no saved progress (no IndexedDB); progress lasts until the page closes.');
        return;
      }
      FS.mount(IDBFS, {}, '/save');
      addRunDependency('saved-progress');
      FS.syncfs(true, (err) => {
        if (err) {
          page.storage = 'memory';
          showMessage('Saved progress cannot be read from this browser\'s storage (' + err + '); it is kept until the page closes.');
        } else {
          page.storage = 'persisted';
          Module.persistRoot = '/save';  // the folder each sync writes to storage
        }
        removeRunDependency('saved-progress');
      });
    }],
    onRuntimeInitialized() {
      $('loading').style.display = 'none';
      page.started = performance.now();
      Module.callMain([]);
      page.running = page.exitStatus === null;
    }
  };

  window.addEventListener('error', (e) => {
    if (e.target && e.target.tagName === 'SCRIPT') showMessage('The game cannot be downloaded: ' + e.target.src);
  }, true);
})();

// Serves the browser build on 127.0.0.1: node scripts/web_serve.js build/web [PORT]
'use strict';
const path = require('path');
const { serve } = require(path.join(__dirname, '..', 'tests', 'web', 'browser.js'));

const root = process.argv[2] || 'build/web';
const port = Number(process.argv[3] || 8080);
serve(root, port).then((server) => {
  console.log(`Ironshift: http://127.0.0.1:${server.address().port}/index.html  (Ctrl-C stops)`);
  console.log('Flags as parameters, e.g. index.html?level=0&autopilot&events&seed=1');
});

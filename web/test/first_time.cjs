// The first-time player's path in a real browser: headless Chromium plays the web build.
//
// It replays tests/host/first_time.json (the path the desktop suite plays) with real mouse events
// on the page's canvas: the main menu's start, the daily tasks closed, level 1's detail, the
// tutorial's swaps and the moves that win level 1, then the won popup. At each stage it reads the
// game's state through the page's read-only hook (window.lumora.state()); given the desktop host's
// state files of the same script played with its seed (--expect DIR) it checks every stage shows
// the desktop's board and score. Then it reloads the page and checks the progress is kept.
//
//   node first_time.cjs --root build-web --script tests/host/first_time.json
//                       [--expect DIR] [--shots DIR] [--chromium /usr/bin/chromium]
//
// The page is served from --root on 127.0.0.1 by this script itself, on a port the system picks.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const DESIGN_WIDTH = 320;

function parseArgs(argv) {
  const args = {chromium: '/usr/bin/chromium', expect: '', shots: ''};
  for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (!args.root || !args.script) throw new Error('usage: first_time.cjs --root DIR --script FILE [--expect DIR] [--shots DIR]');
  return args;
}

const MIME_TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream'};

// A static server for the build folder on the loopback address; resolves to its base URL. Until
// held.release() the board's pack is held back, as on a slow network, so the level must wait for it.
function serve(root) {
  const held = {waiting: [], released: false, release() { this.released = true; this.waiting.splice(0).forEach((go) => go()); }};
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (name === '/board.data' && !held.released) {
      held.waiting.push(() => answer(name, response));
      return;
    }
    answer(name, response);
  });
  const answer = (name, response) => {
    const file = path.join(root, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': MIME_TYPES[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  };
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({server, held, url: `http://127.0.0.1:${server.address().port}/`})));
}

function check(condition, what) {
  if (!condition) throw new Error('check failed: ' + what);
  console.log('ok - ' + what);
}

// Chromium with nothing of its own going on: no network of its own, no GPU, a fresh profile.
async function launchBrowser(chromium) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required',
    '--user-data-dir=' + profile, '--window-size=640,960'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args,
    defaultViewport: {width: 640, height: 960}, protocolTimeout: 120000});
  return {browser, profile};
}

class Game {
  constructor(page) { this.page = page; }

  state() { return this.page.evaluate(() => window.lumora.state()); }

  // Polls the page until predicate(state) holds; the game runs on the page's real clock.
  async waitFor(predicate, what, seconds) {
    const deadline = Date.now() + seconds * 1000;
    let state = null;
    while (Date.now() < deadline) {
      state = await this.page.evaluate(() => (window.lumora.started
        ? Object.assign(window.lumora.state(), {boardAwaited: window.lumora.assetsAwaited('share/')}) : null));
      if (state && predicate(state)) return state;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error('timed out waiting for ' + what + '; last state: ' + JSON.stringify(state && {...state, game: undefined}));
  }

  // At rest, and no level waiting for the board's pack (music may wait for the sounds meanwhile).
  // Resolves after n of the page's animation frames: the game runs one step in each, so an input
  // event sent before the call has been handled by the game when it resolves (n >= 2).
  frames(n) {
    return this.page.evaluate((count) => new Promise((resolve) => {
      const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
      next(count);
    }), n);
  }

  waitIdle(seconds) { return this.waitFor((s) => s.atRest && !s.boardAwaited, 'the game at rest', seconds + 5); }

  // Design units (320 wide, y up from the bottom) to the page's pixels.
  async toPage([x, y]) {
    const box = await this.page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {left: r.left, top: r.top, width: r.width, height: r.height};
    });
    const scale = box.width / DESIGN_WIDTH;
    return {x: box.left + x * scale, y: box.top + box.height - y * scale};
  }

  async tap(point) {
    const at = await this.toPage(point);
    await this.page.mouse.move(at.x, at.y);
    await this.page.mouse.down();
    await this.page.mouse.up();
  }

  // A real drag: the button goes down on the first point, the pointer travels, the button goes up.
  async drag(from, to) {
    const a = await this.toPage(from);
    const b = await this.toPage(to);
    await this.page.mouse.move(a.x, a.y);
    await this.page.mouse.down();
    // Over about a quarter of a second, as a finger (and the desktop host's script) drags.
    const moves = 15;
    for (let i = 1; i <= moves; ++i) {
      await this.page.mouse.move(a.x + ((b.x - a.x) * i) / moves, a.y + ((b.y - a.y) * i) / moves);
      await new Promise((resolve) => setTimeout(resolve, 16));
    }
    await this.page.mouse.up();
  }
}

// The desktop host's state file for a stage, when one was given.
function expectedState(dir, file) {
  if (!dir) return null;
  const full = path.join(dir, file);
  return fs.existsSync(full) ? JSON.parse(fs.readFileSync(full, 'utf8')) : null;
}

// What each stage of the path must show, by the script's state file name.
function checkStage(file, state, expected) {
  const popups = state.popups.join(',');
  const stage = file.replace(/\.json$/, '');
  if (stage === 'menu') check(state.screen === 'MainScene' && popups === '', 'menu: the main menu, no popup');
  if (stage === 'map_tasks') check(state.screen === 'LevelLayer' && state.popups.length === 1, `map: the daily tasks over the level map (${popups})`);
  if (stage === 'map') check(state.screen === 'LevelLayer' && popups === '', 'map: the daily tasks closed');
  if (stage === 'detail') check(state.detailLevel === 1, `detail: level 1's detail popup (${popups})`);
  if (stage.startsWith('tutorial_')) check(state.screen === 'GameScene' && state.game.guide && state.game.guide.active, `${stage}: level 1 with its tutorial`);
  if (expected && expected.game && state.game) compareWithDesktop(stage, state.game, expected.game);
}

// The same seed and the same moves play the same game as on the desktop: every stage's board and
// score must be the desktop host's.
function compareWithDesktop(stage, game, desktop) {
  const same = game.boardHash === desktop.boardHash && game.score === desktop.score;
  if (!same) console.log('  browser: ' + game.board.join(' | ') + '\n  desktop: ' + desktop.board.join(' | '));
  check(same, `${stage}: board ${game.boardHash} score ${game.score} as on the desktop (${desktop.boardHash} score ${desktop.score})`);
}

async function screenshot(page, dir, name) {
  if (!dir) return;
  await page.screenshot({path: path.join(dir, name)});
}

// Level 1's start tapped while the board's pack is still held back: the level waits for it (the
// menu and the map came without it), then opens once it arrives.
async function playBeforeTheBoardArrives(game, point, held) {
  check(await game.page.evaluate(() => window.lumora.assetsArriving()), 'first load: the menu, the map and the detail came without the board\'s pack');
  await game.tap(point);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const waiting = await game.page.evaluate(() => ({screen: window.lumora.state().screen, awaited: window.lumora.assetsAwaited('share/')}));
  check(waiting.screen !== 'GameScene' && waiting.awaited, `late assets: the level waits for the board's pack (on ${waiting.screen})`);
  held.release();
}

async function playPath(game, script, args) {
  const shots = args.shots;
  let lastStage = '';
  let midCascadeShot = false;
  for (const step of script.steps) {
    if ('waitIdle' in step) {
      await game.waitIdle(step.waitIdle);
    } else if ('wait' in step) {
      await new Promise((resolve) => setTimeout(resolve, step.wait * 1000));
    } else if ('tap' in step && lastStage === 'detail') {
      await playBeforeTheBoardArrives(game, step.tap, args.held);
    } else if ('tap' in step) {
      await game.tap(step.tap);
      // The next step may look for the game at rest: it must see what the tap started, not the
      // frame before the game handled it.
      await game.frames(3);
    } else if ('back' in step) {
      // The phone's back key is the keyboard's Escape in a browser.
      await game.page.keyboard.press('Escape');
      await game.frames(3);
    } else if ('drag' in step) {
      const before = await game.state();
      await game.drag(step.drag.slice(0, 2), step.drag.slice(2, 4));
      // The swap must have been taken: the board is moving or the move count went down.
      const after = await game.waitFor((s) => !s.game || s.game.poping || s.game.leftStep !== before.game.leftStep,
        'the drag to start a swap', 5);
      if (!midCascadeShot && after.game && after.game.poping) {
        await new Promise((resolve) => setTimeout(resolve, 250));
        await screenshot(game.page, shots, 'level-cascade.png');
        midCascadeShot = true;
      }
    } else if ('state' in step) {
      checkStage(step.state, await game.state(), expectedState(args.expect, step.state));
      lastStage = step.state.replace(/\.json$/, '');
    } else if ('screenshot' in step) {
      await screenshot(game.page, shots, step.screenshot);
    }
  }
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const script = JSON.parse(fs.readFileSync(args.script, 'utf8'));
  if (args.shots) fs.mkdirSync(args.shots, {recursive: true});
  args.root = path.resolve(args.root);
  const {server, held, url: base} = await serve(args.root);
  args.held = held;
  const {browser, profile} = await launchBrowser(args.chromium);
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (error) => errors.push(String(error)));
    // The game's own error lines (a file it could not find, say one left out of the first load).
    const gameErrors = [];
    page.on('console', (message) => {
      if (message.text().startsWith('[error]')) gameErrors.push(message.text());
      if (process.env.LUMORA_WEB_TEST_VERBOSE) console.log('page: ' + message.text());
    });
    const url = `${base}?seed=${script.seed}&lang=en`;
    await page.goto(url, {waitUntil: 'load', timeout: 120000});
    const game = new Game(page);
    await game.waitFor((s) => s.screen === 'MainScene', 'the main menu', 120);

    // Stopped short of the path's very end (the next level) so the won popup can be checked.
    const last = script.steps.map((s) => 'tap' in s).lastIndexOf(true);
    await playPath(game, {steps: script.steps.slice(0, last)}, args);
    const won = await game.waitFor((s) => s.popups.includes('GameWinLayer'), 'the won popup', 90);
    check(won.game.won === true && won.maxLevel >= 2, `won: level 1 won (score ${won.game.score}), level ${won.maxLevel} open`);
    await screenshot(page, args.shots, 'won.png');

    // Progress lasts: once IndexedDB holds the writes, a reload finds level 2 open.
    await page.waitForFunction(() => !window.lumora.savesPending() && window.lumora.savesSynced() > 0, {timeout: 30000});
    await page.reload({waitUntil: 'load', timeout: 120000});
    const reloaded = await game.waitFor((s) => s.screen === 'MainScene', 'the main menu after a reload', 120);
    check(reloaded.maxLevel === won.maxLevel && reloaded.coins === won.coins,
      `reload: level ${reloaded.maxLevel} still open, ${reloaded.coins} coins kept`);
    // The analytics log is copied on its own (no settings write follows its last lines).
    const analytics = await page.evaluate(() => {
      try { return new TextDecoder().decode(Module.FS.readFile('/data/analytics.jsonl')); } catch (error) { return ''; }
    });
    check(analytics.includes('"game_finish_score_1"'), 'reload: the analytics log kept level 1\'s finish');
    check(errors.length === 0, 'no script error on the page' + (errors.length ? ': ' + errors.join('; ') : ''));
    check(gameErrors.length === 0, 'no error logged by the game' + (gameErrors.length ? ': ' + gameErrors.join('; ') : ''));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error('not ok - ' + error.message);
  process.exit(1);
});

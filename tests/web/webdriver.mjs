// WebKitGTK for the web tests: Debian's WebKitWebDriver drives MiniBrowser on a display of its
// own (Xvfb) through the standard WebDriver protocol, spoken here over plain HTTP. Its pages
// offer the part of puppeteer's Page that the tests use, so that one test runs in every engine.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { PNG } from 'pngjs';

export const WEBKIT_DRIVER = process.env.TEXTSHELL_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
export const MINIBROWSER = process.env.TEXTSHELL_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

/// The key values of the WebDriver standard for puppeteer's key names (one character stands
/// for itself).
const KEY_VALUES = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE006', NumpadEnter: '\uE007', Shift: '\uE008',
  Control: '\uE009', Alt: '\uE00A', Escape: '\uE00C', Space: ' ', PageUp: '\uE00E', PageDown: '\uE00F',
  End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017', NumpadMultiply: '\uE024', NumpadAdd: '\uE025',
  NumpadSubtract: '\uE027', NumpadDecimal: '\uE028', NumpadDivide: '\uE029', Meta: '\uE03D',
  Minus: '-', Equal: '=', Comma: ',', Period: '.', Slash: '/',
  ...Object.fromEntries(Array.from({ length: 10 }, (_, i) => [`Numpad${i}`, String.fromCharCode(0xE01A + i)])),
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, String.fromCharCode(0xE031 + i)])),
  ...Object.fromEntries(Array.from({ length: 10 }, (_, i) => [`Digit${i}`, String(i)])),
  ...Object.fromEntries(Array.from({ length: 26 }, (_, i) => [`Key${String.fromCharCode(65 + i)}`, String.fromCharCode(97 + i)])),
};

export function keyValue(name) {
  if ([...name].length === 1) return name;
  const value = KEY_VALUES[name];
  if (value === undefined) throw new Error(`no WebDriver key value for "${name}"`);
  return value;
}

/// The script that runs fn (a function, or its source) with args in the page and hands its
/// result, awaited, to WebDriver's callback; a thrown error comes back as {error}.
function asyncScript(fn) {
  return `const done = arguments[arguments.length - 1];
    const args = Array.prototype.slice.call(arguments, 0, -1);
    Promise.resolve().then(() => (${fn}).apply(null, args))
      .then((value) => done({ value: value === undefined ? null : value }),
        (error) => done({ error: String(error && error.stack || error) }));`;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/// Starts Xvfb on a free display (a screen large enough for a phone at scale 3): {display, process}.
async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1400x2700x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  let text = '';
  for await (const chunk of xvfb.stdout) {
    text += chunk;
    if (text.includes('\n')) break;
  }
  const display = text.trim();
  if (!/^\d+$/.test(display)) throw new Error('Xvfb did not start');
  return { display: `:${display}`, process: xvfb };
}

class WebDriverError extends Error {}

/// Far longer than any command takes on a loaded machine.
const COMMAND_TIMEOUT = 60000;

/// One WebDriver session: MiniBrowser, its driver and its display.
export class WebKitBrowser {
  static async launch({ deviceScaleFactor = 1 } = {}) {
    const display = await startDisplay();
    const port = await freePort();
    const env = { ...process.env, DISPLAY: display.display, GDK_SCALE: String(deviceScaleFactor) };
    delete env.WAYLAND_DISPLAY;
    const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`], { env, stdio: 'ignore' });
    const browser = new WebKitBrowser(`http://127.0.0.1:${port}`, driver, display.process);
    try {
      for (let tries = 0; ; ++tries) {
        try {
          if ((await browser.command('GET', '/status')).ready) break;
        } catch (error) {
          if (tries > 100) throw error;
        }
        await sleep(50);
      }
      const session = await browser.command('POST', '/session', {
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
          },
        },
      });
      browser.session = `/session/${session.sessionId}`;
      browser.version = session.capabilities.browserVersion;
    } catch (error) {
      await browser.close();
      throw error;
    }
    return browser;
  }

  constructor(base, driver, xvfb) {
    this.base = base;
    this.driver = driver;
    this.xvfb = xvfb;
    this.session = null;
  }

  async command(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      // A command the driver never answers fails the test instead of holding it up.
      signal: AbortSignal.timeout(COMMAND_TIMEOUT),
    });
    const reply = await response.json();
    if (!response.ok) {
      throw new WebDriverError(`WebDriver ${method} ${path}: ${reply.value?.error}: ${reply.value?.message}`);
    }
    return reply.value;
  }

  /// A command of the session.
  inSession(method, path, body) {
    return this.command(method, this.session + path, body);
  }

  /// A page in the session's window, which the last page leaves: one at a time, since a tab in
  /// the background is not drawn and could give no screenshot.
  async newPage() {
    return new WebDriverPage(this);
  }


  async close() {
    if (this.session) await this.command('DELETE', this.session).catch(() => {});
    this.session = null;
    for (const child of [this.driver, this.xvfb]) {
      if (child.exitCode === null) {
        child.kill();
        await once(child, 'exit');
      }
    }
  }
}

/// A page of WebKitBrowser, with the calls of puppeteer's Page that the tests use.
class WebDriverPage {
  constructor(browser) {
    this.browser = browser;
    this.errors = [];
    this.keyboard = {
      down: (name) => this.keys([{ type: 'keyDown', value: keyValue(name) }]),
      up: (name) => this.keys([{ type: 'keyUp', value: keyValue(name) }]),
      press: (name) => this.keys([{ type: 'keyDown', value: keyValue(name) }, { type: 'keyUp', value: keyValue(name) }]),
    };
  }

  command(method, path, body) {
    return this.browser.inSession(method, path, body);
  }

  keys(actions) {
    return this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  /// Sends the commands that follow into the frame of the iframe selector finds (by its index:
  /// WebKitWebDriver takes no element for it).
  async enterFrame(selector) {
    const index = await this.evaluate((s) => [...document.querySelectorAll('iframe')].indexOf(document.querySelector(s)), selector);
    await this.command('POST', '/frame', { id: index });
  }

  async goto(url) {
    await this.command('POST', '/url', { url });
  }

  async evaluate(fn, ...args) {
    const reply = await this.command('POST', '/execute/async', { script: asyncScript(fn), args });
    if (reply.error !== undefined) throw new Error(`in the page: ${reply.error}`);
    return reply.value;
  }

  async waitForFunction(fn, { timeout = 30000 } = {}, ...args) {
    const end = Date.now() + timeout;
    for (;;) {
      if (await this.evaluate(fn, ...args)) return;
      if (Date.now() > end) throw new Error(`waiting failed: ${timeout} ms exceeded (${String(fn).slice(0, 120)})`);
      await sleep(25);
    }
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(`(selector, ...rest) => (${fn})(document.querySelector(selector), ...rest)`, selector, ...args);
  }

  $$eval(selector, fn, ...args) {
    return this.evaluate(`(selector, ...rest) => (${fn})([...document.querySelectorAll(selector)], ...rest)`, selector, ...args);
  }

  async element(selector) {
    const found = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return Object.values(found)[0];
  }

  async click(selector) {
    await this.command('POST', `/element/${await this.element(selector)}/click`, {});
  }

  async focus(selector) {
    await this.$eval(selector, (element) => element.focus());
  }

  /// The element's pixels as the screen shows them, as PNG: cut from a screenshot of the
  /// viewport, since WebKitWebDriver's own element screenshot paints part of a canvas black.
  async screenshotOf(selector) {
    const box = await this.$eval(selector, (element) => {
      const r = element.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height].map((v) => Math.round(v * window.devicePixelRatio));
    });
    const whole = PNG.sync.read(Buffer.from(await this.command('GET', '/screenshot'), 'base64'));
    const [left, top, width, height] = box;
    const part = new PNG({ width, height });
    PNG.bitblt(whole, part, left, top, width, height, 0, 0);
    return PNG.sync.write(part);
  }

  /// Sizes the window so that its viewport is width x height CSS pixels.
  async setViewport({ width, height }) {
    for (let tries = 0; tries < 3; ++tries) {
      const inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      const rect = await this.command('GET', '/window/rect');
      await this.command('POST', '/window/rect', { width: rect.width + width - inner[0], height: rect.height + height - inner[1] });
      await sleep(100);
    }
  }

  async close() {
    await this.goto('about:blank');
  }
}

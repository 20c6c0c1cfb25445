// The browsers the web tests and figures drive, each Debian's: Chromium and Firefox ESR through
// puppeteer-core, WebKitGTK through its WebDriver (webdriver.mjs).
import puppeteer from 'puppeteer-core';
import { WebKitBrowser, keyValue } from './webdriver.mjs';

export const ENGINES = ['chromium', 'firefox', 'webkit'];
export const CHROMIUM = process.env.TEXTSHELL_CHROMIUM || '/usr/bin/chromium';
export const FIREFOX = process.env.TEXTSHELL_FIREFOX || '/usr/bin/firefox-esr';

/// The engine's browser, headless (WebKitGTK on a display of its own, which is headless too;
/// deviceScaleFactor sets its display's scale). Chromium runs as root without its sandbox,
/// which needs a user's.
export async function launchBrowser({ engine = 'chromium', deviceScaleFactor = 1 } = {}) {
  let browser;
  if (engine === 'webkit') {
    browser = await WebKitBrowser.launch({ deviceScaleFactor });
  } else if (engine === 'firefox') {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: FIREFOX, headless: true });
  } else {
    const args = ['--force-color-profile=srgb', '--hide-scrollbars', '--font-render-hinting=none'];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
  }
  browser.engine = engine;
  return browser;
}

/// A key as the engine's driver takes it: puppeteer's names for Chromium, the WebDriver
/// standard's key values for the others (puppeteer's Firefox lacks some names, NumpadEnter).
export function keyFor(engine, name) {
  return engine === 'chromium' ? name : keyValue(name);
}

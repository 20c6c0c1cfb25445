// Installs the probe (page_probe.js) in a puppeteer page before its scripts run: what the web
// tests and the benchmark read as window.textshell. The published page carries none.
import { readFileSync } from 'node:fs';

export const PROBE = readFileSync(new URL('./page_probe.js', import.meta.url), 'utf8');

export function installProbe(page) {
  return page.evaluateOnNewDocument(PROBE);
}

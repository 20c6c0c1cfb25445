// axe-core (npm, pinned) in a page under test: WCAG 2.2 A and AA and axe's best practices.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const AXE = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/// axe's rules for WCAG 2.2 A and AA and its best practices, on the page as it is: the
/// violations, and the checks it could not decide, each as [rule, the elements].
async function audit(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(AXE);
  return page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
    });
    const list = (items) => items.map((item) => ({
      id: item.id,
      nodes: item.nodes.map((node) => node.target.join(' ')),
      inTextLayer: item.nodes.every((node) => document.querySelector(node.target.join(' '))?.closest('#text')),
    }));
    return { violations: list(result.violations), incomplete: list(result.incomplete) };
  });
}

/// No violation; what axe leaves undecided is the text layer's transparent text alone, whose
/// visible form is the canvas's (README, Accessibility).
export async function assertAccessible(page, what) {
  const { violations, incomplete } = await audit(page);
  assert.deepEqual(violations, [], `${what}: axe's violations`);
  for (const item of incomplete) {
    assert.ok(item.id === 'color-contrast' && item.inTextLayer, `${what}: undecided ${item.id} on ${item.nodes.join(', ')}`);
  }
}


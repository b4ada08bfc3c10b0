// The benchmark ride (?benchmark) in headless Chromium: prints the ride's benchmark line.
//   taskset -c 0,1 node bench/web/ride.mjs WIDTH HEIGHT PIXELRATIO   (build-web/ served on :8765)
import { chromium } from '../../tests/web/node_modules/playwright-core/index.mjs';
const [w, h, dpr] = process.argv.slice(2).map(Number);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'] });
const ctx = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: dpr });
const page = await ctx.newPage();
let line = null;
page.on('console', m => { if (m.text().startsWith('benchmark ')) line = m.text(); });
await page.goto('http://127.0.0.1:8765/?benchmark');
const t0 = Date.now();
while (!line && Date.now() - t0 < 900000) await page.waitForTimeout(1000);
console.log(line);
await browser.close();

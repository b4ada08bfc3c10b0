// Time from navigation to the consent card drawn and to the menu after a tap on accept,
// five fresh visits (no saves) at 915x412, pixel ratio 2.6. Serve build-web/ first:
//   python3 -m http.server 8765 --bind 127.0.0.1 --directory build-web &
//   taskset -c 0,1 node bench/web/startup.mjs http://127.0.0.1:8765/
import { chromium } from '../../tests/web/node_modules/playwright-core/index.mjs';
const url = process.argv[2];
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'] });
for (let run = 0; run < 5; run++) {
  const ctx = await browser.newContext({ viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.6, hasTouch: true, isMobile: true });
  const page = await ctx.newPage();
  const t0 = Date.now();
  await page.goto(url);
  let tc = 0;
  while (!tc) { const p = await page.evaluate(() => window.stunt && stunt.point ? stunt.point('Canvas/Safe/Area/Privacy/Card/Accept') : ''); if (p) tc = Date.now() - t0; else await page.waitForTimeout(20); }
  const [x, y] = (await page.evaluate(() => stunt.point('Canvas/Safe/Area/Privacy/Card/Accept'))).split(' ').map(Number);
  const ta = Date.now();
  await page.touchscreen.tap(x, y);
  let tm = 0;
  while (!tm) { const p = await page.evaluate(() => stunt.point('Canvas/Safe/Area/Menu/Play')); if (p) tm = Date.now() - t0; else await page.waitForTimeout(20); }
  console.log(`run ${run}: consent ${tc} ms, menu ${tm} ms (tap at ${ta - t0} ms)`);
  await ctx.close();
}
await browser.close();

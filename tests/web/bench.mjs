// The browser build's figures, in Debian's headless Chromium with its
// software WebGL (SwiftShader):
//   - download size: wasm, loader, page and data, raw and after brotli
//   - first frame: milliseconds from the start of the page load to the first frame drawn
//   - frame time at 390x844: the work of one frame (game step and drawing, waited
//     for by reading a pixel back) while the character walks, median and 95th percentile,
//     at one and at three device pixels per CSS pixel (a phone of that size has three),
//     with the picture tier the page chooses and with the full picture
//
//   node tests/web/bench.mjs [build-web]
import {existsSync, readFileSync} from 'node:fs';
import {dirname, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {brotliCompressSync, constants} from 'node:zlib';

import {findChromium, launch, phonePage, waitFor} from './browser.mjs';
import {serve} from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(process.argv[2] || resolve(here, '../../build-web'));
if (!existsSync(resolve(root, 'index.wasm'))) {
    console.error(`bench: ${root} has no index.wasm; build it first (./web.sh --build-only)`);
    process.exit(1);
}
const executable = findChromium();
if (!executable) {
    console.error('bench: no chromium on PATH (scripts/install-web-deps.sh --test installs it)');
    process.exit(3);
}

const quantile = (values, q) => {
    const v = [...values].sort((a, b) => a - b);
    return v[Math.min(v.length - 1, Math.floor(q * v.length))];
};
const kb = (n) => (n / 1024).toFixed(0) + ' KiB';

// Sizes.
let raw = 0, packed = 0;
const rows = [];
for (const name of ['index.wasm', 'index.data', 'index.js', 'index.html']) {
    const body = readFileSync(resolve(root, name));
    const br = brotliCompressSync(body, {params: {[constants.BROTLI_PARAM_QUALITY]: 11}}).length;
    raw += body.length;
    packed += br;
    rows.push(`${name} ${kb(body.length)} -> ${kb(br)}`);
}
const wasmData = rows.slice(0, 2);
const wasmDataBr = ['index.wasm', 'index.data'].reduce(
    (sum, n) => sum + brotliCompressSync(readFileSync(resolve(root, n)), {
                          params: {[constants.BROTLI_PARAM_QUALITY]: 11}
                      }).length,
    0);
console.log(
    `bench size: wasm + data after brotli ${(wasmDataBr / 1048576).toFixed(2)} MiB ` +
    `(goal <= 1.5 MB); everything ${kb(raw)} raw, ${kb(packed)} brotli; ${rows.join(', ')}`);
void wasmData;

const server = await serve(root);
const browser = await launch(executable);
try {
    // First frame, each load in a new context (nothing cached, a new save).
    const firsts = [];
    for (let i = 0; i < 5; ++i) {
        const {context, page} = await phonePage(browser, 2);
        await page.goto(server.url);
        await page.waitForFunction(
            () => window.thumbtownFirstFrameMs !== undefined, null, {timeout: 30000});
        firsts.push(await page.evaluate(() => window.thumbtownFirstFrameMs));
        await context.close();
    }
    console.log(
        `bench first frame: median ${quantile(firsts, 0.5).toFixed(0)} ms after the page ` +
        `load began (goal <= 1000 ms); runs ${firsts.map((t) => t.toFixed(0)).join(', ')} ms`);

    // The pace a player sees: animation frames as the page runs normally,
    // the drawing overlapping the next frame's work.
    {
        const {context, page} = await phonePage(browser, 1);
        await page.goto(server.url);
        await waitFor(page, 'the game', (s) => s.inGame && s.frame > 20, 45000);
        const gaps =
            await page.evaluate(() => new Promise((done) => {
                                    const times = [];
                                    const tick = (t) => {
                                        times.push(t);
                                        if (times.length <= 200)
                                            requestAnimationFrame(tick);
                                        else
                                            done(times.slice(1).map((v, i) => v - times[i]));
                                    };
                                    requestAnimationFrame(tick);
                                }));
        console.log(
            `bench frame interval at 390x844 pixels, as played: median ` +
            `${quantile(gaps, 0.5).toFixed(1)} ms, p95 ${quantile(gaps, 0.95).toFixed(1)} ms ` +
            `over ${gaps.length} frames`);
        await context.close();
    }

    // Frame times while the character walks.
    for (const [scale, query] of [
             [1, '?bench'], [1, '?bench&tier=full'], [3, '?bench'], [3, '?bench&tier=full'],
             [1, '?bench&tier=full&shadows=0'], [1, '?bench&tier=full&water=0']]) {
        const {context, page} = await phonePage(browser, scale);
        await page.goto(server.url + query);
        const state = await waitFor(
            page, 'the character choice',
            (s) => s.inGame && s.choosing && s.characterButtons.some((b) => b), 45000);
        const [x, y] = state.characterButtons.find((b) => b);
        await page.touchscreen.tap(x, y);
        await waitFor(page, 'the choice', (s) => s.characterChosen, 10000);
        const cdp = await context.newCDPSession(page);
        await cdp.send(
            'Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: 195, y: 650}]});
        await cdp.send(
            'Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x: 215, y: 600}]});
        await page.evaluate(() => {
            Module.ttFrameMs = [];
            Module.ttFrameParts = [];
        });
        const started = Date.now();
        await page.waitForFunction(
            () => Module.ttFrameMs.length >= 300, null, {timeout: 120000, polling: 200});
        const seconds = (Date.now() - started) / 1000;
        const ms = await page.evaluate(() => Module.ttFrameMs.slice(0, 300));
        const parts = await page.evaluate(() => Module.ttFrameParts.slice(0, 300));
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
        const {size, tier, drawn} = await page.evaluate(() => window.thumbtown.state());
        const median = (key) => quantile(parts.map((p) => p[key]), 0.5).toFixed(2);
        const settings = query.slice('?bench'.length).replace(/^&/, '') || 'the page\'s choice';
        console.log(
            `bench frame time at 390x844 CSS px, ${scale} device px per CSS px, ` +
            `${size[0]}x${size[1]} canvas pixels, ${settings}: ` +
            `${tier.name} picture (${tier.reason}; scene scale ${tier.renderScale}, shadow map ` +
            `${tier.shadowMap}, sea grid ${tier.seaCells}), ${drawn.drawCalls} draw calls, ` +
            `${drawn.triangles} + ${drawn.shadowTriangles} shadow triangles: median ` +
            `${quantile(ms, 0.5).toFixed(2)} ms, p95 ${quantile(ms, 0.95).toFixed(2)} ms ` +
            `over ${ms.length} frames (${(ms.length / seconds).toFixed(0)} frames/s shown); ` +
            `of which drawing calls ${median('drawMs')} ms, waiting for the picture ` +
            `${median('waitMs')} ms` +
            (query === '?bench' && scale === 1 ? ' (goal median <= 16.7 ms)' : ''));
        await context.close();
    }
} finally {
    await browser.close();
    server.close();
}

// End to end in a phone-sized headless Chromium: the page loads, a tap picks
// a character, a drag on the joystick walks it, and after a reload the choice
// and the spot are still there (the save lives in IndexedDB).
//
//   node tests/web/e2e.mjs [build-web]     exit 0 passed, 1 failed, 3 no chromium
import {existsSync} from 'node:fs';
import {dirname, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {findChromium, launch, phonePage, waitFor} from './browser.mjs';
import {serve} from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(process.argv[2] || resolve(here, '../../build-web'));
if (!existsSync(resolve(root, 'index.wasm'))) {
    console.error(`e2e: ${root} has no index.wasm; build it first (./web.sh --build-only)`);
    process.exit(1);
}
const executable = findChromium();
if (!executable) {
    console.log('e2e: skipped, no chromium on PATH');
    process.exit(3);
}

const results = [];
async function check(name, body) {
    const start = Date.now();
    try {
        await body();
        results.push(true);
        console.log(`ok   ${name} (${Date.now() - start} ms)`);
    } catch (e) {
        results.push(false);
        console.log(`FAIL ${name}: ${e.message}`);
    }
}
function distance(a, b) { return Math.hypot(a[0] - b[0], a[2] - b[2]); }

const server = await serve(root);
const browser = await launch(executable);
const {context, page} = await phonePage(browser);
const problems = [];
page.on('pageerror', (e) => problems.push(String(e)));
page.on('console', (m) => {
    if (m.type() === 'error') problems.push(m.text());
});

const inChoice = (s) => s.inGame && s.choosing && s.characterButtons.some((b) => b);
let walkedTo = null;
let chosenIndex = -1;
try {
    // The browser's vibration call, recorded.
    await page.addInitScript(() => {
        window.vibrations = [];
        navigator.vibrate = (ms) => window.vibrations.push(ms) > 0;
    });
    await page.goto(server.url, {timeout: 90000});

    await check('the page loads and shows the character choice', async () => {
        const state = await waitFor(page, 'the character choice', inChoice, 45000);
        const notice = await page.locator('#fatal').isVisible();
        if (notice)
            throw new Error('the page shows: ' + (await page.locator('#fatal').textContent()));
        // Software WebGL here: the lite picture, one canvas pixel per CSS pixel.
        const {tier, size} = state;
        if (tier.name !== 'lite' || !/software/.test(tier.reason))
            throw new Error(`the ${tier.name} picture (${tier.reason}) on "${tier.renderer}"`);
        if (size[0] !== 390) throw new Error(`a ${size[0]} pixel wide canvas`);
    });

    await check('a tap on a character picks it and buzzes', async () => {
        const state = await waitFor(page, 'the character choice', inChoice);
        chosenIndex = state.characterButtons.length - 1;
        while (chosenIndex > 0 && !state.characterButtons[chosenIndex]) --chosenIndex;
        const box = await page.locator('#canvas').boundingBox();
        const [x, y] = state.characterButtons[chosenIndex];
        await page.touchscreen.tap(box.x + x, box.y + y);
        await waitFor(
            page, 'the choice to be taken', (s) => s.characterChosen && !s.choosing, 10000);
        const after = await page.evaluate(() => window.thumbtown.state());
        if (after.characterIndex !== chosenIndex)
            throw new Error(`picked character ${after.characterIndex}, tapped ${chosenIndex}`);
        if (!(await page.evaluate(() => window.vibrations.length)))
            throw new Error('the tap did not vibrate');
    });

    await check('dragging the joystick walks the character', async () => {
        const cdp = await context.newCDPSession(page);
        const box = await page.locator('#canvas').boundingBox();
        const touch = (type, points) =>
            cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
        const at = (x, y, id = 0) => ({x: box.x + x, y: box.y + y, id});
        // The guide comes out first and walks the character along; then the game
        // waits for a touch to hand the joystick back, as a player sees it.
        await waitFor(
            page, 'the game to wait for a touch after the guide',
            (s) => s.touchDue && !s.guideLeads, 60000);
        await page.touchscreen.tap(box.x + 195, box.y + 700);
        await waitFor(
            page, 'the joystick to be handed back', (s) => !s.touchDue && !s.guideLeads, 10000);
        const before = (await page.evaluate(() => window.thumbtown.state())).player;
        await touch('touchStart', [at(195, 650)]);
        for (let i = 1; i <= 10; ++i) {
            await touch('touchMove', [at(195 + 4 * i, 650 - 8 * i)]);
            await page.waitForTimeout(30);
        }
        // A second finger lands and moves meanwhile: the first keeps steering.
        await touch('touchStart', [at(235, 570), at(60, 200, 1)]);
        await touch('touchMove', [at(235, 570), at(90, 260, 1)]);
        // Held until the character has gone a few steps, however slow the frames come.
        try {
            await waitFor(page, 'the walk', (s) => distance(s.player, before) > 2, 20000);
        } finally {
            await touch('touchEnd', [at(235, 570)]);
            await touch('touchEnd', []);
        }
        walkedTo = (await page.evaluate(() => window.thumbtown.state())).player;
    });

    await check('after a reload the choice and the spot are remembered', async () => {
        if (!walkedTo) throw new Error('no walk to remember');
        // Where the character came to rest, saved and handed to IndexedDB.
        await page.waitForTimeout(500);
        const rest = (await waitFor(
                          page, 'the spot to be saved',
                          (s) => distance(s.player, s.savedPlayer) < 0.01, 10000))
                         .player;
        await page.waitForFunction(
            () => window.thumbtown.savesPending() === 0, null, {timeout: 10000});
        await page.reload();
        const state = await waitFor(
            page, 'the game after the reload',
            (s) => s.inGame && s.frame > 10 && distance(s.player, rest) < 0.5, 45000);
        if (!state.characterChosen || state.choosing)
            throw new Error('the character choice is shown again');
        if (state.characterIndex !== chosenIndex)
            throw new Error(
                `character ${state.characterIndex} after the reload, ${chosenIndex} before`);
        if (state.store !== 'browser' || !state.saved)
            throw new Error(`the save is ${state.store}, written: ${state.saved}`);
    });

    await check('the page logged no errors', async () => {
        if (problems.length) throw new Error(problems.slice(0, 5).join(' | '));
    });

    await check('on a desktop browser a click picks and the keys walk', async () => {
        const context = await browser.newContext({viewport: {width: 1024, height: 700}});
        context.setDefaultNavigationTimeout(90000);
        try {
            const desk = await context.newPage();
            await desk.goto(server.url);
            const state = await waitFor(desk, 'the character choice', inChoice, 45000);
            const [x, y] = state.characterButtons.find((b) => b);
            await desk.mouse.click(x, y);
            await waitFor(
                desk, 'the game to wait for a touch after the guide',
                (s) => s.touchDue && !s.guideLeads, 60000);
            await desk.mouse.click(512, 600);
            const before = (await waitFor(
                                desk, 'the joystick to be handed back',
                                (s) => !s.touchDue && !s.guideLeads, 10000))
                               .player;
            await desk.keyboard.down('KeyW');
            try {
                await waitFor(desk, 'the walk', (s) => distance(s.player, before) > 2, 20000);
            } finally {
                await desk.keyboard.up('KeyW');
            }
        } finally {
            await context.close();
        }
    });

    await check(
        'a browser that refuses storage gets the reason told and the game goes on', async () => {
            const other = await phonePage(browser);
            try {
                await other.page.addInitScript(() => {
                    Object.defineProperty(window, 'indexedDB', {
                        value:
                            {open() { throw new DOMException('storage is off', 'SecurityError'); }},
                    });
                });
                await other.page.goto(server.url);
                const state = await waitFor(other.page, 'the character choice', inChoice, 45000);
                if (state.saved) throw new Error('the store claims its writes are saved');
                // The game's banner for unsaved play shows this reason.
                if (!/refused its storage/.test(state.notSaving))
                    throw new Error(`the reason given is "${state.notSaving}"`);
            } finally {
                await other.context.close();
            }
        });

    await check(
        'a damaged saved value is told and left out, and a full storage is told', async () => {
            const other = await phonePage(browser);
            try {
                await other.page.goto(server.url);
                await waitFor(other.page, 'the game', (s) => s.inGame, 45000);
                // A value of a shape the game never writes, as another program might leave it.
                await other.page.evaluate(
                    () => new Promise((resolve, reject) => {
                        const open = indexedDB.open('thumbtown', 1);
                        open.onsuccess = () => {
                            const tx = open.result.transaction('save', 'readwrite');
                            tx.objectStore('save').put({kind: 0, value: 'lots'}, 'moneyCount');
                            tx.oncomplete = () => {
                                open.result.close();
                                resolve();
                            };
                            tx.onabort = () => reject(tx.error);
                        };
                        open.onerror = () => reject(open.error);
                    }));
                await other.page.reload();
                const state = await waitFor(other.page, 'the character choice', inChoice, 45000);
                const text = await other.page.locator('#notice').textContent();
                if (!/left out/.test(text))
                    throw new Error(`no notice of the damaged value ("${text}")`);
                if (!state.saved) throw new Error('a damaged value stopped the saving');
                // The storage fills up: the next save fails and the game says why.
                await other.page.evaluate(() => {
                    IDBObjectStore.prototype.put = () => {
                        throw new DOMException('full', 'QuotaExceededError');
                    };
                });
                const [x, y] = state.characterButtons.find((b) => b);
                await other.page.touchscreen.tap(x, y);
                const after =
                    await waitFor(other.page, 'the failed save to be told', (s) => !s.saved, 10000);
                if (!/storage is full/.test(after.notSaving))
                    throw new Error(`the reason given is "${after.notSaving}"`);
                if (!after.characterChosen) throw new Error('the game did not go on');
            } finally {
                await other.context.close();
            }
        });

    await check('without WebGL 2 the page explains and downloads nothing', async () => {
        const other = await phonePage(browser);
        try {
            const fetched = [];
            other.page.on('request', (r) => fetched.push(r.url()));
            await other.page.addInitScript(() => {
                const real = HTMLCanvasElement.prototype.getContext;
                HTMLCanvasElement.prototype.getContext = function(
                    kind,
                    ...rest) { return kind === 'webgl2' ? null : real.call(this, kind, ...rest); };
            });
            await other.page.goto(server.url);
            await other.page.waitForTimeout(500);
            const text = await other.page.locator('#fatal').textContent();
            if (!(await other.page.locator('#fatal').isVisible()) || !/WebGL 2/.test(text))
                throw new Error(`no message on screen (fatal: "${text}")`);
            if (fetched.some((u) => /index\.(js|wasm|data)$/.test(u)))
                throw new Error('the game was downloaded');
        } finally {
            await other.context.close();
        }
    });
} catch (e) {
    // Outside any one check (the first load, say): still a plain failure.
    results.push(false);
    console.log(`FAIL the test run stopped: ${e.message}`);
} finally {
    await browser.close();
    server.close();
}
const passed = results.filter((r) => r).length;
console.log(`e2e: ${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length ? 0 : 1);

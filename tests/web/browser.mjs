// Debian's Chromium through playwright-core (never a browser of its own):
// the chromium on PATH, or the one $CHROMIUM names.
import {execFileSync} from 'node:child_process';
import {chromium} from 'playwright-core';

export function findChromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const name of ['chromium', 'chromium-browser']) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
        } catch {
        }
    }
    return '';
}

export async function launch(executablePath) {
    return chromium.launch({
        executablePath,
        headless: true,
        args: [
            // WebGL 2 in software: there is no GPU here.
            '--enable-unsafe-swiftshader',
            '--use-angle=swiftshader',
            // The machine's network is closed: no background connections.
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            // Frames as fast as they come, not held back for an unseen window.
            '--disable-renderer-backgrounding',
            '--disable-background-timer-throttling',
        ],
    });
}

// A phone: 390x844 CSS pixels in portrait, touch, twice the pixels per CSS pixel.
export async function phonePage(browser, scale = 2) {
    const context = await browser.newContext({
        viewport: {width: 390, height: 844},
        deviceScaleFactor: scale,
        isMobile: true,
        hasTouch: true,
    });
    // A busy two-core machine loads the page slowly.
    context.setDefaultNavigationTimeout(90000);
    return {context, page: await context.newPage()};
}

export async function waitFor(page, what, test, timeoutMs = 30000) {
    const start = Date.now();
    for (;;) {
        const state = await page.evaluate(
            () => (window.thumbtown && window.thumbtown.ready()) ? window.thumbtown.state() : null);
        if (state && test(state)) return state;
        if (Date.now() - start > timeoutMs)
            throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(state)}`);
        await page.waitForTimeout(100);
    }
}

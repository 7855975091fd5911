// The page's side of the game, linked as a --pre-js: stops before the
// download when there is no WebGL 2, drives the loading bar, unlocks sound on
// the first touch, and offers a small hook that tests read the game through.
if (!Module.ttHasWebGL2) throw new Error('Thumbtown needs WebGL 2');

Module.setStatus = (text) => {
    // Emscripten reports the data download as "Downloading data... (done/total)".
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m)
        Module.ttProgress(Number(m[1]), Number(m[2]), 'Loading…');
    else if (text)
        Module.ttProgress(0, 0, text.replace(/\.\.\./g, '…'));
};
Module.monitorRunDependencies = (left) => {
    if (left === 0) Module.ttProgress(1, 1, 'Starting…');
};
Module.print = (text) => console.log(text);
Module.printErr = (text) => console.warn(text);
Module.onAbort = (what) => Module.ttFatal('Thumbtown stopped: ' + what);

Module.ttFirstFrame = () => {
    window.thumbtownFirstFrameMs = performance.now();
    Module.ttLoaded();
};

// Web Audio starts suspended; a touch that ends, a click or a key may start it.
(function() {
function resume() {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (const id in AL.contexts) {
        const c = AL.contexts[id];
        if (c && c.audioCtx && c.audioCtx.state === 'suspended') c.audioCtx.resume();
    }
}
for (const event of ['touchend', 'pointerup', 'click', 'keydown'])
    document.addEventListener(event, resume, {capture: true, passive: true});
})();

// For tests and the benchmark: window.thumbtown.state() is what the game
// shows, as one object (see tt_web_state in web_main.cpp).
window.thumbtown = {
    state: () => JSON.parse(Module.ccall('tt_web_state', 'string', [], [])),
    // "running", "suspended" (waiting for a touch) or "none" (no sound device).
    audio: () => {
        if (typeof AL === 'undefined' || !AL.contexts) return 'none';
        for (const id in AL.contexts)
            if (AL.contexts[id] && AL.contexts[id].audioCtx) return AL.contexts[id].audioCtx.state;
        return 'none';
    },
    savesPending: () => Module.ttSave.pending + Module.ttSave.queue.length,
    ready: () =>
        typeof Module._tt_web_state === 'function' && window.thumbtownFirstFrameMs !== undefined,
};

// The page's side of the web player: it starts the player with the show's
// files, draws the pictures the player hands over on the canvas, queues the
// viewer's keys and mouse for the player's waits, wakes a sleeping wait,
// plays the show's samples through WebAudio, and shows the end card.
// Location hash flags: "pixels" shows the picture at its own 792 x 440
// pixels; "test" keeps every audio sample for window.textshowPage.
(function () {
  "use strict";

  var flags = location.hash.replace(/^#/, "").split(",");
  var testing = flags.indexOf("test") >= 0;
  var pixels = flags.indexOf("pixels") >= 0;

  var show = JSON.parse(document.getElementById("textshow-show").textContent);
  var stage = document.getElementById("stage");
  var canvas = document.getElementById("screen");
  var context = canvas.getContext("2d", { alpha: false });
  var card = document.getElementById("card");
  var cardTitle = document.getElementById("card-title");
  var cardMessage = document.getElementById("card-message");
  var again = document.getElementById("again");
  var fullButton = document.getElementById("fullscreen");

  // The kinds of event the player takes (web.cpp names the same numbers),
  // and the option bits of a run (web_player.cpp).
  var KEY = 1, MOVE = 2, PRESS = 3, CLOSE = 5;
  var SHIFT = 1, CTRL = 2, ALT = 4;
  var RATE = 48000;
  var MAX_QUEUED = 256;

  var state = {
    running: false,        // a run of the show is going on
    ended: false,          // the last run ended; the end card shows
    status: -1,            // its exit status
    message: "",
    runs: 0,
    frames: 0,             // pictures drawn
    drawMs: 0,             // time spent putting them on the canvas
    firstFrameMs: -1,      // performance.now() when the first one was drawn
    waitingForViewer: false,
    viewerWaits: 0,        // waits for the viewer begun
    viewerWaitTimes: [],   // with "test": performance.now() when each began
    viewerWakeTimes: [],   // with "test": when input ended each
    firstPresentTimes: [], // with "test": when the show presented its first picture after each
    sleeping: false,
    wakes: 0,              // times a wait was woken
    cells: null,           // the shown frame's cells (character | attribute << 8)
    frame: null,           // its cursor, border and mouse pointer
    samples: 0,            // samples the player handed over
    audioState: "none",
    audioSuspends: 0,      // times the page suspended its silent audio
    blocksScheduled: 0,    // blocks of samples given to the audio context
  };

  var queue = [];
  var awaitingPresent = false;  // with "test": no picture presented since input ended a wait for the viewer
  var pendingWake = null;
  var timer = 0;
  var recorded = [];

  // --- Layout ---------------------------------------------------------

  // The picture at 4:3 in the largest rectangle that fits (its pixels are
  // 20:27, as on a VGA monitor), or at its own pixels with "pixels".
  function layout() {
    if (pixels) {
      stage.classList.add("pixels");
      canvas.style.width = canvas.width + "px";
      canvas.style.height = canvas.height + "px";
      return;
    }
    var w = stage.clientWidth, h = stage.clientHeight;
    if (w * 3 <= h * 4) h = Math.round(w * 3 / 4); else w = Math.round(h * 4 / 3);
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
  }
  window.addEventListener("resize", layout);
  layout();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen();
  }
  fullButton.addEventListener("click", function () { toggleFullscreen(); canvas.focus(); });

  // --- Waking the player ----------------------------------------------

  // A timer's wake-up reaches the player through a message: the browser
  // holds a timer set from a timer's callback (as each wait's is, when the
  // waits follow each other) to at least 4 ms once such timers nest, and a
  // message's task starts that count afresh. Timers count whole
  // milliseconds, so a wait's is rounded up and never wakes it early.
  var sleepNumber = 0;
  var channel = new MessageChannel();
  channel.port1.onmessage = function (e) { if (e.data === sleepNumber) wake(); };

  function wake() {
    if (!pendingWake) return;
    var resume = pendingWake;
    pendingWake = null;
    clearTimeout(timer);
    state.sleeping = false;
    state.waitingForViewer = false;
    state.wakes++;
    resume();
  }

  function push(event) {
    if (!state.running) return;
    if (testing && pendingWake && state.waitingForViewer) {
      state.viewerWakeTimes.push(performance.now());
      awaitingPresent = true;
    }
    var last = queue[queue.length - 1];
    if (event.kind === MOVE && last && last.kind === MOVE) queue[queue.length - 1] = event;
    else if (queue.length < MAX_QUEUED) queue.push(event);
    wake();
  }

  // --- Audio ----------------------------------------------------------

  var audio = null;          // the AudioContext, once the viewer let it start
  var audioBase = 0;         // context time of the run's machine time 0
  var audioNext = 0;         // where the next block goes to stay gapless
  var runSamples = 0;        // samples of this run so far
  var runOriginMs = 0;       // performance.now() at the run's start
  var LATENCY = 0.06;        // seconds after their machine time that samples sound

  // The context is suspended once nothing has been heard for IDLE_MS (a
  // running context keeps the browser's audio thread rendering silence; the
  // pause keeps the rests between notes from restarting the device), and
  // resumed by the first block that sounds; blocks that come while it
  // resumes wait for it.
  var IDLE_MS = 1000;
  var idleTimer = 0;
  var audioIdle = false;     // suspended by the page, not by the browser
  var resuming = false;
  var resumeQueue = [];
  var lastSource = null;     // the block scheduled last

  function startAudio() {
    if (audio) {
      if (audio.state === "suspended" && !audioIdle && !resuming) audio.resume();
      return;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try { audio = new Context({ sampleRate: RATE, latencyHint: "interactive" }); } catch (e) { return; }
    audio.resume();
    syncAudio();
  }

  // Maps machine time 0 of the run onto the audio context's clock.
  function syncAudio() {
    if (!audio) return;
    audioBase = audio.currentTime + (runOriginMs - performance.now()) / 1000 + LATENCY;
    audioNext = 0;
  }

  function silent(samples) {
    for (var i = 0; i < samples.length; i++) if (samples[i] !== 0) return false;
    return true;
  }

  function idleAudio() {
    if (!audio || audio.state !== "running" || resuming || audioNext > audio.currentTime) return;
    audioIdle = true;
    state.audioSuspends++;
    audio.suspend();
  }

  // One timer for a stretch of silence, however many silent blocks come.
  function idleSoon() {
    if (idleTimer) return;
    idleTimer = setTimeout(function () { idleTimer = 0; idleAudio(); }, IDLE_MS);
  }

  function wakeAudio() {
    audioIdle = false;
    resuming = true;
    audio.resume().then(function () {
      resuming = false;
      syncAudio();
      var blocks = resumeQueue;
      resumeQueue = [];
      blocks.forEach(function (b) { schedule(b.samples, b.first); });
    });
  }

  function playBlock(samples, firstSample) {
    state.audioState = audio ? audio.state : "none";
    if (!audio) return;
    var quiet = silent(samples);
    if (audioIdle || resuming) {
      if (quiet && !resuming) return;
      if (!resuming) wakeAudio();
      resumeQueue.push({ samples: samples, first: firstSample });
      return;
    }
    if (audio.state !== "running") return;
    // Silence need not be scheduled: the context plays it between blocks.
    if (quiet) {
      if (!lastSource) idleSoon();
      return;
    }
    schedule(samples, firstSample);
  }

  function schedule(samples, firstSample) {
    clearTimeout(idleTimer);
    idleTimer = 0;
    var at = audioBase + firstSample / RATE;
    var now = audio.currentTime;
    var length = samples.length / RATE;
    // Gapless behind the block before unless the clocks drifted apart.
    if (Math.abs(at - audioNext) < 0.02) at = audioNext;
    if (at + length <= now) return;  // too late to be heard
    var buffer = audio.createBuffer(1, samples.length, RATE);
    var data = buffer.getChannelData(0);
    for (var i = 0; i < samples.length; i++) data[i] = samples[i] / 32768;
    var source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.onended = function () {
      if (source !== lastSource) return;
      lastSource = null;
      idleSoon();
    };
    lastSource = source;
    state.blocksScheduled++;
    if (at < now) source.start(now, now - at); else source.start(at);
    audioNext = at + length;
  }

  // --- What the player calls ------------------------------------------

  var player = {
    // The picture's RGBA pixels (the player's memory, read at once), of
    // which the rectangle changed has to reach the canvas, and the moment
    // the show presented it.
    draw: function (rgba, width, height, changed, cells, frame, presentedMs) {
      var began = performance.now();
      if (awaitingPresent) {
        state.firstPresentTimes.push(presentedMs);
        awaitingPresent = false;
      }
      if (changed.width > 0 && changed.height > 0)
        context.putImageData(new ImageData(rgba, width, height), 0, 0, changed.x, changed.y, changed.width,
                             changed.height);
      state.drawMs += performance.now() - began;
      state.frames++;
      if (state.firstFrameMs < 0) state.firstFrameMs = performance.now();
      state.cells = cells;
      state.frame = frame;
    },
    sleep: function (ms, forViewer, resume) {
      pendingWake = resume;
      state.sleeping = true;
      state.waitingForViewer = forViewer;
      var number = ++sleepNumber;
      if (queue.length) { Promise.resolve().then(wake); return; }
      if (ms === Infinity) return;
      if (ms < 0.1) channel.port2.postMessage(number);
      else timer = setTimeout(function () { channel.port2.postMessage(number); }, Math.ceil(ms));
    },
    viewerWait: function () {
      state.viewerWaits++;
      if (testing) state.viewerWaitTimes.push(performance.now());
    },
    nextEvent: function () {
      return queue.shift() || null;
    },
    audio: function (samples) {
      if (testing) recorded.push(samples);
      var first = runSamples;
      runSamples += samples.length;
      state.samples += samples.length;
      playBlock(samples, first);
    },
  };

  // --- The viewer's input ---------------------------------------------

  function modifiers(e) {
    return (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? CTRL : 0) | (e.altKey ? ALT : 0);
  }

  window.addEventListener("keydown", function (e) {
    if (e.metaKey || e.key === "F11" || e.key === "F12") return;  // the browser's
    startAudio();
    if (state.ended) {
      if (e.key === "Enter" || e.key === " ") { e.preventDefault(); play(); }
      return;
    }
    if (e.key === "Enter" && e.altKey) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.target === fullButton && (e.key === "Enter" || e.key === " ")) return;
    e.preventDefault();
    push({ kind: KEY, a: modifiers(e), code: e.code, key: e.key });
  });

  // A point of the canvas in the picture's pixels (792 x 440).
  function picturePoint(e) {
    var r = canvas.getBoundingClientRect();
    return {
      x: Math.floor((e.clientX - r.left) * canvas.width / Math.max(r.width, 1)),
      y: Math.floor((e.clientY - r.top) * canvas.height / Math.max(r.height, 1)),
    };
  }

  canvas.addEventListener("mousemove", function (e) {
    var p = picturePoint(e);
    push({ kind: MOVE, a: p.x, b: p.y });
  });
  canvas.addEventListener("mousedown", function (e) {
    startAudio();
    canvas.focus();
    e.preventDefault();
    var bit = e.button === 0 ? 1 : e.button === 2 ? 2 : e.button === 1 ? 4 : 0;
    if (!bit) return;
    var p = picturePoint(e);
    push({ kind: PRESS, a: p.x, b: p.y, c: bit });
  });
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });

  // --- Runs and the end card ------------------------------------------

  var module = null;

  function showCard() {
    var ok = state.status === 0;
    cardTitle.textContent = ok ? "The show has ended." : "The show stopped.";
    cardMessage.hidden = !state.message;
    cardMessage.textContent = state.message;
    card.classList.add("shown");
    again.focus();
  }

  function play() {
    if (state.running || !module) return;
    card.classList.remove("shown");
    state.ended = false;
    state.running = true;
    state.runs++;
    queue = [];
    runSamples = 0;
    recorded = [];
    runOriginMs = performance.now();
    syncAudio();
    canvas.focus();
    module.ccall("textshow_web_play", "number", ["string", "number", "number"],
                 ["/show/" + show.carrier, show.options, show.seed], { async: true }).then(function (status) {
      state.running = false;
      state.ended = true;
      state.status = status;
      state.message = module.UTF8ToString(module._textshow_web_end_message());
      showCard();
    });
  }

  again.addEventListener("click", function () { startAudio(); play(); });

  // The test hook: what the page shows and did, read by the browser tests
  // and the benchmark.
  window.textshowPage = {
    state: function () { return state; },
    audioState: function () { return audio ? audio.state : "none"; },
    cellsHex: function () {
      if (!state.cells) return "";
      var s = "";
      for (var i = 0; i < state.cells.length; i++) {
        var c = state.cells[i];
        s += ((c & 0xff) | 0x100).toString(16).slice(1) + ((c >> 8) | 0x100).toString(16).slice(1);
      }
      return s;
    },
    // The samples kept with the "test" flag, as base64 of 16-bit little-endian.
    samplesBase64: function () {
      var total = 0;
      recorded.forEach(function (b) { total += b.length; });
      var bytes = new Uint8Array(total * 2);
      var at = 0;
      recorded.forEach(function (b) {
        for (var i = 0; i < b.length; i++) { bytes[at++] = b[i] & 0xff; bytes[at++] = (b[i] >> 8) & 0xff; }
      });
      var s = "";
      for (var k = 0; k < bytes.length; k += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(k, k + 0x8000));
      return btoa(s);
    },
  };

  function fromBase64(text) {
    var raw = atob(text.replace(/\s+/g, ""));
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  TextshowPlayer({
    wasmBinary: fromBase64(document.getElementById("textshow-wasm").textContent),
    textshow: player,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  }).then(function (m) {
    module = m;
    // The carrier's folder is /show; a --drive folder outside it is
    // /drives/X, with the files named through that drive.
    function makeFolders(path) {
      var parts = path.split("/"), dir = "";
      for (var i = 1; i < parts.length; i++) {
        dir += "/" + parts[i];
        try { m.FS.mkdir(dir); } catch (e) { /* made for an earlier file */ }
      }
    }
    makeFolders("/show");
    show.drives.forEach(function (d) {
      makeFolders(d.folder);
      m.ccall("textshow_web_map_drive", null, ["number", "string"], [d.letter.charCodeAt(0), d.folder]);
    });
    show.files.forEach(function (f) {
      var path = (f.drive ? "/drives/" + f.drive : "/show") + "/" + f.path;
      makeFolders(path.slice(0, path.lastIndexOf("/")));
      m.FS.writeFile(path, fromBase64(f.data));
    });
    play();
  });
})();

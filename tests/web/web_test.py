#!/usr/bin/env python3
"""The web build played in headless Chromium, driven through its DevTools protocol.

web_test.py SITE ASSETS [SHOTS]: serves SITE (build-web/site) on 127.0.0.1, opens it in a
headless Chromium and checks, in order: the title menu drawn as the desktop game draws it (the
title and the unlit entries pixel for pixel as the menu sheet has them, doubled), no frame gap
counted from there on, Enter starting play, the arrows moving the ship, Z firing, the audio
context running and not silent, and no error in the console. It prints the sizes of what the
page loads, the time from loading to the menu and the frame rate; with SHOTS, the pictures of
the menu and of play are saved there.
"""
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

PATIENCE = float(os.environ.get("E2E_PATIENCE", "60"))
WIDTH, HEIGHT = 352, 480  # the canvas at twice the playfield, as the desktop window
MAGENTA = (255, 0, 255)

# Counts the frames the page shows (SDL puts each frame into the 2D canvas once) and taps the
# sound the page sends to its speakers, before the page's own scripts run.
INSTRUMENT = r"""
(() => {
  window.__frames = [];
  window.__refreshes = [];
  const tick = (now) => { window.__refreshes.push(now); requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function() {
    window.__frames.push(performance.now());
    return put.apply(this, arguments);
  };
  window.__contexts = [];
  window.__peak = 0;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function(target) {
    const result = connect.apply(this, arguments);
    if (target instanceof AudioDestinationNode) {
      const context = this.context;
      if (!context.__tap) {
        window.__contexts.push(context);
        context.__tap = context.createAnalyser();
        context.__tap.fftSize = 2048;
        const samples = new Float32Array(2048);
        setInterval(() => {
          context.__tap.getFloatTimeDomainData(samples);
          for (const s of samples) window.__peak = Math.max(window.__peak, Math.abs(s));
        }, 20);
      }
      connect.call(this, context.__tap);
    }
    return result;
  };
})();
"""


def read_bmp(path):
    """An uncompressed 24- or 32-bit BMP as rows of (r, g, b), top row first."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    if bits not in (24, 32) or struct.unpack_from("<I", data, 30)[0] not in (0, 3):
        raise SystemExit(f"web test: {path}: not a plain 24- or 32-bit BMP")
    step = bits // 8
    pitch = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        at = offset + (abs(height) - 1 - y if height > 0 else y) * pitch
        rows.append([tuple(data[at + x * step + 2 - c] for c in range(3)) for x in range(width)])
    return rows


def cell(sheet, width, height, column, row, scale=2):
    """One frame of a sheet, enlarged as the window shows it (doubled, unless told)."""
    out = []
    for y in range(height * scale):
        source = sheet[row * height + y // scale]
        out.append([source[column * width + x // scale] for x in range(width * scale)])
    return out


class Picture:
    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba

    def at(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.rgba[i:i + 3])

    def differing(self, sprite, left, top):
        """The sprite's pixels (magenta: not part of it) that differ from the picture there."""
        count = 0
        for y, row in enumerate(sprite):
            for x, colour in enumerate(row):
                if colour == MAGENTA:
                    continue
                if self.at(left + x, top + y) != colour:
                    count += 1
        return count

    def find(self, sprites, top=0, bottom=None):
        """Where one of the sprites shows whole (its opaque pixels), as (x, y), or None."""
        bottom = self.height if bottom is None else bottom
        for sprite in sprites:
            opaque = [(x, y, c) for y, row in enumerate(sprite) for x, c in enumerate(row)
                      if c != MAGENTA]
            if not opaque:
                continue
            ax, ay, first = opaque[0]
            h, w = len(sprite), len(sprite[0])
            for y in range(max(top, 0), min(bottom, self.height) - h + 1):
                for x in range(0, self.width - w + 1):
                    if self.at(x + ax, y + ay) != first:
                        continue
                    if all(self.at(x + px, y + py) == c for px, py, c in opaque):
                        return (x, y)
        return None

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height))
            f.write(bytes(b for i in range(0, len(self.rgba), 4) for b in self.rgba[i:i + 3]))


def page_shot(page, path):
    """The page as Chromium shows it."""
    with open(path, "wb") as f:
        f.write(base64.b64decode(page.call("Page.captureScreenshot", format="png")["data"]))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def until(what, check, patience=PATIENCE):
    deadline = time.monotonic() + patience
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise SystemExit(f"web test: FAILED: {what} (waited {patience:.0f} s)")
        time.sleep(0.05)


def until_or_none(check, patience=PATIENCE):
    try:
        return until("", check, patience)
    except SystemExit:
        return None


menu_sheet = None


def main():
    if len(sys.argv) < 3:
        raise SystemExit("usage: web_test.py SITE ASSETS [SHOTS]")
    site, assets = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    for name in ("index.html", "maruk.js", "maruk.wasm", "maruk.data"):
        if not os.path.isfile(os.path.join(site, name)):
            raise SystemExit(f"web test: FAILED: {site} has no {name}; run ./web.sh")
    browser = shutil.which("chromium")
    if not browser:
        raise SystemExit("web test: FAILED: no chromium to play the page in")

    menu = read_bmp(os.path.join(assets, "Graphics", "menu_iter2.bmp"))
    entries = [cell(menu, 128, 32, 0, row) for row in range(5)]
    global menu_sheet
    menu_sheet = menu
    ENTRY_Y = [16, 128, 192, 256, 320]
    ships = [cell(read_bmp(os.path.join(assets, "Graphics", "player_iter0.bmp")), 32, 32, c, 0)
             for c in range(3)]
    bullets = [cell(read_bmp(os.path.join(assets, "Graphics", "bullet_iter0.bmp")), 16, 16, c, 1)
               for c in range(3)]

    sizes = {name: os.path.getsize(os.path.join(site, name))
             for name in ("index.html", "maruk.js", "maruk.wasm", "maruk.data")}
    print("web test: the page loads " + ", ".join(f"{n} {s / 1024:.0f} KiB" for n, s in sizes.items())
          + f" ({sum(sizes.values()) / 1048576:.1f} MiB)")

    scratch = tempfile.mkdtemp(prefix="maruk-web-")
    web_port = free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1",
                               "--directory", site, str(web_port)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    chrome = None
    try:
        until("the page's server answers", lambda: _answers(web_port), 20)
        chrome = subprocess.Popen(
            [browser, "--headless=new", "--disable-gpu", "--no-first-run", "--no-sandbox",
             "--no-default-browser-check", "--mute-audio=false", "--remote-debugging-port=0",
             f"--user-data-dir={scratch}", "--window-size=800,640", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        devtools_port = None
        deadline = time.monotonic() + PATIENCE
        while devtools_port is None:
            line = chrome.stderr.readline()
            if not line and chrome.poll() is not None:
                raise SystemExit("web test: FAILED: chromium ended at start")
            if "DevTools listening on ws://" in line:
                devtools_port = int(line.split("ws://", 1)[1].split("/", 1)[0].rsplit(":", 1)[1])
            if time.monotonic() > deadline:
                raise SystemExit("web test: FAILED: chromium opened no DevTools port")
        page = cdp.Connection(cdp.page_target(devtools_port))
        run(page, web_port, entries, ENTRY_Y, ships, bullets, shots)
        page.close()
    finally:
        if chrome:
            chrome.terminate()
            try:
                chrome.wait(10)
            except subprocess.TimeoutExpired:
                chrome.kill()
        server.terminate()
        server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


def _answers(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def key(page, name, code, vk, down):
    page.call("Input.dispatchKeyEvent", type="keyDown" if down else "keyUp", key=name, code=code,
              windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)


KEYS = {"Enter": ("Enter", 13), "Escape": ("Escape", 27), "F11": ("F11", 122), "ArrowLeft": ("ArrowLeft", 37), "ArrowRight": ("ArrowRight", 39),
        "ArrowUp": ("ArrowUp", 38), "z": ("KeyZ", 90)}


def hold(page, name, seconds):
    code, vk = KEYS[name]
    key(page, name, code, vk, True)
    time.sleep(seconds)
    key(page, name, code, vk, False)


def canvas(page):
    answer = page.evaluate("""(() => {
      const c = document.getElementById('canvas');
      if (!c || c.width === 0) return null;
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
      let s = '';
      const bytes = d.data;
      for (let i = 0; i < bytes.length; i += 32768)
        s += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
      return [c.width, c.height, btoa(s)];
    })()""")
    if not answer:
        return None
    return Picture(answer[0], answer[1], base64.b64decode(answer[2]))


def quiet_rate(page, where, seconds=3.0):
    """Frames per second over a few seconds in which nothing but the page runs, beside the
    display's refreshes, with the longest gap between two frames."""
    begin = page.evaluate("performance.now()")
    time.sleep(seconds)
    frames, refreshes = page.evaluate(
        f"[window.__frames.filter(t => t >= {begin}), window.__refreshes.filter(t => t >= {begin})]")
    rate = lambda times: (len(times) - 1) / ((times[-1] - times[0]) / 1000) if len(times) > 1 else 0
    gaps = [b - a for a, b in zip(frames, frames[1:])]
    print(f"web test: {where}: {rate(frames):.1f} frames per second at {rate(refreshes):.1f} display "
          f"refreshes per second; the longest gap {max(gaps) if gaps else 0:.1f} ms, "
          f"{sum(g > 50 for g in gaps)} over 50 ms")
    return rate(frames)


def run(page, port, entries, entry_y, ships, bullets, shots):
    failures = []

    def check(what, ok, detail=""):
        print(f"web test: {'ok' if ok else 'FAILED'}: {what}{' (' + str(detail) + ')' if detail else ''}")
        if not ok:
            failures.append(what)

    for domain in ("Runtime", "Log", "Page"):
        page.call(f"{domain}.enable")
    page.call("Page.addScriptToEvaluateOnNewDocument", source=INSTRUMENT)
    page.call("Page.navigate", url=f"http://127.0.0.1:{port}/index.html")
    loaded = time.monotonic()

    def menu_shown():
        p = canvas(page)
        if not p or (p.width, p.height) != (WIDTH, HEIGHT):
            return None
        if p.differing(entries[0], 48, entry_y[0]) != 0:
            return None
        return p

    menu = until("the title menu drawn", menu_shown)
    to_menu = time.monotonic() - loaded
    shown_at = page.evaluate("performance.now()")
    lit = [i for i in range(1, 5) if menu.differing(entries[i], 48, entry_y[i]) != 0]
    check("the menu: the title and the unlit entries as the desktop game draws them, entry 1 lit",
          lit == [1], f"lit: {lit}")
    if shots:
        menu.save_ppm(os.path.join(shots, "web-menu.ppm"))
        page_shot(page, os.path.join(shots, "web-menu-page.png"))
    check("the canvas kept square and sharp (image-rendering: pixelated)",
          page.evaluate("getComputedStyle(document.getElementById('canvas')).imageRendering")
          == "pixelated")

    menu_rate = quiet_rate(page, "in the menu")

    # A larger view: the picture at the next whole factor, three playfield pixels to one.
    page.call("Emulation.setDeviceMetricsOverride", width=1000, height=900, deviceScaleFactor=1,
              mobile=False)
    title3 = cell(menu_sheet, 128, 32, 0, 0, 3)

    def tripled():
        p = canvas(page)
        return p and (p.width, p.height) == (528, 720) and p.differing(title3, 72, 24) == 0

    check("in a larger view the canvas and the picture at three times the playfield",
          until_or_none(tripled), page.evaluate(
              "(c => [c.width, c.height, c.style.width, c.style.height])"
              "(document.getElementById('canvas'))"))
    page.call("Emulation.clearDeviceMetricsOverride")
    until("the canvas back at twice the playfield", menu_shown)

    context_before = page.evaluate("window.__contexts.map(c => c.state)")
    enter_at = page.evaluate("performance.now()")
    hold(page, "Enter", 0.15)

    def playing():
        p = canvas(page)
        # Neither the menu nor the loading lines over it: play's own picture.
        if p and all(p.differing(entries[i], 48, entry_y[i]) > 1000 for i in range(5)):
            where = p.find(ships, top=HEIGHT // 2)
            if where:
                return (p, where)
        return None

    play, start = until("Enter starts play: the menu gone, the ship shown", playing)
    check("Enter starts play", True, f"ship at {start}")
    if shots:
        play.save_ppm(os.path.join(shots, "web-play-start.ppm"))

    def ship_at():
        p = canvas(page)
        return p.find(ships, top=HEIGHT // 3) if p else None

    # The ship flies in on its own first.
    time.sleep(1.5)
    play_rate = quiet_rate(page, "in play")
    before = until("the ship found", ship_at)
    hold(page, "ArrowLeft", 0.2)
    left = until("the ship found after Left", ship_at)
    hold(page, "ArrowRight", 0.4)
    right = until("the ship found after Right", ship_at)
    check("Left moves the ship left and Right moves it right",
          left[0] < before[0] and right[0] > left[0], f"x {before[0]} -> {left[0]} -> {right[0]}")
    hold(page, "ArrowUp", 0.2)
    up = until("the ship found after Up", ship_at)
    check("Up moves the ship up", up[1] < right[1], f"y {right[1]} -> {up[1]}")

    code, vk = KEYS["z"]
    key(page, "z", code, vk, True)
    shot_seen = None
    deadline = time.monotonic() + PATIENCE
    while shot_seen is None and time.monotonic() < deadline:
        p = canvas(page)
        if p and p.find(bullets, 0, HEIGHT):
            shot_seen = p
    key(page, "z", code, vk, False)
    check("Z fires: a bullet of the ship's weapon on screen", shot_seen is not None)
    if shots and shot_seen:
        shot_seen.save_ppm(os.path.join(shots, "web-play.ppm"))
        page_shot(page, os.path.join(shots, "web-play-page.png"))

    print(f"web test: menu shown {to_menu:.2f} s after the page was asked for; frames per second "
          f"in the menu {menu_rate:.1f}, in play {play_rate:.1f}")
    frames = page.evaluate("window.__frames")
    late = [(round(a - shown_at), round(b - a)) for a, b in zip(frames, frames[1:])
            if a >= shown_at and b - a > 50]
    print(f"web test: gaps over 50 ms after the menu showed (ms after it: length), Enter at "
          f"{enter_at - shown_at:.0f} ms, the test reading the canvas meanwhile: {late or 'none'}")
    states = page.evaluate("window.__contexts.map(c => c.state)")
    peak = page.evaluate("window.__peak")
    print(f"web test: audio context before the first key {context_before}, after {states}; "
          f"peak level {peak:.3f}")
    check("the audio context runs after the first key", states == ["running"], str(states))
    check("the sound is not silent", peak > 0.01, f"peak {peak:.3f}")

    # F11 in the game: the page's view over the whole screen, the picture at a whole factor.
    hold(page, "F11", 0.1)
    full = until_or_none(lambda: page.evaluate(
        "document.fullscreenElement && (c => [c.width, c.height, c.style.width, c.style.height])"
        "(document.getElementById('canvas'))"), 20)
    whole = bool(full) and full[2] == f"{full[0]}px" and full[0] % 176 == 0 and \
        full[0] * 240 == full[1] * 176
    check("F11 makes the view fullscreen, the canvas at a whole factor of the playfield", whole,
          str(full))
    hold(page, "F11", 0.1)
    until("F11 again leaves fullscreen", lambda: page.evaluate("!document.fullscreenElement"), 20)

    # Esc leaves play for the menu, and quits from there: the page then offers a new game.
    hold(page, "Escape", 0.15)
    until("Esc leaves play: the menu back", menu_shown)
    hold(page, "Escape", 0.15)
    ended = until("Esc in the menu ends the game and the page says so", lambda: page.evaluate(
        "getComputedStyle(document.getElementById('ended')).display !== 'none' && "
        "getComputedStyle(document.getElementById('view')).display === 'none'"))
    check("leaving the game shows the page that offers to start again", ended)
    if shots:
        page_shot(page, os.path.join(shots, "web-ended-page.png"))

    errors = []
    for event in page.events:
        method, params = event["method"], event.get("params", {})
        if method == "Runtime.exceptionThrown":
            errors.append(json.dumps(params["exceptionDetails"])[:300])
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            errors.append(" ".join(str(a.get("value", a.get("description", "")))
                                   for a in params.get("args", [])))
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            errors.append(params["entry"].get("text", ""))
    check("no error in the console", not errors, "; ".join(errors)[:600])
    if failures:
        raise SystemExit(f"web test: {len(failures)} check(s) failed")
    print("web test: passed")


if __name__ == "__main__":
    main()

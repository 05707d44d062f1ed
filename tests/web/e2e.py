# The page played end to end in headless Chromium, as a person would: on a
# phone by taps and on a desktop by clicks, then reloaded, reloaded offline,
# and started over a damaged stored game. Checked through what the page
# keeps in IndexedDB (the same 96-byte game file as the desktop's) and
# through its pixels. Takes the user guide's two screenshots of the page.
#
#   e2e.py WEB-BUILD [SCREENSHOT-FOLDER]     (default: the scratch folder)
#
# SPDX-License-Identifier: GPL-3.0-or-later

import os
import re
import shutil
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True
import browser  # noqa: E402
import page  # noqa: E402

# The desktop's words for a damaged saved game.
DAMAGED = "The saved game could not be read."
KEPT = "The damaged file is kept as current.nv.damaged."
GARBAGE = b"this is no saved game"


class Board:
    """Where to touch the board on the page's canvas, in CSS pixels of the
    viewport: the twelve point columns of each row (the bar left out) and
    the dice band between the rows. The board is 26 cells along by 22
    across, centred on the canvas, with a band for the point numbers
    beyond each row."""

    def __init__(self, chromium):
        box = chromium.js("""
            const c = document.querySelector('canvas');
            const r = c.getBoundingClientRect();
            return [r.left, r.top, r.width, r.height, c.width, c.height];""")
        left, top, width, height, device_w, device_h = box
        ratio = device_w / width if width else 1
        self.vertical = height > width
        length, breadth = (device_h, device_w) if self.vertical else (device_w, device_h)
        cell = min((length + 8) // 26, (breadth - 4) // 24)
        if cell < 10:
            cell = min((length + 8) // 26, (breadth - 24) // 22)
        self.cell = cell / ratio
        self.centre = (left + width / 2, top + height / 2)

    def at(self, along, across):
        """The point `along` cells from the centre along the board and
        `across` cells across it."""
        x, y = self.centre
        if self.vertical:
            return x + across * self.cell, y + along * self.cell
        return x + along * self.cell, y + across * self.cell

    def points(self):
        """A spot inside each of the 24 points: the second checker's place."""
        spots = []
        for across in (-8, 8):
            for k in range(1, 7):
                for side in (-1, 1):
                    spots.append(self.at(side * (14 - 2 * k), across))
        return spots

    def dice(self):
        return self.at(6, 0)

    def bar(self):
        """The bar column, level with the player's checkers on the bar."""
        return self.at(0, 4)


class Run:
    def __init__(self, web, shots):
        self.web = web
        self.work = tempfile.mkdtemp(prefix="nuvra-web-e2e-")
        self.shots = shots or self.work
        self.passed = 0
        self.failed = 0
        self.failures = []
        self.server = browser.Server(web).start()
        self.chromium = None

    def say(self, line):
        print(f"web e2e: {line}", flush=True)

    def fail(self, name, error):
        self.failures.append(f"{name}: {error}")
        self.say(f"FAIL: {name}: {error}")

    def ok(self, what):
        self.passed += 1
        self.say(f"ok: {what}")

    def browse(self, width, height, touch, scale=1):
        self.close_browser()
        self.chromium = browser.Browser(width, height, scale=scale, touch=touch)
        self.chromium.watch()
        return self.chromium

    def close_browser(self):
        if self.chromium:
            try:
                self.check_console()
            finally:
                self.chromium.close()
                self.chromium = None

    def check_console(self):
        errors = browser.uncaught_errors(self.chromium.logs())
        if errors:
            raise AssertionError("the page threw: " + " | ".join(errors[:3]))

    def scenario(self, name, steps):
        if not self.server.running:
            self.server = browser.Server(self.web).start()
        try:
            steps()
        except Exception as e:  # one scenario's fault must not hide the others'
            self.failed += 1
            self.fail(name, e)
            if not isinstance(e, AssertionError):
                traceback.print_exc()
            if self.chromium:
                shot = os.path.join(self.work, f"failure-{name.replace(' ', '-')}.png")
                try:
                    self.chromium.screenshot(shot)
                    self.say(f"the page at the failure: {shot}")
                except Exception:
                    pass
            os.environ["KEEP_WEB_E2E"] = "1"
        finally:
            try:
                self.close_browser()
            except AssertionError as e:
                self.failed += 1
                self.fail(name, e)

    def finish(self):
        self.server.stop()
        if os.environ.get("KEEP_WEB_E2E"):
            self.say(f"kept {self.work}")
        else:
            shutil.rmtree(self.work, ignore_errors=True)
        # Said again last, where a log cut to its end still shows them.
        for failure in self.failures:
            self.say(f"FAIL: {failure}")
        print(f"web e2e: {self.passed} passed, {self.failed} failed")
        return 0 if self.failed == 0 else 1


# ---- steps ---------------------------------------------------------------

def load(run, chromium):
    chromium.open(run.server.url)
    chromium.wait("the board on screen",
                  lambda: chromium.js("return window.__nuvraWatch.firstBoard"), 30)


def canvas_pixels(chromium):
    """The board's canvas as a data URL, to compare two moments."""
    return chromium.js("return document.querySelector('canvas').toDataURL()")


def wait_still(chromium, seconds=30, still=1.5):
    """Waits until the board has not changed for `still` seconds: the robot
    has played and every animation has ended."""
    end = time.monotonic() + seconds
    last, since = None, time.monotonic()
    while time.monotonic() < end:
        now = canvas_pixels(chromium)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= still:
            return now
        time.sleep(0.2)
    raise AssertionError(f"the board kept changing for {seconds} s")


def close_boxes(run, chromium):
    """Answers the boxes a game may show on its way (the robot doubles, a
    game ends) with their first button."""
    for _ in range(5):
        if not page.open_boxes(chromium):
            return
        for label in ("OK", "Take", "Close"):
            if page.find_label(chromium, label):
                page.press(chromium, label)
                break
        else:
            return
        time.sleep(0.3)


def touch(chromium, xy):
    if chromium.touch:
        chromium.tap(*xy)
    else:
        chromium.click(*xy)


def prompt(chromium):
    """The line under the board that says what to do next."""
    return chromium.js("return document.getElementById('prompt').textContent") or ""


# What the line under the board says when it is the player's move.
PLAYERS_PROMPTS = ("click the dice to roll", "click the cube to take", "Click a checker to move it",
                   "Can't move")


def pips(chromium):
    """The pip counts of the status line: (the player's, the robot's)."""
    text = chromium.js("return document.getElementById('pips').textContent") or ""
    found = re.search(r"Pips: .* (\d+), .* (\d+)$", text)
    if not found:
        raise AssertionError(f"no pip counts in the status line: {text!r}")
    return int(found.group(1)), int(found.group(2))


def play_a_turn(run, chromium, seconds=60):
    """One turn of the player's, as a person plays it by the line under the
    board, and the robot's answer: roll (or take a double) on the dice,
    touch the bar and then every point (a touch moves that point's checker
    by the die in use when the rules allow it), end the turn on the dice if
    it does not end by itself, and wait until the robot has played. The
    board is measured again before every touch: the status line above the
    keys may take another line and leave the board less room."""
    # The robot's pips after the player's last move: only the robot's own
    # play lowers them (a hit of the player's raises them).
    robot_mark = None
    scans = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        wait_still(chromium)
        close_boxes(run, chromium)
        now = prompt(chromium)
        # A double offered after the player has moved opens the robot's
        # turn: it is taken, and the turn ends once the robot has played.
        if robot_mark is not None and "click the cube to take" not in now and (
                "click the dice to roll" in now or pips(chromium)[1] < robot_mark):
            return
        if "click the dice to roll" in now or "click the cube to take" in now:
            touch(chromium, Board(chromium).dice())
        elif "Click a checker to move it" in now:
            scans += 1
            if scans > 3:
                raise AssertionError(f"touching every point three times did not finish the turn: {now!r}")
            touch(chromium, Board(chromium).bar())
            for n in range(24):
                mine, robots = pips(chromium)
                if robot_mark is not None and robots < robot_mark:
                    break  # the turn ended by itself and the robot has played
                touch(chromium, Board(chromium).points()[n])
                time.sleep(0.05)
                after = pips(chromium)
                if after[0] < mine:
                    robot_mark = after[1]
        elif "Click the dice to end your turn" in now or "Can't move" in now:
            touch(chromium, Board(chromium).dice())
        time.sleep(0.2)
    raise AssertionError(f"a turn did not end in {seconds} s: {prompt(chromium)!r}")


def stored_game(chromium):
    """The game file the page keeps, once the page has written it."""
    found = page.read_files(chromium, "/current.nv")
    if not found or found[0][3] is None:
        raise AssertionError("the page keeps no current.nv in IndexedDB")
    return found[0], page.GameFile(found[0][3])


def put_away(chromium):
    """The player turns to another tab or app and comes back: the page is
    hidden for a moment, as a phone hides it before it may close it."""
    mine = chromium.driver.current_window_handle
    chromium.driver.switch_to.new_window("tab")
    time.sleep(0.5)
    chromium.driver.close()
    chromium.driver.switch_to.window(mine)


def reload_and_read(run, chromium):
    """Reloads and reads the game the page kept, before anything is chosen
    at the start."""
    chromium.reload()
    chromium.wait("the board after the reload",
                  lambda: chromium.js("return window.__nuvraWatch.firstBoard"), 30)
    return chromium.wait("the kept game", lambda: stored_game(chromium), 10)[1]


def start_new_game(run, chromium):
    page.press(chromium, "New game", 20)
    chromium.wait("the start-up box to close", lambda: not page.open_boxes(chromium), 10)


def resume(run, chromium):
    page.press(chromium, "Resume", 20)


def played_by_hand_and_robot(game, how):
    if game.side1() == [min(c, 0) for c in page.START_POINTS]:
        raise AssertionError(f"{how} moved none of the player's checkers: {game.points}")
    start0 = [max(c, 0) for c in page.START_POINTS]
    if game.side0() == start0:
        raise AssertionError(f"the robot did not answer: {game.points}")


# ---- scenarios -----------------------------------------------------------

def phone(run):
    """360x640 at three device pixels a CSS pixel, a touch screen: the board
    and the soft keys fit with nothing to scroll, the canvas is as sharp as
    the screen, a game is played by taps."""
    chromium = run.browse(360, 640, touch=True, scale=3)
    load(run, chromium)
    extent = chromium.js("""const e = document.scrollingElement;
        return [e.scrollWidth, e.scrollHeight, innerWidth, innerHeight];""")
    if extent[0] > extent[2] or extent[1] > extent[3]:
        raise AssertionError(f"the page scrolls at 360x640: content {extent[0]}x{extent[1]}")
    short = chromium.js("""
        return [...document.querySelectorAll('button')].filter(b => {
          const r = b.getBoundingClientRect();
          return r.width > 0 && r.bottom > innerHeight * 0.8 && r.height < 48;
        }).map(b => b.innerText.trim() + ' ' + b.getBoundingClientRect().height);""")
    if short:
        raise AssertionError(f"soft keys lower than 48 CSS pixels: {short}")
    sharp = chromium.js("""
        const c = document.querySelector('canvas'), r = c.getBoundingClientRect();
        return [c.width, c.height, r.width, r.height];""")
    if abs(sharp[0] - 3 * sharp[2]) > 3 or abs(sharp[1] - 3 * sharp[3]) > 3:
        raise AssertionError(f"the canvas has {sharp[0]}x{sharp[1]} pixels for {sharp[2]}x{sharp[3]} CSS pixels at 3x")
    run.ok(f"a phone's page: board and keys in view, the canvas at the screen's {sharp[0]}x{sharp[1]} pixels")

    start_new_game(run, chromium)
    play_a_turn(run, chromium)
    # The user guide's picture: the robot's roll still on the board.
    chromium.view(360, 640, scale=1, touch=True)
    wait_still(chromium)
    chromium.screenshot(os.path.join(run.shots, "web-360x640.png"))
    put_away(chromium)
    game = reload_and_read(run, chromium)
    played_by_hand_and_robot(game, "taps")
    run.ok("a game on a phone: rolled and moved by taps, and the robot answered")


def desktop(run):
    """1280x800 with a mouse: a game by clicks, and a plain reload straight
    after a turn resumes the same position."""
    chromium = run.browse(1280, 800, touch=False)
    load(run, chromium)
    start_new_game(run, chromium)
    play_a_turn(run, chromium)
    chromium.screenshot(os.path.join(run.shots, "web-1280x800.png"))
    put_away(chromium)
    game = reload_and_read(run, chromium)
    played_by_hand_and_robot(game, "clicks")
    run.ok("a game on a desktop: rolled and moved by clicks, and the robot answered")
    resume(run, chromium)
    wait_still(chromium)

    play_a_turn(run, chromium)
    kept = reload_and_read(run, chromium)
    if kept.points == game.points:
        raise AssertionError("a reload lost the last turn: the kept game is the one before it")
    resume(run, chromium)
    wait_still(chromium)
    put_away(chromium)
    wanted = (kept.points, kept.dice, kept.state)
    for _ in range(20):
        _, resumed = stored_game(chromium)
        if (resumed.points, resumed.dice, resumed.state) == wanted:
            break
        time.sleep(0.25)
    else:
        raise AssertionError(f"the reload resumed another position: {resumed.points} {resumed.dice} "
                             f"state {resumed.state}, not {kept.points} {kept.dice} state {kept.state}")
    run.ok("a reload resumes the same position")


def offline(run):
    """Once a service worker keeps the page, it loads, resumes and plays
    with the network cut and the host gone."""
    chromium = run.browse(1280, 800, touch=False)
    load(run, chromium)
    start_new_game(run, chromium)
    page.wait_offline_ready(chromium)
    play_a_turn(run, chromium)
    chromium.offline(True)
    run.server.stop()
    put_away(chromium)
    game = reload_and_read(run, chromium)
    if not chromium.js("return !!navigator.serviceWorker.controller"):
        raise AssertionError("offline, no service worker serves the page")
    resume(run, chromium)
    wait_still(chromium)
    play_a_turn(run, chromium)
    put_away(chromium)
    later = reload_and_read(run, chromium)
    if later.points == game.points:
        raise AssertionError("offline, the game did not go on")
    run.ok("offline, with the host gone, the page reloads, resumes and plays")


def damaged(run):
    """Garbage in the stored game: at the start the desktop's message, a new
    game, and the damaged copy kept beside it."""
    chromium = run.browse(1280, 800, touch=False)
    load(run, chromium)
    start_new_game(run, chromium)
    play_a_turn(run, chromium)
    put_away(chromium)
    where, _ = chromium.wait("the kept game", lambda: stored_game(chromium), 10)
    # The page must not be running while its file is changed under it: a
    # page of the same origin that is not the game, fetched past the
    # service worker.
    chromium.cdp("Network.enable")
    chromium.cdp("Network.setBypassServiceWorker", {"bypass": True})
    chromium.open(run.server.url + "no-such-page")
    page.write_file(chromium, where[:3], GARBAGE)
    chromium.cdp("Network.setBypassServiceWorker", {"bypass": False})
    load(run, chromium)
    resume(run, chromium)
    text = chromium.wait("the message of the damaged game",
                         lambda: next((t for t in page.open_boxes(chromium) if DAMAGED in t), None), 10)
    if KEPT not in text:
        raise AssertionError(f"the message does not say where the damaged file is kept: {text!r}")
    page.press(chromium, "OK")
    chromium.wait("a new game after the message",
                  lambda: any(w in prompt(chromium) for w in PLAYERS_PROMPTS + ("is thinking",)), 10)
    if pips(chromium)[0] != 167:
        raise AssertionError(f"the game after the message is not a new one: {pips(chromium)}")
    kept = chromium.wait("the damaged copy in IndexedDB",
                         lambda: page.read_files(chromium, "/current.nv.damaged"), 10)
    if bytes(kept[0][3]) != GARBAGE:
        raise AssertionError(f"the kept copy is not the damaged file: {kept[0][3]!r}")
    run.ok("a damaged stored game is said, kept as current.nv.damaged, and a new game begins")


# Browsers that keep nothing: IndexedDB refused outright (as in some private
# windows), and a full disk that takes no more writes.
STORAGE_FAULTS = {
    "refused": """IDBFactory.prototype.open = function () {
        throw new DOMException('The storage is turned off', 'SecurityError'); };""",
    "full": """IDBObjectStore.prototype.put = function () {
        throw new DOMException('The storage is full', 'QuotaExceededError'); };""",
}

# Counts the alerts the page shows, whenever they come and go.
COUNT_ALERTS = """
window.__alerts = [];
new MutationObserver(changes => {
  for (const c of changes)
    for (const n of c.addedNodes)
      if (n.getAttribute && n.getAttribute('role') === 'alert') window.__alerts.push(n.textContent);
}).observe(document, { childList: true, subtree: true });
"""


def storage(run):
    """Storage refused or full: said once, and the game plays on."""
    for fault, script in STORAGE_FAULTS.items():
        chromium = run.browse(1280, 800, touch=False)
        chromium.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": script + COUNT_ALERTS})
        load(run, chromium)
        start_new_game(run, chromium)
        play_a_turn(run, chromium)
        put_away(chromium)
        play_a_turn(run, chromium)
        put_away(chromium)
        alerts = chromium.js("return window.__alerts")
        if len(alerts) != 1 or "not saved" not in alerts[0]:
            raise AssertionError(f"with the storage {fault}, the page said {alerts!r}, not once that the game "
                                 "is not saved")
        run.ok(f"with the storage {fault} the page says so once and the game plays on")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: e2e.py WEB-BUILD [SCREENSHOT-FOLDER]")
    run = Run(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else None)
    try:
        run.scenario("phone", lambda: phone(run))
        run.scenario("desktop", lambda: desktop(run))
        run.scenario("offline", lambda: offline(run))
        run.scenario("damaged", lambda: damaged(run))
        run.scenario("storage", lambda: storage(run))
    finally:
        code = run.finish()
    sys.exit(code)


if __name__ == "__main__":
    main()

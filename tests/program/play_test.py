#!/usr/bin/env python3
"""Plays the real program in a virtual X display with the keys a laptop has.

    play_test.py PROGRAM TEST

plays_a_whole_game     a new game: the command menu, a straight track, two stations beside
                       it, a train bought and placed, a few seconds at a higher speed,
                       quit; the save holds that game, and "続きから" (continue) brings it
                       back and writes it back whole at once.
saves_on_hangup        a hang-up during a game saves the whole game and ends the program.
reports_a_failed_save  the quit key keeps a game that cannot be saved running; closing it
                       then ends with a failure status and the reason on standard error, and
                       the previous save stays as it was.
survives_a_kill        a continued game, left with the command menu open (the clock held), is
                       killed at a random moment more than a minute later: the save is whole
                       whenever it is looked at, was written within the last minute, and
                       continues.
plays_in_3d            F6 shows the 3D view (the cursor pin, the sea beyond the map's edge),
                       the cursor moves and the view zooms in it, F6 goes back to the map and
                       into 3D again; a game quit in 3D continues in 3D.
waits_for_a_silent_service
                       a login to a service that takes the connection and never answers:
                       the window is resized to 640 x 480 and repainted at that size while
                       the login waits, and when the wait runs out the form says the same as
                       after a login to a port where nothing listens (a failed exchange).
                       Closing the window while a login waits ends the program at once.
ignores_a_resting_pointer
                       the window opens under a pointer that rests over the title menu's
                       third item and never moves: select still starts a new game, the
                       menu's first item.
lays_track_with_the_mouse
                       a new game started with a click on "始めから", paused and quit; then
                       continued twice from that save: once played with the mouse alone (a
                       click on "続きから", the right button for the command menu, clicks on
                       "線路" and "敷設", on the track's two end cells and on the cost
                       question's "はい"), once with the keys that stand for those clicks. Both
                       saves hold the same game: the track on every cell between the two, and
                       the funds reduced by its price alike.
uploads_after_a_login  a login typed on the title (the password shown as stars while typed)
                       survives continuing the game and quitting it: the next run logs in
                       with the saved ID and password, asks before the game leaves this
                       machine, and the upload's body carries them and the whole game; the
                       local save then holds the header alone.
types_text_it_cannot_show
                       text with characters that have no Shift_JIS form, or that the field
                       does not take, typed into the ID, password and comment boxes (the game
                       brought to its last minute by its save): the program stays up, and the
                       service gets each field with those characters left out.

The keys go through the X server (XTEST) as a player's would. Where no X server can start, or
the tools that drive it are missing, the test is skipped (exit status 77).
"""

import http.server
import os
import random
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77

SAVE_NAME = "savedata.bin"
HEADER_BYTES = 37
RECORD_BYTES = 35081

# A frame is 16 ms; a key is held for about three frames. The game latches a shorter tap, but
# two taps of one key that fall between the same two frames count as one, so while the clock
# is held every tap waits until the window shows its effect before the next key goes.
HOLD_S = 0.05
POLL_S = 0.03
EFFECT_TIMEOUT_S = 15

# The save record: big-endian fields in the order the game writes them (element size, count).
MAP, CELLS, POINTS, STATIONS, TRAINS, MODELS = 64, 64 * 64, 64, 80, 40, 28
RECORD_LAYOUT = [
    ("m_sba", 1, 7), ("LoginID", 1, 15), ("LoginPass", 1, 15),
    ("m_swa", 2, 10), ("m_la", 8, 8),
    ("MapTyp", 1, CELLS), ("MapPrm", 1, CELLS), ("MapPr2", 1, CELLS), ("MapVal", 1, CELLS),
    ("PointDD", 1, POINTS * 6), ("PointY", 1, POINTS), ("PointX", 1, POINTS),
    ("RndMap", 2, CELLS), ("StationDD", 1, STATIONS * 48),
    ("StationY", 1, STATIONS), ("StationX", 1, STATIONS),
    ("StationPDH", 4, STATIONS), ("StationPDO", 4, STATIONS),
    ("StationPLM", 4, STATIONS), ("StationPTM", 4, STATIONS),
    ("TrainY", 1, TRAINS), ("TrainX", 1, TRAINS), ("TrainV", 1, TRAINS), ("TrainC", 4, TRAINS),
    ("TrainaSS", 1, 1280), ("TrainaPaH", 2, TRAINS * 16), ("TrainaPaO", 2, TRAINS * 16),
    ("TrainSP", 4, TRAINS), ("TrainTyp", 1, TRAINS), ("TrainClr", 4, TRAINS),
    ("BuyTrainClr", 4, MODELS),
]
GAME_START = 7776000000
NEW_GAME_FUNDS = 100000
NEW_GAME_SPEED = 12
KIND_TRACK, KIND_STATION = 4, 5

# A new game puts the map cursor on this cell (row counted from the bottom, then column).
START_CELL = (8, 8)


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def parse_record(data):
    """The fields of a whole save record by name, as tuples of signed integers."""
    check(len(data) == RECORD_BYTES, f"the save holds {len(data)} bytes, not a whole game")
    codes = {1: "b", 2: "h", 4: "i", 8: "q"}
    fields, at = {}, 0
    for name, size, count in RECORD_LAYOUT:
        fields[name] = struct.unpack_from(f">{count}{codes[size]}", data, at)
        at += size * count
    assert at == RECORD_BYTES, "the record layout above does not add up to a whole record"
    return fields


def kind(rec, y, x):
    return rec["MapTyp"][y * MAP + x]


def stations(rec):
    return sorted((y, x) for y, x in zip(rec["StationY"], rec["StationX"]) if y != -1)


class Display:
    """An Xvfb server on a display number it picks itself among the free ones."""

    def __init__(self, workdir):
        if shutil.which("Xvfb") is None:
            raise Skip("Xvfb is not installed (scripts/install-deps installs xvfb)")
        for tool, package in (("xdotool", "xdotool"), ("xwd", "x11-apps")):
            if shutil.which(tool) is None:
                raise Skip(f"{tool} is not installed (scripts/install-deps installs {package})")
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(workdir, "xvfb.log"), "wb")
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=[write_end], stdout=self.log, stderr=subprocess.STDOUT)
        except OSError as e:
            raise Skip(f"Xvfb cannot start: {e}")
        finally:
            os.close(write_end)
        # The server writes its display number once it accepts connections.
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                break
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            self.close()
            with open(os.path.join(workdir, "xvfb.log"), "rb") as f:
                said = f.read().decode(errors="replace").strip().splitlines()
            raise Skip("no X server could start: Xvfb " +
                       (f"said {said[-1]!r}" if said else "gave no display within 15 s"))
        self.name = ":" + number.strip().decode()

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def mark_guide_read(data_home):
    """Keeps the first steps from showing over a new game, as for a player who closed them:
    the plays here are about other things."""
    data_dir = os.path.join(data_home, "valmore")
    os.makedirs(data_dir, mode=0o700, exist_ok=True)
    path = os.path.join(data_dir, "settings.txt")
    lines = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    if "guide=read" in lines:
        return
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write("\n".join(lines + ["guide=read"]) + "\n")


class Game:
    """One run of the program in the display, its window found and focused."""

    def __init__(self, program, display, data_home, workdir, run, env=None, args=(),
                 resting_pointer=None):
        """resting_pointer: a place on the screen where the pointer waits, unmoved, while the
        window opens (else it is moved into the window once it shows)."""
        self.display = display
        mark_guide_read(data_home)
        self.env = dict(os.environ, DISPLAY=display.name, XDG_DATA_HOME=data_home,
                        ASAN_OPTIONS="detect_leaks=0", **(env or {}))
        self.env.pop("SDL_VIDEODRIVER", None)
        self.stdout_path = os.path.join(workdir, f"run{run}.stdout")
        self.stderr_path = os.path.join(workdir, f"run{run}.stderr")
        if resting_pointer is not None:
            self.xdotool("mousemove", *map(str, resting_pointer))
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen([program, *args], env=self.env, cwd=workdir,
                                         stdout=out, stderr=err)
        self.window = self._find_window()
        self.xdotool("windowfocus", "--sync", self.window)
        if resting_pointer is None:
            self.xdotool("mousemove", "--window", self.window, "100", "100")

    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=20)
        check(r.returncode == 0, f"xdotool {' '.join(args)} failed: {r.stderr.decode().strip()}")
        return r.stdout.decode().strip()

    def _find_window(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            check(self.proc.poll() is None,
                  f"the program ended before its window showed (status {self.proc.returncode}): "
                  f"{self.stderr()}")
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Valmore"],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            ids = r.stdout.split()
            if r.returncode == 0 and ids:
                return ids[0].decode()
            time.sleep(0.05)
        raise Failure("the program's window did not show within 30 s")

    def title(self):
        return self.xdotool("getwindowname", self.window)

    def wait_title(self, wanted, what, timeout=10):
        """Waits until the caption satisfies wanted(caption); the caption tells the game's state."""
        deadline = time.monotonic() + timeout
        while True:
            check(self.proc.poll() is None,
                  f"{what}: the program ended (status {self.proc.returncode}): {self.stderr()}")
            caption = self.title()
            if wanted(caption):
                return caption
            if time.monotonic() > deadline:
                raise Failure(f"{what}: the window caption stayed {caption!r}")
            time.sleep(0.05)

    def picture(self):
        """The window's pixels as the X server holds them."""
        r = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        check(r.returncode == 0, f"xwd failed: {r.stderr.decode().strip()}")
        header_size = struct.unpack_from(">I", r.stdout, 0)[0]
        colours = struct.unpack_from(">I", r.stdout, 19 * 4)[0]
        return r.stdout[header_size + colours * 12:]

    def colours(self):
        """The window's pixels as the X server holds them now, as a function of (x, y) giving
        the colour 0xRRGGBB, and the window's width and height."""
        r = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        check(r.returncode == 0, f"xwd failed: {r.stderr.decode().strip()}")
        data = r.stdout
        fields = struct.unpack_from(">25I", data, 0)
        header_size, width, height = fields[0], fields[4], fields[5]
        byte_order, bits, line = fields[7], fields[11], fields[12]
        red_mask, green_mask, blue_mask, colours = fields[14], fields[15], fields[16], fields[19]
        check(bits == 32, f"the display has {bits} bits per pixel")
        order = "<I" if byte_order == 0 else ">I"

        def channel(pixel, mask):
            shift = (mask & -mask).bit_length() - 1
            return (pixel & mask) >> shift

        def at(x, y):
            offset = header_size + colours * 12 + y * line + x * 4
            pixel = struct.unpack_from(order, data, offset)[0]
            return (channel(pixel, red_mask) << 16 | channel(pixel, green_mask) << 8 |
                    channel(pixel, blue_mask))

        return at, width, height

    def rgb_at(self, x, y):
        """The colour (0xRRGGBB) of the window's pixel (x, y) as the X server holds it."""
        return self.colours()[0](x, y)

    def wait_still(self, what, changed_from=None):
        """Waits until the picture differs from changed_from (when given), is not all black, and
        holds still for two looks in a row; returns it."""
        deadline = time.monotonic() + EFFECT_TIMEOUT_S
        last = None
        still = 0
        while True:
            now = self.picture()
            # Still for three looks in a row (about 100 ms): a game slowed down by a busy
            # machine may show one key's effect late, and the next key must not come before it.
            still = still + 1 if now == last else 0
            if still >= 3 and now != changed_from and now.strip(b"\0"):
                return now
            if time.monotonic() > deadline:
                if changed_from is not None and now == changed_from:
                    raise Failure(f"{what}: the window showed no change")
                raise Failure(f"{what}: the window never showed a settled picture")
            last = now
            time.sleep(POLL_S)

    def press(self, key):
        self.xdotool("keydown", key, "sleep", str(HOLD_S), "keyup", key)

    def tap(self, key, times=1):
        """Taps a key that changes the picture, each time waiting for the change."""
        for _ in range(times):
            before = self.picture()
            self.press(key)
            self.wait_still(f"after {key}", changed_from=before)

    def point(self, x, y):
        """Moves the pointer to (x, y) of the window; returns the picture once it settles (a
        menu item lights up, the map outlines a cell)."""
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        return self.wait_still(f"pointing at ({x}, {y})")

    def click(self, x, y, button=1):
        """Clicks at (x, y) of the window and waits until the window shows its effect."""
        before = self.point(x, y)
        self.xdotool("click", str(button))
        self.wait_still(f"after a click at ({x}, {y})", changed_from=before)

    def click_until(self, x, y, wanted, what):
        """Clicks at (x, y) of the window and waits for the caption to show its effect."""
        self.point(x, y)
        self.xdotool("click", "1")
        return self.wait_title(wanted, what)

    def tap_until(self, key, wanted, what):
        """Taps a key whose effect the caption shows, and waits for it."""
        self.press(key)
        return self.wait_title(wanted, what)

    # Quits with the quit key and requires a clean exit: the game saved what it had.
    def quit(self, what):
        self.press("ctrl+q")
        status = self.wait_exit(what)
        check(status == 0, f"{what} ended the program with status {status}: {self.stderr()}")

    def wait_exit(self, what, timeout=20):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{what}: the program was still running after {timeout} s")

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def in_game(speed=None, held=None):
    """A caption test: in the game screen, at the given speed, with the clock held or running."""
    def wanted(caption):
        if "ゲームスピード:" not in caption:
            return False
        if speed is not None and f"ゲームスピード:{speed}" not in caption.split():
            return False
        return held is None or ("一時停止" in caption) == held
    return wanted


def title_screen(game):
    game.wait_title(lambda c: c == "Valmore", "the title screen")
    game.wait_still("the title screen")


def start_new_game(game):
    title_screen(game)
    # "始めから", the first item of the title menu.
    game.tap_until("Return", in_game(NEW_GAME_SPEED, held=False), "a new game")


def read_save(data_dir):
    with open(os.path.join(data_dir, SAVE_NAME), "rb") as f:
        return f.read()


def wait_whole_save(data_dir, what, timeout=10):
    """Waits until the save holds a whole game; returns it."""
    deadline = time.monotonic() + timeout
    while True:
        data = read_save(data_dir)
        if len(data) == RECORD_BYTES:
            return data
        if time.monotonic() > deadline:
            raise Failure(f"{what}: the save held {len(data)} bytes for {timeout} s")
        time.sleep(POLL_S)


def play(program, display, data_home, workdir):
    data_dir = os.path.join(data_home, "valmore")
    game = Game(program, display, data_home, workdir, 1)
    try:
        start_new_game(game)
        y0, x0 = START_CELL
        track_end = x0 + 9
        first_station, second_station = (y0 + 1, x0 + 1), (y0 + 1, track_end - 1)

        # Cancel on the map opens the command menu, which holds the clock.
        game.tap_until("Escape", in_game(held=True), "the command menu")
        game.wait_still("the command menu")
        # "線路", "敷設": the anchor on the cursor cell, the cursor nine cells right, the cost
        # question answered yes.
        game.tap("Return", 3)
        game.tap("Right", track_end - x0)
        game.tap("Return", 2)
        # Back to the menu: the anchor goes, then the command.
        game.tap("Escape", 2)
        # " 駅 ", "建設": one station above the far end of the track, one above its start.
        game.tap("Down")
        game.tap("Return", 2)
        game.tap("Up")
        game.tap("Left")
        game.tap("Return", 2)
        game.tap("Left", second_station[1] - first_station[1])
        game.tap("Return", 2)
        game.tap("Escape")
        # "車両": the list's first slot, the purchase window answered yes, then "配置" on the
        # track below the cursor, in the direction offered first.
        game.tap("Down")
        game.tap("Return", 3)
        game.tap("Return", 2)
        game.tap("Down")
        game.tap("Return", 2)
        # Out of the list and the menu: the clock runs again; two steps faster.
        game.tap("Escape")
        game.tap_until("Escape", in_game(NEW_GAME_SPEED, held=False), "back on the map")
        game.tap_until("F3", in_game(NEW_GAME_SPEED + 1, held=False), "one step faster")
        game.tap_until("F3", in_game(NEW_GAME_SPEED + 2, held=False), "two steps faster")
        time.sleep(3)
        game.quit("the quit key")
    finally:
        game.stop()

    saved = read_save(data_dir)
    rec = parse_record(saved)
    check(rec["m_sba"][0] == 1 and rec["m_sba"][1] == 1, "the save is not marked whole")
    check(rec["m_sba"][4] == NEW_GAME_SPEED + 2, f"the saved speed is {rec['m_sba'][4]}")
    check(rec["m_la"][0] > GAME_START, "the saved clock never ran")
    for x in range(x0, track_end + 1):
        check(kind(rec, y0, x) == KIND_TRACK, f"no track on cell ({y0}, {x})")
    check(stations(rec) == sorted([first_station, second_station]),
          f"the saved stations are {stations(rec)}")
    for y, x in (first_station, second_station):
        check(kind(rec, y, x) == KIND_STATION, f"no station cell at ({y}, {x})")
    placed = [n for n in range(TRAINS) if rec["TrainY"][n] >= 0]
    check(placed == [0], f"trains on the map: {placed}")
    check(rec["TrainTyp"][0] == 0, f"the train is of model {rec['TrainTyp'][0]}")
    check(rec["TrainY"][0] == y0 and x0 <= rec["TrainX"][0] <= track_end,
          f"the train stands off the track at ({rec['TrainY'][0]}, {rec['TrainX'][0]})")
    # Two stations of 20,000 and a train of 20,000 were paid from the first 100,000; each
    # station counts 16,000 among the assets, the train 80% of its price.
    funds, assets = rec["m_la"][1], rec["m_la"][3]
    check(funds < NEW_GAME_FUNDS - 60000, f"the saved funds are {funds}")
    check(assets >= 2 * 16000 + 16000, f"the saved assets are {assets}")

    # "続きから": the game continues at the saved speed and is written back whole at once.
    game = Game(program, display, data_home, workdir, 2)
    try:
        title_screen(game)
        game.tap("Down")
        game.tap_until("Return", in_game(NEW_GAME_SPEED + 2, held=False), "the continued game")
        back = parse_record(wait_whole_save(data_dir, "the continued game"))
        check(back["RndMap"] == rec["RndMap"], "the continued game's save is another world")
        time.sleep(0.5)
        game.quit("the quit key in the continued game")
    finally:
        game.stop()
    again = parse_record(read_save(data_dir))
    check(again["m_la"][0] > rec["m_la"][0], "the continued game's clock did not run on")
    check(stations(again) == stations(rec), "the continued game lost its stations")
    check(again["TrainY"][0] >= 0, "the continued game lost its train")
    check(again["RndMap"] == rec["RndMap"], "the continued game is another world")


def hangup(program, display, data_home, workdir):
    data_dir = os.path.join(data_home, "valmore")
    game = Game(program, display, data_home, workdir, 1)
    try:
        start_new_game(game)
        time.sleep(0.5)
        game.proc.send_signal(signal.SIGHUP)
        status = game.wait_exit("a hang-up")
        check(status == 0, f"a hang-up ended the program with status {status}: {game.stderr()}")
    finally:
        game.stop()
    rec = parse_record(read_save(data_dir))
    check(rec["m_sba"][0] == 1 and rec["m_sba"][1] == 1, "the save is not marked whole")
    check(rec["m_sba"][4] == NEW_GAME_SPEED, f"the saved speed is {rec['m_sba'][4]}")
    check(rec["m_la"][0] > GAME_START, "the saved clock never ran")
    check(rec["m_la"][1] == NEW_GAME_FUNDS, f"the saved funds are {rec['m_la'][1]}")
    check(sorted(set(rec["RndMap"])) == list(range(CELLS)), "the saved map order is not whole")


def failed_save(program, display, data_home, workdir):
    data_dir = os.path.join(data_home, "valmore")
    # A first game, quit normally, leaves the save that must survive.
    game = Game(program, display, data_home, workdir, 1)
    try:
        start_new_game(game)
        game.quit("the quit key")
    finally:
        game.stop()
    before = read_save(data_dir)
    parse_record(before)

    # A directory where the save is written first: no save can succeed.
    os.mkdir(os.path.join(data_dir, SAVE_NAME + ".tmp"))
    game = Game(program, display, data_home, workdir, 2)
    try:
        start_new_game(game)
        # The quit key keeps a game that cannot be saved running: pause and resume answer
        # after it.
        game.press("ctrl+q")
        game.tap_until("F1", in_game(NEW_GAME_SPEED, held=True), "paused after the quit key")
        game.tap_until("F1", in_game(NEW_GAME_SPEED, held=False), "resumed after the quit key")
        check(game.proc.poll() is None, "the quit key ended a game that could not be saved")
        # Closing the window (the window system's close reaches the program as SIGTERM does).
        game.proc.send_signal(signal.SIGTERM)
        status = game.wait_exit("closing")
        check(status != 0, "closing with a failed save ended the program with status 0")
        said = game.stderr()
        check("could not be saved" in said and "Is a directory" in said,
              f"standard error does not say why the game was not saved: {said!r}")
    finally:
        game.stop()
    check(read_save(data_dir) == before, "the previous save was changed")


# The game saves at least once a minute of real time; a look at the file may come a little
# after the write it should find.
SAVE_PERIOD_S = 60
SAVE_SLACK_S = 3


def killed(program, display, data_home, workdir):
    data_dir = os.path.join(data_home, "valmore")
    path = os.path.join(data_dir, SAVE_NAME)
    game = Game(program, display, data_home, workdir, 1)
    try:
        start_new_game(game)
        time.sleep(0.5)
        game.quit("the quit key")
    finally:
        game.stop()
    first = parse_record(read_save(data_dir))

    game = Game(program, display, data_home, workdir, 2)
    try:
        title_screen(game)
        game.tap("Down")
        game.tap_until("Return", in_game(NEW_GAME_SPEED, held=False), "the continued game")
        continued = time.monotonic()
        # The first frame on the map writes the continued game back whole.
        back = parse_record(wait_whole_save(data_dir, "the continued game", timeout=5))
        check(back["RndMap"] == first["RndMap"], "the continued game's save is another world")
        check(back["m_la"][0] >= first["m_la"][0], "the continued game's save went back in time")
        # The command menu holds the clock from here on; the saves go on.
        game.tap_until("Escape", in_game(held=True), "the command menu")
        kill_at = continued + random.uniform(SAVE_PERIOD_S + 5, SAVE_PERIOD_S + 20)
        writes = {os.stat(path).st_mtime_ns}
        while time.monotonic() < kill_at:
            check(game.proc.poll() is None, f"the program ended: {game.stderr()}")
            # Whenever it is looked at, the save holds a whole game.
            parse_record(read_save(data_dir))
            writes.add(os.stat(path).st_mtime_ns)
            time.sleep(min(0.5, max(0.0, kill_at - time.monotonic())))
        game.proc.kill()
        killed_at = time.time()
        game.proc.wait()
    finally:
        game.stop()
    check(len(writes) >= 2, "no save was written while the command menu held the clock")
    last = parse_record(read_save(data_dir))
    check(last["m_sba"][0] == 1 and last["m_sba"][1] == 1, "the save is not marked whole")
    check(last["RndMap"] == first["RndMap"], "the save after the kill is another world")
    check(last["m_la"][0] >= back["m_la"][0], "the save after the kill went back in time")
    age = killed_at - os.stat(path).st_mtime_ns / 1e9
    check(age <= SAVE_PERIOD_S + SAVE_SLACK_S,
          f"the save was written {age:.1f} s before the kill")

    # The killed game continues.
    game = Game(program, display, data_home, workdir, 3)
    try:
        title_screen(game)
        game.tap("Down")
        game.tap_until("Return", in_game(NEW_GAME_SPEED), "the game continued after the kill")
        game.quit("the quit key after the kill")
    finally:
        game.stop()


# The 3D view of a 480 x 480 window: the cursor pin stands on the middle of the picture (its top
# half clear of the message window), and with the cursor near the map's south-west corner the
# bottom of the picture, above the toolbar, shows the sea.
PIN, SEA = (240, 195), (20, 440)
RED, SEA_BLUE = 0xFF0000, 0x000066


def in_3d(program, display, data_home, workdir):
    data_dir = os.path.join(data_home, "valmore")
    game = Game(program, display, data_home, workdir, 1)
    try:
        start_new_game(game)
        # Paused, the picture changes only with the keys.
        game.tap_until("F1", in_game(held=True), "paused")
        flat = game.wait_still("the map")
        check(game.rgb_at(*PIN) != RED, "the top-down map shows red where the pin will stand")
        game.tap("F6")
        check(game.rgb_at(*PIN) == RED, "the 3D view shows no cursor pin")
        check(game.rgb_at(*SEA) == SEA_BLUE, "the 3D view shows no sea beyond the map")
        # The fine cursor moves, the view zooms in; the pin stays in the middle.
        game.tap("Up")
        game.tap("F4")
        check(game.rgb_at(*PIN) == RED, "the pin left the middle of the 3D view")
        game.tap("F6")
        check(game.rgb_at(*PIN) != RED, "back on the map the pin still shows")
        check(game.picture() != flat, "the map did not follow the cursor moved in 3D")
        game.tap("F6")
        check(game.rgb_at(*PIN) == RED, "the 3D view did not come back")
        game.quit("the quit key in 3D")
    finally:
        game.stop()
    rec = parse_record(read_save(data_dir))
    check(rec["m_sba"][6] == 1, "the game quit in 3D was not saved in 3D")
    check(rec["m_swa"][1] == 6, f"the saved view scale is {rec['m_swa'][1]}")

    # "続きから": the game comes back in the 3D view.
    game = Game(program, display, data_home, workdir, 2)
    try:
        title_screen(game)
        game.tap("Down")
        # It was quit paused, and continues paused.
        game.tap_until("Return", in_game(held=True), "the continued game")
        game.wait_still("the continued game")
        check(game.rgb_at(*PIN) == RED, "the continued game is not in the 3D view")
        game.quit("the quit key in the continued game")
    finally:
        game.stop()


class SilentService:
    """A port of 127.0.0.1 that takes connections, reads nothing and never answers."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        self.held = []
        self.accepted = threading.Event()
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.held.append(conn)
            self.accepted.set()

    def url(self):
        return f"http://127.0.0.1:{self.port}/"

    def close(self):
        for conn in self.held:
            conn.close()
        self.sock.close()


def dead_port():
    """A port of 127.0.0.1 where nothing listens."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# The title menu's third item, then the other menu's first: the login form, "yes" lit.
def open_login_form(game):
    title_screen(game)
    game.tap("Down", 2)
    game.tap("Return", 2)


# The login exchange gives up after 15 s; the checks while it waits must come well before.
EXCHANGE_TIMEOUT_S = 15


def silent_service(program, display, data_home, workdir):
    # What the form shows after a failed exchange: a login where nothing listens, at 640 x 480.
    game = Game(program, display, data_home, workdir, 1,
                env={"VALMORE_SERVICE_URL": f"http://127.0.0.1:{dead_port()}/"})
    try:
        open_login_form(game)
        game.xdotool("windowsize", "--sync", game.window, "640", "480")
        form = game.wait_still("the login form at 640 x 480")
        game.tap("Return")
        failed = game.wait_still("the failed login", changed_from=form)
    finally:
        game.stop()

    service = SilentService()
    try:
        game = Game(program, display, data_home, workdir, 2,
                    env={"VALMORE_SERVICE_URL": service.url()})
        try:
            open_login_form(game)
            before = game.picture()
            game.press("Return")
            asked = time.monotonic()
            check(service.accepted.wait(EFFECT_TIMEOUT_S), "the login never reached the service")
            waiting = game.wait_still("logging in", changed_from=before)
            # The window is resized while the login waits: the picture comes back at the new
            # size, drawn across it.
            game.xdotool("windowsize", "--sync", game.window, "640", "480")
            resized = game.wait_still("the resized window while logging in", changed_from=waiting)
            check(time.monotonic() - asked < EXCHANGE_TIMEOUT_S - 3,
                  "the window was repainted only after the login had given up")
            check(len(resized) == len(failed), "the repainted window is not 640 x 480")
            # The screen laid out for the new size has windows beyond the old width.
            at, width, height = game.colours()
            background = at(0, 0)
            check(any(at(x, y) != background for x in range(480, width, 4)
                      for y in range(0, height, 4)),
                  "nothing was drawn beyond the old width of the window")
            # The wait runs out: the form says what it says for a failed exchange.
            deadline = time.monotonic() + EXCHANGE_TIMEOUT_S + 10
            while game.picture() != failed:
                check(time.monotonic() < deadline,
                      "after the wait the form does not show the failed exchange")
                time.sleep(POLL_S)
            check(resized != failed, "the picture while logging in was already the failure")
        finally:
            game.stop()

        # Closing the window while a login waits ends the program without waiting for it.
        game = Game(program, display, data_home, workdir, 3,
                    env={"VALMORE_SERVICE_URL": service.url()})
        try:
            open_login_form(game)
            before = game.picture()
            game.press("Return")
            game.wait_still("logging in", changed_from=before)
            game.proc.send_signal(signal.SIGTERM)
            status = game.wait_exit("closing while logging in", timeout=5)
            check(status == 0, f"closing while logging in ended with status {status}: "
                               f"{game.stderr()}")
        finally:
            game.stop()
    finally:
        service.close()


class FakeService:
    """A service on a free port of 127.0.0.1 that takes every login and upload and keeps what it
    was sent."""

    def __init__(self):
        self.requests = []
        seen = self.requests

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
                seen.append((self.path, body))
                reply = b"0\nNick" if self.path.endswith("auth.php") else b"0\n"
                self.send_response(200)
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}/"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def type_entry(game, text):
    """Opens the entry box with select on the row under the cursor, types the text, and ends it
    with Enter; returns the picture of the box (the window's top tenth) with the text typed."""
    game.tap("Return")
    before = game.picture()
    game.xdotool("type", "--delay", "60", text)
    typed = game.wait_still(f"{text!r} typed", changed_from=before)
    game.tap("Return")
    return typed[:len(typed) // 10]


def save_new_game(program, display, data_home, workdir, env):
    """A first run that starts a new game and quits it, leaving it in the save."""
    game = Game(program, display, data_home, workdir, 1, env=env)
    try:
        start_new_game(game)
        game.quit("the quit key")
    finally:
        game.stop()


def upload_after_login(program, display, data_home, workdir):
    data_dir = os.path.join(data_home, "valmore")
    service = FakeService()
    env = {"VALMORE_SERVICE_URL": service.url()}
    try:
        save_new_game(program, display, data_home, workdir, env)

        # Log in on the title, typing both fields, then continue the game and quit it.
        game = Game(program, display, data_home, workdir, 2, env=env)
        try:
            open_login_form(game)
            game.tap("Up", 2)  # the ID row
            type_entry(game, "player1")
            game.tap("Down")  # the password row
            secret = type_entry(game, "secret99")
            game.tap("Down")  # the answers
            before = game.picture()
            game.press("Return")
            game.wait_still("logged in", changed_from=before)
            check([p for p, _ in service.requests] == ["/personal/auth.php"],
                  f"the service was asked {service.requests}")
            check(service.requests[0][1] == b"id=player1&pass=secret99&apl=tarvo",
                  f"the login sent {service.requests[0][1]!r}")
            game.tap("Return")  # the logged-in menu
            game.tap("Escape")  # the title, on "その他"
            game.tap("Up")      # "続きから"
            game.tap_until("Return", in_game(), "the continued game")
            game.quit("the quit key in the continued game")
        finally:
            game.stop()

        # Typed the same way with another password, the box shows the same picture: what is
        # typed for the password is never shown.
        game = Game(program, display, data_home, workdir, 3, env=env)
        try:
            open_login_form(game)
            game.tap("Up")  # the password row
            check(type_entry(game, "XYZXYZ12") == secret,
                  "the password entry shows what is typed")
            game.press("Escape")
            game.wait_still("back to the menu")
        finally:
            game.stop()

        # A new run logs in with what the save holds and sends the game.
        saved = read_save(data_dir)
        parse_record(saved)
        del service.requests[:]
        game = Game(program, display, data_home, workdir, 4, env=env)
        try:
            open_login_form(game)
            before = game.picture()
            game.press("Return")
            game.wait_still("logged in", changed_from=before)
            game.tap("Return")  # the logged-in menu, on "データ送信"
            game.tap("Return")  # asked whether the game may leave this machine: "はい"
            before = game.picture()
            game.press("Return")
            game.wait_still("sent", changed_from=before)
            deadline = time.monotonic() + EFFECT_TIMEOUT_S
            while len(read_save(data_dir)) != HEADER_BYTES:
                check(time.monotonic() < deadline, "the local save still holds the game")
                time.sleep(POLL_S)
        finally:
            game.stop()
        paths = [p for p, _ in service.requests]
        check(paths == ["/personal/auth.php", "/personal/pd_send.php"],
              f"the service was asked {paths}")
        head = b"id=player1&pass=secret99&apl=tarvo&data="
        body = service.requests[1][1]
        check(body[:len(head)] == head, f"the upload began {body[:64]!r}")
        record = body[len(head):]
        check(record[:1] == b"\x01" and len(record) == RECORD_BYTES,
              f"the upload carried {len(record)} bytes, not the whole game")
        check(parse_record(record)["RndMap"] == parse_record(saved)["RndMap"],
              "the upload carried another game")
    finally:
        service.close()


GAME_END_MS = 323395200000
CLOCK_OFFSET = 7 + 15 + 15 + 2 * 10  # m_la[0] follows m_sba, the login and m_swa


def game_clock(record):
    """The game clock a whole saved game holds; None for a save of the header alone."""
    if len(record) != RECORD_BYTES:
        return None
    return struct.unpack_from(">q", record, CLOCK_OFFSET)[0]


def odd_text(program, display, data_home, workdir):
    data_dir = os.path.join(data_home, "valmore")
    service = FakeService()
    env = {"VALMORE_SERVICE_URL": service.url()}
    try:
        save_new_game(program, display, data_home, workdir, env)
        # The saved game one game minute before its end.
        record = bytearray(read_save(data_dir))
        struct.pack_into(">q", record, CLOCK_OFFSET, GAME_END_MS - 60000)
        with open(os.path.join(data_dir, SAVE_NAME), "wb") as f:
            f.write(record)

        game = Game(program, display, data_home, workdir, 2, env=env)
        try:
            open_login_form(game)
            game.tap("Up", 2)  # the ID row
            type_entry(game, "ÄÖプレイヤー_abcdefghijklmnopqrstuvwxyz0123456789")
            game.tap("Down")  # the password row
            type_entry(game, "pässwörd&=x y")
            game.tap("Down")  # the answers
            before = game.picture()
            game.press("Return")
            game.wait_still("logged in", changed_from=before)
            check(service.requests[-1] == ("/personal/auth.php",
                                           b"id=_abcdefghijklmn&pass=psswrdxy&apl=tarvo"),
                  f"the login sent {service.requests[-1]!r}")
            game.tap("Return")  # the logged-in menu
            game.tap("Escape")  # the title, on "その他"
            game.tap("Up")      # "続きから"
            game.press("Return")
            # The last minute passes at once: the game over is saved.
            deadline = time.monotonic() + EFFECT_TIMEOUT_S
            # Continuing leaves the header alone in the save until the game is written back.
            while game_clock(read_save(data_dir)) != GAME_END_MS:
                check(time.monotonic() < deadline, "the game did not come to its end")
                check(game.proc.poll() is None, f"the program ended: {game.stderr()}")
                time.sleep(POLL_S)
            game.wait_still("the game over")
            game.tap("Return")  # send the score: the entry screen, on "コメント"
            type_entry(game, "Ä良いゲーム😀 ok")
            game.tap("Down")  # "決定"
            before = game.picture()
            game.press("Return")
            game.wait_still("the score sent", changed_from=before)
            sent = [b for p, b in service.requests if p.startswith("/personal/rank.php")]
            check(len(sent) == 1, f"the service was asked {[p for p, _ in service.requests]}")
            # xdotool may lose a typed kana now and then; what arrives must be Shift_JIS of
            # what was typed, without the characters that have none, in the order typed.
            comment = sent[0].split(b"&v0=", 1)[-1].decode("cp932")
            typed = iter("良いゲーム ok")
            check(comment.endswith(" ok") and all(c in typed for c in comment),
                  f"the score sent {sent[0]!r}")
            game.quit("the quit key after the score")
        finally:
            game.stop()
    finally:
        service.close()


def resting_pointer(program, display, data_home, workdir):
    # The window opens at the screen's corner with the pointer resting over "その他", the title
    # menu's third item; it never moves.
    game = Game(program, display, data_home, workdir, 1, args=("-w640", "-h480", "-x0", "-y0"),
                resting_pointer=(290, 312))
    try:
        start_new_game(game)
    finally:
        game.stop()


# Where the mouse test's window shows what it clicks: a 640 x 480 window at the screen's
# corner, its map cells 480 * 8 / scale / 20 pixels wide, counted from the bottom-left corner.
MOUSE_WINDOW = ("-w640", "-h480", "-x0", "-y0")
MOUSE_W, MOUSE_H = 640, 480
NEW_GAME_ITEM, CONTINUE_ITEM = (320, 215), (320, 263)  # "始めから", "続きから" on the title
RAIL_ITEM, LAY_ITEM = (92, 80), (205, 80)  # "線路" in the command menu, then "敷設"
YES_ANSWER = (208, 322)  # the cost question's "はい"
TRACK_CELLS = 10


def cell_point(rec, y, x):
    """The middle of map cell (y, x) in the mouse test's window, for the view the save holds."""
    scale, bottom, left = rec["m_swa"][1], rec["m_swa"][8], rec["m_swa"][9]
    short = min(MOUSE_W, MOUSE_H)
    size = max(3, short // 64, short * 8 // scale // 20)
    return (x - left) * size + size // 2, MOUSE_H - (y - bottom) * size - size // 2 - 1


def mouse_track(program, display, data_home, workdir):
    data_dir = os.path.join(data_home, "valmore")
    # A new game started by a click, paused at once and quit: both plays below continue it with
    # the clock held, so nothing but their own commands changes the world.
    game = Game(program, display, data_home, workdir, 1, args=MOUSE_WINDOW)
    try:
        title_screen(game)
        game.click_until(*NEW_GAME_ITEM, in_game(NEW_GAME_SPEED), "a new game by a click")
        game.tap_until("F1", in_game(held=True), "paused")
        game.quit("the quit key")
    finally:
        game.stop()
    start = read_save(data_dir)
    rec = parse_record(start)
    y0, x0 = rec["m_swa"][6], rec["m_swa"][7]
    x1 = x0 + TRACK_CELLS - 1

    def lay(run, by_mouse):
        with open(os.path.join(data_dir, SAVE_NAME), "wb") as f:
            f.write(start)
        game = Game(program, display, data_home, workdir, run, args=MOUSE_WINDOW)
        try:
            title_screen(game)
            if by_mouse:
                game.click_until(*CONTINUE_ITEM, in_game(held=True), "continued by a click")
                game.wait_still("the continued game")
                # The right button opens the command menu; "線路", "敷設"; the anchor on the
                # cursor's cell, the far end nine cells right; "はい".
                game.click(MOUSE_W - 40, MOUSE_H // 2, button=3)
                game.click(*RAIL_ITEM)
                game.click(*LAY_ITEM)
                game.click(*cell_point(rec, y0, x0))
                game.click(*cell_point(rec, y0, x1))
                game.click(*YES_ANSWER)
            else:
                game.tap("Down")
                game.tap_until("Return", in_game(held=True), "continued by the keys")
                game.wait_still("the continued game")
                game.tap("Escape")
                game.tap("Return", 3)
                game.tap("Right", x1 - x0)
                game.tap("Return", 2)
            game.quit("the quit key")
        finally:
            game.stop()
        return read_save(data_dir)

    clicked = parse_record(lay(2, True))
    keyed = parse_record(lay(3, False))
    for x in range(x0, x1 + 1):
        check(kind(clicked, y0, x) == KIND_TRACK, f"the clicks laid no track on ({y0}, {x})")
    check(kind(clicked, y0, x0 - 1) != KIND_TRACK and kind(clicked, y0, x1 + 1) != KIND_TRACK,
          "the clicked track runs past its two end cells")
    check(clicked["m_la"][1] < rec["m_la"][1],
          f"the funds are {clicked['m_la'][1]} after the track, {rec['m_la'][1]} before")
    differ = [name for name, _, _ in RECORD_LAYOUT if clicked[name] != keyed[name]]
    check(not differ, f"the game played by the mouse differs from the keys' in {differ}: funds "
                      f"{clicked['m_la'][1]} and {keyed['m_la'][1]}")


TESTS = {"plays_a_whole_game": play, "saves_on_hangup": hangup,
         "reports_a_failed_save": failed_save, "survives_a_kill": killed, "plays_in_3d": in_3d,
         "waits_for_a_silent_service": silent_service,
         "uploads_after_a_login": upload_after_login, "ignores_a_resting_pointer": resting_pointer,
         "lays_track_with_the_mouse": mouse_track, "types_text_it_cannot_show": odd_text}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in TESTS:
        print(__doc__, file=sys.stderr)
        return 2
    program, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    workdir = tempfile.mkdtemp(prefix=f"valmore-{name}-")
    data_home = os.path.join(workdir, "data")
    os.mkdir(data_home)
    display = None
    ok = False
    try:
        display = Display(workdir)
        TESTS[name](program, display, data_home, workdir)
        ok = True
        print(f"{name}: passed")
        return 0
    except Skip as e:
        ok = True
        print(f"{name}: skipped: {e}")
        return SKIP
    except Failure as e:
        print(f"{name}: FAILED: {e} (files kept in {workdir})")
        return 1
    finally:
        if display is not None:
            display.close()
        if ok:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

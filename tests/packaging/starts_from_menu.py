#!/usr/bin/env python3
"""Starts the installed game as a desktop's menu would, in a virtual X display, and waits for
its title screen.

    starts_from_menu.py DESKTOP_FILE HIDDEN_DIR

The command is the desktop entry's Exec line, found on the PATH a Debian session has (with
/usr/games). HIDDEN_DIR (the checkout with its build trees) is covered by an empty folder for
the game where the machine allows it, so that it shows its title only if it needs nothing
from there. Exit status 0 when the title showed and the quit key ended the game cleanly, 77
when no X server can start."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "program"))
import play_test  # noqa: E402


def exec_line(desktop_file):
    """The command of the entry's Exec key, its field codes (%f, %U, ...) left out."""
    in_entry = False
    with open(desktop_file, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                in_entry = line == "[Desktop Entry]"
            elif in_entry and line.startswith("Exec="):
                return [w for w in shlex.split(line[5:]) if not w.startswith("%")]
    raise play_test.Failure(f"{desktop_file} has no Exec line")


def main():
    desktop_file, hidden = sys.argv[1], os.path.realpath(sys.argv[2])
    command = exec_line(desktop_file)
    path = os.environ.get("PATH", "") + ":/usr/local/games:/usr/games"
    program = shutil.which(command[0], path=path)
    workdir = tempfile.mkdtemp(prefix="valmore-menu-")
    data_home = os.path.join(workdir, "data")
    os.mkdir(data_home)
    display = None
    ok = False
    try:
        if program is None:
            raise play_test.Failure(f"the menu entry's command {command[0]!r} is not on {path}")
        display = play_test.Display(workdir)
        # The game sees an empty folder where the checkout and its builds are, where this
        # machine lets a process have mounts of its own (a container may not).
        hide = f"mount -t tmpfs tmpfs {shlex.quote(hidden)} && exec \"$@\""
        args = ["--mount", "--", "sh", "-c", hide, "sh"]
        if subprocess.run(["unshare", *args, "true"], stderr=subprocess.DEVNULL).returncode == 0:
            game = play_test.Game("unshare", display, data_home, workdir, 1,
                                  args=[*args, program, *command[1:]])
        else:
            print(f"{hidden} stays in sight: this machine gives no process mounts of its own")
            hidden = None
            game = play_test.Game(program, display, data_home, workdir, 1, args=command[1:])
        try:
            play_test.title_screen(game)
            game.quit("the quit key on the title")
        finally:
            game.stop()
        print(f"{program} (the menu's {' '.join(command)}) showed its title" +
              (f" with {hidden} hidden" if hidden else ""))
        ok = True
        return 0
    except play_test.Skip as e:
        print(f"skipped: {e}")
        ok = True
        return play_test.SKIP
    except play_test.Failure as e:
        print(f"FAILED: {e} (files kept in {workdir})")
        return 1
    finally:
        if display is not None:
            display.close()
        if ok:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

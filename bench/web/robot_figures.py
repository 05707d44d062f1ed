# The robot in headless Chromium: its plays on the fixed table at skill 9 and
# at the Expert level against nuvra-engine's, and how long its decisions
# take there.
#
# SPDX-License-Identifier: GPL-3.0-or-later

import statistics

import browser
import table

EXPERT = 10


def robot_figures(module_dir, engine_path, say):
    """Prints the figures; returns the names of those that missed."""
    rows = table.read_table()
    missed = []
    server = browser.Server(module_dir).start()
    chromium = browser.Browser()
    try:
        chromium.open(server.url)
        ready = chromium.wait("the robot module", lambda: chromium.js("return window.robotReady"), 60)
        if ready != "ok":
            raise AssertionError(f"the robot module did not start: {ready}")
        build_ms = chromium.js("return robotPrepareExpert()")
        say(f"bear-off table built in the browser: {build_ms:.0f} ms")
        for name, level, engine_level in (("skill 9", 9, "9"), ("Expert", EXPERT, "expert")):
            run = chromium.js("return robotMoves(arguments[0], arguments[1])",
                              [list(r) for r in rows], level)
            native = table.engine_moves(engine_path, rows, engine_level)
            same = sum(a == n for a, n in zip(run["answers"], native))
            mean = statistics.mean(run["ms"])
            say(f"plays as nuvra-engine's at {name}: {same} of {len(rows)}")
            say(f"{name} decision in the browser: mean {mean:.2f} ms, "
                f"slowest {max(run['ms']):.1f} ms, over {len(rows)} positions")
            if same != len(rows):
                missed.append(f"plays at {name}")
                for (pid, a, b), mine, theirs in zip(rows, run["answers"], native):
                    if mine != theirs:
                        say(f"  {pid} {a} {b}: browser {mine!r}, nuvra-engine {theirs!r}")
                        break
            # What a phone's browser has to carry as well as the desktop.
            if level == EXPERT and (mean > 20.0 or max(run["ms"]) > 250.0):
                missed.append("Expert decision time")
        errors = browser.uncaught_errors(chromium.logs())
        if errors:
            missed.append("robot module errors")
            say("errors in the robot's page: " + "; ".join(errors))
    finally:
        chromium.close()
        server.stop()
    return missed

# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks of the real programs under hostile conditions: traced by strace, started with junk arguments, without
a display, with the X server killed under them, and without the Liberation fonts.

    check_program.py CHECK --program PATH --edition add|sub

CHECK is one of: isolation, isolation-no-bus, isolation-no-runtime-dir, junk-args, no-display, x-server-gone,
no-liberation-fonts, session, slow-screen-reader. isolation, isolation-no-bus, isolation-no-runtime-dir,
junk-args, no-liberation-fonts, session and slow-screen-reader need DISPLAY (scripts/with-x gives one with
openbox); no-display and x-server-gone make their own conditions. session plays a short session in the program started under --wrapper
(scripts/memcheck passes valgrind) and wants exit code 0.

Only the Python standard library and the X tools xdotool, xwininfo, xprop and xwd are used, through
tests/support/kvarn_x.py (window geometry, screenshots, clicks, Xvfb); strace for the isolation checks,
dbus-daemon for a private session bus, Xvfb for x-server-gone, fc-list and the DejaVu and URW fonts for
no-liberation-fonts; slow-screen-reader plays the screen reader with AT-SPI's bus launcher and pyatspi.
"""

import argparse
import contextlib
import glob
import os
import pwd
import re
import shlex
import select
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support"))
import kvarn_x  # noqa: E402
from kvarn_x import (BTN_FACE, CLIENT_SIZE, EDITIONS, EXIT_TIMEOUT, INACTIVE_CAPTION, RED,  # noqa: E402
                     STEP_TIMEOUT, WHITE, cell_bare_point, cell_fill_point, cell_label_point, centre,
                     park_pointer, screenshot, wait_until)

# Generous: CI may run several of these on two loaded cores, and the sanitizer build is slow to start.
START_TIMEOUT = 90.0
FAULT_DEADLINE = 20.0  # a program that cannot go on must have ended by then

# Window coordinates of what the checks click.
BUTTON_HELP = centre(kvarn_x.BUTTON_HELP)
BUTTON_HELP_CLOSE = centre(kvarn_x.BUTTON_HELP_CLOSE)
BUTTON_TASKS = tuple(centre(kvarn_x.BUTTON_TASK[task]) for task in (1, 2, 3))
BUTTON_EXIT = centre(kvarn_x.BUTTON_EXIT)
HELP_PROBE = (24, 340)  # inside the help box when open, on the fill of cell (2, 0) when closed
# Task 1 has the same board in both editions: expression (0, 0) and answer (3, 3) are pair 1, the answer
# at (2, 4) belongs to pair 3, not to the expression (0, 1) of pair 2.
RIGHT_PAIR = ((0, 0), (3, 3))
WRONG_PAIR = ((0, 1), (2, 4))


class CheckFailed(Exception):
    pass


def log(text):
    print(text, flush=True)


# --- the environment ---------------------------------------------------------------------------------------


def clean_environment(home):
    """The caller's environment without anything that could choose for the program: no toolkit variables, no
    Wayland, no session bus, a private home and runtime directory (so that nothing is written to the real
    ones, and every write shows)."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("QT_") and k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                     "AT_SPI_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                                     "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_SESSION_TYPE",
                                                     "SESSION_MANAGER", "FONTCONFIG_FILE")}
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    env["HOME"] = os.path.join(home, "home")
    os.mkdir(env["HOME"], 0o700)
    env["XDG_RUNTIME_DIR"] = runtime
    return env


def without_leak_check(env, reason):
    """LeakSanitizer off for one run of a sanitizer build (a no-op for plain builds)."""
    options = env.get("ASAN_OPTIONS", "")
    env["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"
    log("leak check off: %s" % reason)
    return env


# --- the window ---------------------------------------------------------------------------------------------


def find_window(title, timeout=START_TIMEOUT, managed=True):
    pattern = "^%s$" % re.escape(title)

    def probe():
        ids = kvarn_x.run(["xdotool", "search", "--onlyvisible", "--name", pattern], check=False).split()
        return int(ids[0]) if ids else None

    window = wait_until(probe, timeout, "the window %r to be shown" % title)
    if managed:
        wait_managed(window, timeout)
    return window


def wait_managed(window, timeout):
    """Waits until the window manager has framed, placed and activated the window: a click sent earlier may
    land where the window no longer is, or be taken by the window manager."""
    last = []

    def probe():
        if kvarn_x.prop_cardinals(window, "_NET_FRAME_EXTENTS") is None or kvarn_x.active_window() != window:
            return False
        place = kvarn_x.window_geometry(window)[:2]
        stable = last == [place]
        last[:] = [place]
        return stable

    wait_until(probe, timeout, "the window manager to frame, place and activate the window")


def client_size(window):
    return tuple(kvarn_x.window_geometry(window)[2:4])


def wait_for_colours(window, expected, what, timeout=STEP_TIMEOUT):
    """expected: {(x, y): colour}; waits until every point shows its colour."""
    seen = {}

    def probe():
        img = screenshot(window)
        seen.update({p: img.pixel(*p) for p in expected})
        return all(seen[p] == c for p, c in expected.items())

    started = time.monotonic()
    try:
        wait_until(probe, timeout, what)
    except kvarn_x.Timeout as e:
        raise CheckFailed("%s; seen %s, expected %s" % (e, seen, expected))
    log("seen %s after %.2f s" % (what, time.monotonic() - started))


def click(window, point):
    # Returns once the click has arrived (kvarn_x.pointer_input says why that needs a wait under openbox).
    kvarn_x.click_in_window(window, *point)


def play(window):
    """What a pupil does in a short session: a right pair, a wrong pair, the help box opened and closed, another
    task. Each step is checked on the screen, so a step that did not arrive fails here."""
    (expr, answer), (wrong_expr, wrong_answer) = RIGHT_PAIR, WRONG_PAIR
    park_pointer()
    wait_for_colours(window, {cell_fill_point(*expr): BTN_FACE, cell_fill_point(*answer): INACTIVE_CAPTION},
                     "the board of task 1 to be painted", START_TIMEOUT)
    click(window, cell_label_point(*expr))
    click(window, cell_bare_point(*answer))
    wait_for_colours(window, {cell_fill_point(*expr): INACTIVE_CAPTION, cell_fill_point(*answer): BTN_FACE},
                     "a right pair to swap its cells' colours")
    click(window, cell_bare_point(*wrong_expr))
    click(window, cell_label_point(*wrong_answer))
    wait_for_colours(window, {cell_fill_point(*wrong_answer): RED}, "a wrong answer to turn red")
    click(window, BUTTON_HELP)
    wait_for_colours(window, {HELP_PROBE: WHITE}, "the help box to open")
    click(window, BUTTON_HELP_CLOSE)
    wait_for_colours(window, {HELP_PROBE: BTN_FACE}, "the help box to close")
    click(window, BUTTON_TASKS[1])
    wait_for_colours(window, {cell_fill_point(*expr): BTN_FACE, cell_fill_point(*wrong_answer): INACTIVE_CAPTION},
                     "task 2 to start with a fresh board")


def close_with_exit_button(window, process, timeout=EXIT_TIMEOUT):
    click(window, BUTTON_EXIT)
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise CheckFailed("the program did not end within %.0f s of a click on \"выход\"" % timeout)


def stop(process):
    if process.poll() is None:
        process.kill()
        process.wait()


# --- strace -------------------------------------------------------------------------------------------------

LINE = re.compile(r"^(?P<call>\w+)\((?P<args>.*)\)\s+=\s+(?P<ret>-?\d+|\?|0x[0-9a-f]+)(?P<rest>.*)$")
WRITE_FLAGS = re.compile(r"\bO_(WRONLY|RDWR|CREAT|TRUNC|TMPFILE|APPEND)\b")
UNIX_TARGET = re.compile(r'sa_family=AF_UNIX, sun_path=(@?)"([^"]*)"')
FAMILY = re.compile(r"\b(AF_\w+|PF_\w+)\b")
CHANGES = {"mkdir", "mkdirat", "rmdir", "unlink", "unlinkat", "rename", "renameat", "renameat2", "link",
           "linkat", "symlink", "symlinkat", "mknod", "mknodat", "truncate", "chmod", "fchmodat", "chown",
           "lchown", "fchownat", "utime", "utimes", "utimensat", "futimesat", "setxattr", "lsetxattr",
           "removexattr", "lremovexattr", "mount", "umount2", "chroot", "swapon", "swapoff", "acct"}
SERVING = {"bind", "listen", "accept", "accept4"}
NSCD_SOCKETS = {"/var/run/nscd/socket", "/run/nscd/socket"}


def read_traces(prefix):
    """{pid: [lines]} of strace -ff output files PREFIX.PID."""
    traces = {}
    for path in glob.glob(prefix + ".*"):
        pid = int(path.rsplit(".", 1)[1])
        with open(path, encoding="utf-8", errors="replace") as f:
            traces[pid] = f.read().splitlines()
    return traces


def exit_line(lines):
    for line in reversed(lines):
        if line.startswith("+++ "):
            return line
    return None


def display_socket_names(display):
    n = re.match(r"^[^:]*:(\d+)", display).group(1)
    return {("@", "/tmp/.X11-unix/X" + n), ("", "/tmp/.X11-unix/X" + n)}


def judge_trace(traces, program, env, bus_address):
    """Goes through every traced call. Returns the violations, the allowances used, and every write-open,
    change, socket and connection seen, before any allowance."""
    display = display_socket_names(env["DISPLAY"])
    # Without XDG_RUNTIME_DIR the program takes the user's own runtime folder, where there is one.
    runtime_dir = env.get("XDG_RUNTIME_DIR") or "/run/user/%d" % os.getuid()
    if bus_address:
        m = re.search(r"(?:^|;)unix:(?:[^;]*,)?(path|abstract)=([^,;]+)", bus_address)
        bus_path = ("@" if m.group(1) == "abstract" else "", m.group(2)) if m else None
        bus_reason = "the toolkit's accessibility bridge asks the session bus whether an accessibility bus runs: "
    else:
        # Given no bus, the program names the user's usual one, so that D-Bus never starts a bus of its own.
        bus_path = ("", os.path.join(runtime_dir, "bus"))
        bus_reason = ("the toolkit's accessibility bridge looks for the session bus where a desktop keeps it, "
                      "in the runtime directory: ")
    violations, allowed, seen = [], [], []
    main_pids = [pid for pid, lines in traces.items()
                 if lines and lines[0].startswith('execve("%s"' % program)]
    for pid, lines in sorted(traces.items()):
        for number, line in enumerate(lines):
            m = LINE.match(line)
            if not m:
                continue
            call, args, ret, rest = m.group("call", "args", "ret", "rest")
            where = "[pid %d] %s" % (pid, line)
            if call in ("open", "openat", "openat2", "creat"):
                if call == "creat" or WRITE_FLAGS.search(args):
                    seen.append(where)
                    violations.append("opened a file for writing: " + where)
            elif call in CHANGES:
                seen.append(where)
                if call == "mkdir" and args.startswith('"%s",' % runtime_dir) and "EEXIST" in rest:
                    allowed.append("the toolkit makes sure its runtime directory XDG_RUNTIME_DIR exists "
                                   "(mkdir, which finds it there): " + where)
                elif call == "mkdir" and args.startswith('"/dev/null/') and "ENOTDIR" in rest:
                    allowed.append("without a runtime directory the toolkit's lookup of one is pointed where "
                                   "nothing can be made (mkdir, which fails): " + where)
                else:
                    violations.append("changed the file system: " + where)
            elif call in ("socket", "socketpair"):
                seen.append(where)
                family = FAMILY.search(args)
                if not family or family.group(1) not in ("AF_UNIX", "PF_UNIX", "AF_LOCAL"):
                    violations.append("opened a socket other than a local one: " + where)
            elif call in ("connect", "sendto", "sendmsg") and "sa_family" in args:
                seen.append(where)
                target = UNIX_TARGET.search(args)
                if target and (target.group(1), target.group(2)) in display:
                    allowed.append("the display connection: " + where)
                elif target and target.group(2) in NSCD_SOCKETS and not target.group(1):
                    allowed.append("glibc asks its name service cache (nscd), if one runs, for a user or "
                                   "group entry; a read-only query: " + where)
                elif target and bus_path and (target.group(1), target.group(2)) == bus_path:
                    allowed.append(bus_reason + where)
                else:
                    violations.append("connected to something other than the display: " + where)
            elif call in SERVING:
                seen.append(where)
                violations.append("offered a socket to others: " + where)
            elif call in ("execve", "execveat"):
                if not (pid in main_pids and number == 0):
                    seen.append(where)
                    violations.append("started another program: " + where)
            elif call in ("fork", "vfork") or (call in ("clone", "clone3") and "CLONE_THREAD" not in args):
                seen.append(where)
                violations.append("started a process: " + where)
    return violations, allowed, seen


@contextlib.contextmanager
def private_session_bus(env, workdir):
    """A session bus daemon of this check's own, as a desktop session has one; its address goes into env."""
    path = os.path.join(workdir, "session-bus")
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + path,
                               "--print-address=1"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    try:
        # The daemon prints its address once it listens.
        ready, _, _ = select.select([daemon.stdout], [], [], START_TIMEOUT)
        address = daemon.stdout.readline().decode().strip() if ready else ""
        if not address:
            raise CheckFailed("the private session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        log("private session bus: %s" % address)
        yield address
    finally:
        stop(daemon)


def end_traced(prefix):
    """Ends every traced process that has not ended yet: the program and whatever it started, all for this
    check alone. Returns their pids."""
    alive = [pid for pid, lines in read_traces(prefix).items() if not exit_line(lines)]
    for pid in alive:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass  # a thread of a process already ended, or gone by itself meanwhile
    return alive


def run_traced(program, title, env, workdir):
    """Runs the program under strace, plays a short session, closes it with "выход" and judges the trace."""
    prefix = os.path.join(workdir, "trace")
    # strace follows every thread and process the program makes; one file per pid keeps lines whole.
    command = ["strace", "-ff", "-q", "-s", "256", "-e", "trace=%file,%network,%process", "-o", prefix, "--",
               program]
    log("running: %s" % " ".join(command))
    tracer = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        window = find_window(title)
        play(window)
        click(window, BUTTON_EXIT)
        # The program has ended when its own trace says so; the tracer ends only once every process the
        # program started has ended as well.
        ended = wait_until(lambda: [exit_line(lines) for pid, lines in read_traces(prefix).items()
                                    if lines and lines[0].startswith('execve("%s"' % program)
                                    and exit_line(lines)],
                           EXIT_TIMEOUT, "the program to end after a click on \"выход\"")
        try:
            tracer.wait(EXIT_TIMEOUT)
            lingering = []
        except subprocess.TimeoutExpired:
            lingering = end_traced(prefix)
            tracer.wait(EXIT_TIMEOUT)
    finally:
        if tracer.poll() is None:
            end_traced(prefix)
        stop(tracer)
    err = tracer.communicate()[1]
    traces = read_traces(prefix)
    violations, allowed, seen = judge_trace(traces, program, env, env.get("DBUS_SESSION_BUS_ADDRESS"))
    for pid in lingering:
        violations.append("process %d, started by the program, outlived it: %s"
                          % (pid, (traces.get(pid) or ["?"])[0]))
    if ended[0] != "+++ exited with 0 +++":
        violations.append("the program did not end with exit code 0: %s" % ended[0])
    log("%d processes and threads traced, %d calls" % (len(traces), sum(len(v) for v in traces.values())))
    log("every write-open, change, socket and connection seen (before allowances):")
    for line in seen or ["(none)"]:
        log("  " + line)
    log("allowed:")
    for line in allowed or ["(none)"]:
        log("  " + line)
    if err.strip():
        log("stderr:\n" + err.decode(errors="replace"))
    if violations:
        raise CheckFailed("the program reached outside itself:\n  " + "\n  ".join(violations))
    return err.decode(errors="replace")


def check_isolation(args, workdir):
    # The program writes no file, makes no directory, opens no connection but its display's and the desktop
    # session bus's, and starts no other program, on a desktop that has a session bus.
    env = clean_environment(workdir)
    env = without_leak_check(env, "LeakSanitizer cannot stop the world under ptrace")
    with private_session_bus(env, workdir):
        run_traced(args.program, EDITIONS[args.edition].title, env, workdir)


def check_isolation_no_bus(args, workdir):
    # Without any session bus the program still writes nothing, connects to nothing but its display (and looks
    # for the bus in its usual place) and starts no other program: D-Bus must not start a bus of its own.
    env = clean_environment(workdir)
    env = without_leak_check(env, "LeakSanitizer cannot stop the world under ptrace")
    run_traced(args.program, EDITIONS[args.edition].title, env, workdir)


def check_isolation_no_runtime_dir(args, workdir):
    # Without XDG_RUNTIME_DIR (a login without a desktop session, su) the program still writes nothing and says
    # nothing: no "XDG_RUNTIME_DIR not set" on stderr, no $TMPDIR/runtime-<user> made for it.
    env = clean_environment(workdir)
    env = without_leak_check(env, "LeakSanitizer cannot stop the world under ptrace")
    del env["XDG_RUNTIME_DIR"]
    temp = os.path.join(workdir, "tmp")
    os.mkdir(temp, 0o700)
    env["TMPDIR"] = temp
    shared_runtime = "/tmp/runtime-%s" % pwd.getpwuid(os.getuid()).pw_name
    shared_before = os.path.exists(shared_runtime)
    err = run_traced(args.program, EDITIONS[args.edition].title, env, workdir)
    problems = []
    if err.strip():
        problems.append("the program wrote to stderr: %r" % err.strip())
    if os.listdir(temp):
        problems.append("the program made %s in TMPDIR" % ", ".join(sorted(os.listdir(temp))))
    if not shared_before and os.path.exists(shared_runtime):
        problems.append("%s was made during the run" % shared_runtime)
    if problems:
        raise CheckFailed("without XDG_RUNTIME_DIR: " + "; ".join(problems))


# --- the other checks ---------------------------------------------------------------------------------------


def start_and_close(program, title, argv, env):
    process = subprocess.Popen([program] + argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        window = find_window(title)
        size = client_size(window)
        rc = close_with_exit_button(window, process)
    finally:
        stop(process)
    out, err = process.communicate()
    return rc, size, out.decode(errors="replace"), err.decode(errors="replace")


def check_junk_args(args, workdir):
    # Command-line arguments, the toolkit's own options among them, change nothing: the window still comes up
    # on the X display, looks the same and closes with exit code 0.
    env = clean_environment(workdir)
    junk = ["--help", "-platform", "offscreen", "-style", "fusion", "--foo"]
    title = EDITIONS[args.edition].title
    plain = start_and_close(args.program, title, [], env)
    describe = "exit %d, client area %s, stdout %r, stderr %r"
    log("without arguments: " + describe % plain)
    with_junk = start_and_close(args.program, title, junk, env)
    log("with %s: " % " ".join(junk) + describe % with_junk)
    if with_junk[0] != 0:
        raise CheckFailed("with arguments the program ended with %d, not 0" % with_junk[0])
    if with_junk[1] != CLIENT_SIZE or plain[1] != CLIENT_SIZE:
        raise CheckFailed("client area %s with arguments, %s without; designed %s"
                          % (with_junk[1], plain[1], CLIENT_SIZE))
    if with_junk[2] or with_junk[3] != plain[3]:
        raise CheckFailed("the arguments changed what the program prints")


def check_no_display(args, workdir):
    # With no display at all, or one that is not there, the program ends at once with the toolkit's message and
    # a failure exit code: no crash, no core, no hang.
    env = clean_environment(workdir)
    env.pop("DISPLAY", None)
    used = {os.path.basename(p)[1:] for p in glob.glob("/tmp/.X11-unix/X*")}
    absent = next(str(n) for n in range(4242, 5000) if str(n) not in used)
    failures = []
    for case, display in (("DISPLAY unset", None), ("DISPLAY=:%s, no server there" % absent, ":" + absent)):
        run_env = dict(env)
        if display:
            run_env["DISPLAY"] = display
        started = time.monotonic()
        try:
            p = subprocess.run([args.program], env=run_env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=FAULT_DEADLINE)
        except subprocess.TimeoutExpired:
            failures.append("%s: still running after %.0f s" % (case, FAULT_DEADLINE))
            continue
        took = time.monotonic() - started
        err = p.stderr.decode(errors="replace")
        first = err.splitlines()[0] if err else ""
        log("%s: exit %d after %.2f s; stderr:\n%s" % (case, p.returncode, took, err))
        if p.returncode < 0:
            failures.append("%s: killed by signal %s" % (case, signal.Signals(-p.returncode).name))
        elif p.returncode == 0:
            failures.append("%s: exit code 0" % case)
        if "could not connect to display" not in first:
            failures.append("%s: the first line is not the toolkit's message: %r" % (case, first))
        if "Sanitizer" in err or "runtime error" in err:
            failures.append("%s: a sanitizer report" % case)
    if failures:
        raise CheckFailed("\n  ".join(failures))


def check_x_server_gone(args, workdir):
    # When the X server goes away under the running program, it ends by itself within the deadline, with a
    # failure exit code and without a crash or a core.
    env = clean_environment(workdir)
    # The toolkit ends the process with exit() from inside the event loop; nothing is unwound, so everything
    # still alive would count as leaked.
    env = without_leak_check(env, "the toolkit exits from inside its event loop when the display goes")
    server, display = kvarn_x.start_xvfb(os.path.join(workdir, "xvfb.log"), START_TIMEOUT)
    env["DISPLAY"] = display
    os.environ["DISPLAY"] = display  # for the X tools this script runs
    program = None
    try:
        program = subprocess.Popen([args.program], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        window = find_window(EDITIONS[args.edition].title, managed=False)  # no window manager here
        wait_for_colours(window, {cell_fill_point(0, 0): BTN_FACE}, "the board to be painted", START_TIMEOUT)
        server.kill()
        server.wait()
        killed = time.monotonic()
        try:
            rc = program.wait(FAULT_DEADLINE)
        except subprocess.TimeoutExpired:
            raise CheckFailed("the program still runs %.0f s after its X server was killed" % FAULT_DEADLINE)
        took = time.monotonic() - killed
    finally:
        if program is not None:
            stop(program)
        stop(server)
    out, err = program.communicate()
    err = err.decode(errors="replace")
    log("X server killed: the program ended %.2f s later with exit code %d; stderr:\n%s" % (took, rc, err))
    if rc < 0:
        raise CheckFailed("killed by signal %s" % signal.Signals(-rc).name)
    if rc == 0:
        raise CheckFailed("exit code 0 although the display is gone")
    if "Sanitizer" in err or "runtime error" in err:
        raise CheckFailed("a sanitizer report")


# Font set-ups without any metric twin of Arial and Times New Roman, each with the system's own rules
# (/etc/fonts/conf.d: aliases, substitutions, hinting) over a single folder of fonts.
FONT_SETUPS = {
    "DejaVu only": "/usr/share/fonts/truetype/dejavu",
    "URW only": "/usr/share/fonts/opentype/urw-base35",
}
TWINS = ("Liberation", "Arimo", "Tinos")
LABEL_BAND = (39, 61)  # rows of the cell labels inside their cell
CREDIT_BAND = (8, 29)  # rows of the credit line in the window
EXPRESSION_CELLS = [cell for cell in kvarn_x.CELLS if kvarn_x.role(*cell) == kvarn_x.EXPRESSION]


def is_ink(colour):
    # Text is drawn in black on light fills; antialiased edges are lighter, their cores dark.
    return sum(colour) < 3 * 128


def ink_in(img, x0, x1, y0, y1):
    """[(x, y)] of the ink pixels in the half-open area."""
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if is_ink(img.pixel(x, y))]


def has_comma(ink):
    """Whether some glyph reaches at least two rows below the line's baseline, as a comma does and a full stop
    does not. The baseline is where most columns of ink end."""
    bottoms = {}
    for x, y in ink:
        bottoms[x] = max(y, bottoms.get(x, y))
    rows = sorted(bottoms.values())
    baseline = rows[len(rows) // 2]
    return any(bottom >= baseline + 2 for bottom in rows)


def check_ink(img, task):
    """What is wrong with the texts of the board shown: a cell text that reaches its cell's edge (and so is cut
    there), an expression without a comma's descender, or (looked at with task 1) a credit line that reaches the
    window's edge."""
    faults = []
    for cells, kind in ((EXPRESSION_CELLS, "expression"), (kvarn_x.ANSWER_CELLS, "answer")):
        for row, col in cells:
            left, top, right, _ = kvarn_x.cell_rect(row, col)
            width = right - left + 1
            band = (top + LABEL_BAND[0], top + LABEL_BAND[1])
            ink = ink_in(img, left + 1, right, *band)
            where = "task %d, %s cell (%d, %d)" % (task, kind, row, col)
            if not ink:
                faults.append("%s shows no text" % where)
                continue
            xs = [x - left for x, _ in ink]
            # A text cut by its cell's frame has ink right up to it; a designed one keeps 12 px or more.
            if min(xs) < 4 or max(xs) > width - 5:
                faults.append("%s: text from x %d to %d of a %d px cell" % (where, min(xs), max(xs), width))
            if kind == "expression" and not has_comma(ink):
                faults.append("%s: its decimal commas read as full stops" % where)
    credit = ink_in(img, 700, CLIENT_SIZE[0], *CREDIT_BAND) if task == 1 else [(0, 0)]
    if not credit:
        faults.append("the credit line shows no text")
    elif max(x for x, _ in credit) > CLIENT_SIZE[0] - 4:
        faults.append("the credit line runs to x %d of a %d px window" % (max(x for x, _ in credit), CLIENT_SIZE[0]))
    return faults


def check_no_liberation_fonts(args, workdir):
    # Without the Liberation fonts or any other metric twin of the design's faces, the texts still fit and read
    # right: every cell text of every task inside its cell, expressions with commas that read as commas, the
    # credit line inside the window; the program reacts to clicks as designed and closes normally.
    failures = []
    for setup, folder in FONT_SETUPS.items():
        if not os.path.isdir(folder):
            raise CheckFailed("%s: %s is missing (scripts/setup installs it)" % (setup, folder))
        env = clean_environment(tempfile.mkdtemp(dir=workdir))
        conf = os.path.join(workdir, "fonts-%s.conf" % setup.split()[0].lower())
        with open(conf, "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                    "<fontconfig>\n  <dir>%s</dir>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                    "  <cachedir>%s</cachedir>\n</fontconfig>\n" % (folder, os.path.join(workdir, "fc-cache")))
        env["FONTCONFIG_FILE"] = conf
        families = subprocess.run(["fc-list", ":", "family"], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, timeout=STEP_TIMEOUT).stdout.decode()
        if any(twin in families for twin in TWINS) or not families.strip():
            raise CheckFailed("%s: the private font configuration does not do what it should: %r" % (setup, families))
        log("%s: font families %s" % (setup, ", ".join(sorted(set(families.split("\n")) - {""}))))
        process = subprocess.Popen([args.program], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            window = find_window(EDITIONS[args.edition].title)
            if client_size(window) != CLIENT_SIZE:
                raise CheckFailed("%s: client area %s, designed %s" % (setup, client_size(window), CLIENT_SIZE))
            for task, button in enumerate(BUTTON_TASKS, start=1):
                click(window, button)
                wait_for_colours(window, {cell_fill_point(0, 0): BTN_FACE}, "task %d to be shown" % task)
                faults = check_ink(screenshot(window), task)
                failures += ["%s: %s" % (setup, fault) for fault in faults]
                log("%s, task %d: %s" % (setup, task, "; ".join(faults) or "every text fits and reads right"))
            click(window, BUTTON_TASKS[0])
            play(window)
            rc = close_with_exit_button(window, process)
        finally:
            stop(process)
        err = process.communicate()[1].decode(errors="replace")
        log("%s: exit %d; stderr %r" % (setup, rc, err))
        if rc != 0:
            failures.append("%s: exit code %d" % (setup, rc))
    if failures:
        raise CheckFailed("\n  ".join(failures))


def check_slow_screen_reader(args, workdir):
    # A screen reader that answers for a key later than Qt's AT-SPI bridge waits (100 ms), as Orca does now and
    # then in a long session, is no fault of the program: the keys go on to the window, the program writes
    # nothing on stderr, and it closes with exit code 0.
    env = clean_environment(workdir)
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    with private_session_bus(env, workdir):
        # The reader below lives in this process, on the same session bus as the program.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        try:
            import pyatspi
            from gi.repository import GLib
        except ImportError as e:
            raise CheckFailed("no AT-SPI client for the screen reader's part (scripts/setup installs "
                              "python3-pyatspi): %s" % e)
        launcher = kvarn_x.start_accessibility_bus(START_TIMEOUT)
        process = None
        try:
            answered, focused = [], []

            def slow_answer(event):
                answered.append(event.event_string)
                time.sleep(0.3)
                return False

            def focus_moved(event):
                if event.detail1:
                    focused.append(event.source_name)

            # The bridge hands keys to the registry only while some reader listens for events.
            pyatspi.Registry.registerEventListener(focus_moved, "object:state-changed:focused")
            pyatspi.Registry.registerKeystrokeListener(slow_answer, mask=pyatspi.allModifiers(),
                                                       kind=(pyatspi.KEY_PRESSED_EVENT,),
                                                       synchronous=True, preemptive=True)
            process = subprocess.Popen([args.program], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            window = find_window(EDITIONS[args.edition].title)
            context = GLib.MainContext.default()
            while context.pending():
                context.iteration(False)
            del focused[:]
            keys = subprocess.Popen(["xdotool", "key", "--window", str(window), "--delay", "100",
                                     "Tab", "Tab", "Tab", "Tab"])

            def answer_pending():
                while context.pending():
                    context.iteration(False)
                return len(answered) >= 4 and len(focused) >= 4 and keys.poll() is not None

            wait_until(answer_pending, START_TIMEOUT, "four keys to reach the screen reader and move the focus",
                       alive=process)
            log("the screen reader answered for %s, 0.3 s each; the focus went to %s"
                % (", ".join(answered), ", ".join(repr(name) for name in focused)))
            # Past the bridge's wait for the last answer, then the program is closed as a pupil closes it.
            end = time.monotonic() + 0.5
            while time.monotonic() < end:
                answer_pending()
                time.sleep(0.02)
            rc = close_with_exit_button(window, process)
        finally:
            if process is not None:
                stop(process)
            kvarn_x.stop_process(launcher)
    out, err = process.communicate()
    err = err.decode(errors="replace")
    log("exit %d; stderr %r" % (rc, err))
    if rc != 0:
        raise CheckFailed("exit code %d" % rc)
    if out or err:
        raise CheckFailed("the program wrote %r on stdout and %r on stderr" % (out, err))


def check_session(args, workdir):
    # A short session of clicks on the real window, under the given wrapper, ends with exit code 0.
    env = clean_environment(workdir)
    command = shlex.split(args.wrapper) + [args.program]
    log("running: %s" % " ".join(command))
    # With a private session bus, as on a desktop.
    with private_session_bus(env, workdir):
        process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            window = find_window(EDITIONS[args.edition].title)
            play(window)
            rc = close_with_exit_button(window, process, START_TIMEOUT)
        finally:
            stop(process)
    err = process.communicate()[1].decode(errors="replace")
    if rc != 0:
        raise CheckFailed("exit code %d; stderr:\n%s" % (rc, err))


CHECKS = {
    "isolation": check_isolation,
    "isolation-no-bus": check_isolation_no_bus,
    "isolation-no-runtime-dir": check_isolation_no_runtime_dir,
    "junk-args": check_junk_args,
    "no-display": check_no_display,
    "x-server-gone": check_x_server_gone,
    "no-liberation-fonts": check_no_liberation_fonts,
    "session": check_session,
    "slow-screen-reader": check_slow_screen_reader,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("--program", required=True)
    parser.add_argument("--edition", required=True, choices=sorted(EDITIONS))
    parser.add_argument("--wrapper", default="", help="session: command words to start the program with")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="kvarn-stress-") as workdir:
        try:
            CHECKS[args.check](args, workdir)
        except (CheckFailed, kvarn_x.Timeout, RuntimeError) as e:
            log("FAIL %s (%s): %s" % (args.check, args.edition, e))
            return 1
    log("PASS %s (%s) in %.1f s" % (args.check, args.edition, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())

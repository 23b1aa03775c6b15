// SPDX-License-Identifier: GPL-3.0-or-later
/*
 * Starts a program and watches it from the X server's side: when its top-level window maps, when the first
 * pixels reach it and when its whole area has been painted (X DAMAGE), how much memory it took at its peak,
 * and whether it stays quiet (no CPU, no drawing) while nobody touches it. Then it closes the window the way
 * the close box does and waits for the program to end.
 *
 *   kvarn_paint_probe [--timeout S] [--settle MS] [--idle S] -- PROGRAM [ARGS...]
 *
 * The program's window is the first top-level window whose _NET_WM_PID is the started process. Prints one
 * line of key=value pairs; times are milliseconds from just before the fork.
 */
#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

// Follows one started process through fixed phases, in a loop that drains X events, reaps the
// child and checks the clock. New windows enter a shared candidate table; the first one mapped
// with the child's pid becomes the target, and its damage reports fill a coverage map until each
// pixel has been painted. That ends the wait for a frame; the program then settles, is measured
// idle and is asked to close. The connection and the atoms are file-wide and must be set up before
// windows are watched.
enum
{
    kMaxCandidates = 64,
};

// An entry keeps its slot until the probe ends, so a pointer to it, such as the frame's target,
// stays valid while further windows are added.
struct Candidate
{
    xcb_window_t window;
    xcb_damage_damage_t damage;
    uint32_t pid; /* _NET_WM_PID, 0 while unknown */
};

static xcb_connection_t *conn;
static xcb_atom_t atomNetWmPid, atomWmProtocols, atomWmDeleteWindow;
static struct Candidate candidates[kMaxCandidates];
static int candidateCount;

// The monotonic clock does not jump when the wall clock is set; 2 s and 500000000 ns give 2500 ms.
static double NowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Ends the probe with status 2 and no result line; status 1 is for a run that printed ok=0.
static void Fail(const char *what)
{
    fprintf(stderr, "paint_probe: %s\n", what);
    exit(2);
}

static xcb_atom_t Atom(const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, (uint16_t)strlen(name), name), NULL);
    if (reply == NULL)
        Fail("cannot intern an atom");
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

// Asks for one 32-bit item and accepts only a reply of exactly 4 bytes. A window without the
// property, or already gone, gives 0.
static uint32_t WindowPid(xcb_window_t window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, window, atomNetWmPid, XCB_ATOM_CARDINAL, 0, 1), NULL);
    uint32_t pid = 0;
    if (reply != NULL && xcb_get_property_value_length(reply) == 4)
        memcpy(&pid, xcb_get_property_value(reply), 4);
    free(reply);
    return pid;
}

static struct Candidate *FindCandidate(xcb_window_t window)
{
    for (int i = 0; i < candidateCount; ++i)
        if (candidates[i].window == window)
            return &candidates[i];
    return NULL;
}

/* Every new top-level window may be the program's: watch it from its creation, so that no paint is missed
 * however quickly the program draws after mapping. */
static void AddCandidate(xcb_window_t window)
{
    // A full table ignores further windows, and a known window is not watched twice.
    if (candidateCount == kMaxCandidates || FindCandidate(window) != NULL)
        return;
    struct Candidate *c = &candidates[candidateCount++];
    c->window = window;
    // The two requests below are only queued; the round trip inside WindowPid sends them out.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(conn, window, XCB_CW_EVENT_MASK, &mask);
    c->damage = xcb_generate_id(conn);
    xcb_damage_create(conn, c->damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    /* The property may have been set before the selection above took effect. */
    c->pid = WindowPid(window);
}

/* /proc/<pid>/status line "Key:   123 kB" as a number, -1 if missing. */
static long StatusKb(pid_t pid, const char *key)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *file = fopen(path, "r");
    if (file == NULL)
        return -1;
    char line[256];
    long value = -1;
    const size_t keyLength = strlen(key);
    while (fgets(line, sizeof line, file) != NULL) {
        // The colon check keeps a key from matching a longer name that begins with it. strtol
        // skips the blanks and stops at the unit: "VmRSS:   5120 kB" gives 5120.
        if (strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            value = strtol(line + keyLength + 1, NULL, 10);
            break;
        }
    }
    fclose(file);
    return value;
}

/* utime + stime of all threads, in clock ticks. */
static long CpuTicks(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *file = fopen(path, "r");
    if (file == NULL)
        return -1;
    char text[1024];
    const size_t length = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[length] = '\0';
    /* The command name may hold spaces and parentheses: fields are counted after its last ')'. */
    const char *rest = strrchr(text, ')');
    if (rest == NULL)
        return -1;
    unsigned long utime = 0, stime = 0;
    // rest + 2 steps over the parenthesis and the space to the state, field 3. Skipping that and
    // the ten numbers after it, fields 4 to 13, leaves utime and stime, fields 14 and 15.
    if (sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return (long)(utime + stime);
}

/* Time on a CPU of all threads, in nanoseconds: finer than the ticks above. */
static long long CpuNs(pid_t pid)
{
    clockid_t clock;
    struct timespec ts;
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return -1;
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// What is learned about the target window. The three times are NowMs readings, negative until
// their event has happened; width and height are the size the coverage map was made for.
struct Frame
{
    struct Candidate *target;
    double mapMs;
    double firstDamageMs;
    double fullMs;
    long damageEvents;
    long idleDamage;
    int width, height;
    unsigned char *covered; /* one byte a pixel: painted at least once since the map */
    long coveredCount;
};

// Adds one damaged rectangle to the coverage map. A changed window size starts an empty map, since
// the old rows no longer line up. A pixel painted twice counts once, which keeps coveredCount
// comparable with width times height.
static void MarkPainted(struct Frame *f, const xcb_rectangle_t *area, const xcb_rectangle_t *geometry)
{
    if (f->covered == NULL || f->width != geometry->width || f->height != geometry->height) {
        free(f->covered);
        f->width = geometry->width;
        f->height = geometry->height;
        f->covered = calloc((size_t)f->width * (size_t)f->height, 1);
        f->coveredCount = 0;
        if (f->covered == NULL)
            Fail("out of memory");
    }
    // Clipping keeps the writes inside the map: in a window 100 wide, x = 90 with width 20 ends at
    // 100, not 110, and x = -5 with width 20 covers columns 0 to 14.
    const int x0 = area->x < 0 ? 0 : area->x;
    const int y0 = area->y < 0 ? 0 : area->y;
    const int x1 = area->x + area->width > f->width ? f->width : area->x + area->width;
    const int y1 = area->y + area->height > f->height ? f->height : area->y + area->height;
    for (int y = y0; y < y1; ++y) {
        unsigned char *row = f->covered + (size_t)y * (size_t)f->width;
        for (int x = x0; x < x1; ++x) {
            f->coveredCount += row[x] == 0;
            row[x] = 1;
        }
    }
}

// Sorts one event into the candidate table or the frame. Other event types, and errors from
// requests on a vanished window (type 0), match no branch and are dropped.
static void HandleEvent(struct Frame *f, const xcb_generic_event_t *event, uint8_t damageBase,
                        xcb_window_t root, pid_t child, int idle, double now)
{
    // The top bit marks an event sent by SendEvent; the other seven hold the type.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
        const xcb_create_notify_event_t *e = (const xcb_create_notify_event_t *)event;
        // Override-redirect windows, such as menus and tooltips, bypass the window manager and are
        // not candidates.
        if (e->parent == root && !e->override_redirect)
            AddCandidate(e->window);
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const xcb_property_notify_event_t *e = (const xcb_property_notify_event_t *)event;
        struct Candidate *c = FindCandidate(e->window);
        if (c != NULL && e->atom == atomNetWmPid)
            c->pid = WindowPid(e->window);
    } else if (type == XCB_MAP_NOTIFY) {
        const xcb_map_notify_event_t *e = (const xcb_map_notify_event_t *)event;
        struct Candidate *c = FindCandidate(e->window);
        // A map is reported through the root's selection and through the window's own; only the
        // latter has event equal to window. Once a target is set, later windows do not replace it.
        if (f->target == NULL && c != NULL && e->event == e->window) {
            if (c->pid == 0)
                c->pid = WindowPid(c->window);
            if (c->pid == (uint32_t)child) {
                f->target = c;
                f->mapMs = now;
            }
        }
    } else if (type == damageBase + XCB_DAMAGE_NOTIFY) {
        // The server assigns the extension's event numbers at run time, hence the base passed in.
        // Reports for other windows, or before the target is known, are not counted.
        const xcb_damage_notify_event_t *e = (const xcb_damage_notify_event_t *)event;
        if (f->target == NULL || e->drawable != f->target->window)
            return;
        ++f->damageEvents;
        if (idle)
            ++f->idleDamage;
        if (f->firstDamageMs < 0)
            f->firstDamageMs = now;
        MarkPainted(f, &e->area, &e->geometry);
        // Set once: a later resize empties the map but leaves this time alone.
        if (f->fullMs < 0 && f->coveredCount == (long)f->width * f->height)
            f->fullMs = now;
    }
}

/* Pixels that differ from the top-left one: 0 for a window that shows one plain colour. */
static long DifferentPixels(xcb_window_t window, int width, int height)
{
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        conn,
        xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, (uint16_t)width, (uint16_t)height, ~0u),
        NULL);
    if (image == NULL)
        return -1;
    long count = -1;
    const int length = xcb_get_image_data_length(image);
    // Only images with 4 bytes a pixel are compared; others leave -1. The count is relative to the
    // corner, so a single black corner in a white window of 100 x 50 gives 4999, not 1.
    if (image->depth >= 24 && length >= width * height * 4) {
        const uint32_t *pixels = (const uint32_t *)xcb_get_image_data(image);
        const uint32_t first = pixels[0] & 0xffffff;
        count = 0;
        for (long i = 0; i < (long)width * height; ++i)
            count += (pixels[i] & 0xffffff) != first;
    }
    free(image);
    return count;
}

// With an empty event mask the server delivers the message to the client that created the window.
// The flush is needed because no reply is awaited here that would push the request out.
static void SendClose(xcb_window_t window)
{
    xcb_client_message_event_t message;
    memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atomWmProtocols;
    message.data.data32[0] = atomWmDeleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(conn, 0, window, XCB_EVENT_MASK_NO_EVENT, (const char *)&message);
    xcb_flush(conn);
}

// A death by signal is shown the way shells do: SIGKILL gives 128 + 9 = 137.
static int ExitCode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

static void Usage(void)
{
    fprintf(stderr, "usage: kvarn_paint_probe [--timeout S] [--settle MS] [--idle S] -- PROGRAM [ARGS...]\n");
    exit(2);
}

int main(int argc, char **argv)
{
    double timeoutS = 20, settleMs = 300, idleS = 0;
    int first = 1;
    // Each option takes the next argument as its value, and the program must follow "--". With
    // "--idle 5 -- prog", first goes from 1 over the value to 3, finds "--" and stops at 4, the
    // program's name.
    for (; first < argc; ++first) {
        if (strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
        if (first + 1 >= argc)
            Usage();
        if (strcmp(argv[first], "--timeout") == 0)
            timeoutS = atof(argv[++first]);
        else if (strcmp(argv[first], "--settle") == 0)
            settleMs = atof(argv[++first]);
        else if (strcmp(argv[first], "--idle") == 0)
            idleS = atof(argv[++first]);
        else
            Usage();
    }
    if (first >= argc)
        Usage();

    int screenNo = 0;
    conn = xcb_connect(NULL, &screenNo);
    if (xcb_connection_has_error(conn))
        Fail("cannot open the display");
    // Keeps the started program from inheriting the probe's X connection across exec.
    fcntl(xcb_get_file_descriptor(conn), F_SETFD, FD_CLOEXEC);
    const xcb_query_extension_reply_t *damageExt = xcb_get_extension_data(conn, &xcb_damage_id);
    if (damageExt == NULL || !damageExt->present)
        Fail("the X server has no DAMAGE extension");
    // DAMAGE expects this version exchange before its other requests; the answer itself is not
    // used.
    free(xcb_damage_query_version_reply(conn, xcb_damage_query_version(conn, 1, 1), NULL));
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNo; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    atomNetWmPid = Atom("_NET_WM_PID");
    atomWmProtocols = Atom("WM_PROTOCOLS");
    atomWmDeleteWindow = Atom("WM_DELETE_WINDOW");
    // Selected before the fork, and confirmed by the checked request, so that the program cannot
    // create a window unnoticed.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected =
        xcb_change_window_attributes_checked(conn, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_generic_error_t *error = xcb_request_check(conn, selected);
    if (error != NULL)
        Fail("cannot watch the root window");

    const double startMs = NowMs();
    const pid_t child = fork();
    if (child < 0)
        Fail("fork failed");
    if (child == 0) {
        /* The program must not outlive the probe, whatever ends the probe. */
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Returns only on failure. _exit then leaves the child without running the exit handlers
        // it shares with the probe.
        execvp(argv[first], argv + first);
        fprintf(stderr, "paint_probe: cannot run %s: %s\n", argv[first], strerror(errno));
        _exit(127);
    }

    // Fields not named start at zero, so covered is NULL and the first damage report allocates the
    // map.
    struct Frame frame = {.target = NULL, .mapMs = -1, .firstDamageMs = -1, .fullMs = -1};
    enum
    {
        WaitFrame,
        Settle,
        Idle,
        Closing,
    } phase = WaitFrame;
    double phaseEnd = startMs + timeoutS * 1e3;
    long idleTicks = -1, hwmKb = -1, rssKb = -1, differentPixels = -1;
    long long idleNs = -1, idleNsStart = 0;
    long idleTicksStart = 0;
    int status = 0, exited = 0, failed = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    const int fd = xcb_get_file_descriptor(conn);

    for (;;) {
        struct pollfd pfd = {.fd = fd, .events = POLLIN};
        // The 20 ms limit lets deadlines and the child's end be noticed without X traffic. It also
        // covers events xcb has already read while waiting for a reply, which would not wake poll.
        poll(&pfd, 1, 20);
        xcb_generic_event_t *event;
        while ((event = xcb_poll_for_event(conn)) != NULL) {
            HandleEvent(&frame, event, damageExt->first_event, root, child, phase == Idle, NowMs());
            free(event);
        }
        if (xcb_connection_has_error(conn))
            Fail("lost the display");
        // Once reaped, the child must not be waited for again; status and usage keep what this
        // call stored.
        if (!exited && wait4(child, &status, WNOHANG, &usage) == child)
            exited = 1;
        const double now = NowMs();
        if (exited && phase != Closing) {
            fprintf(stderr, "paint_probe: the program ended before it was closed\n");
            failed = 1;
            break;
        }
        // Tested before the deadline, so a frame completed in the same pass still counts. The
        // image is fetched after fullMs is fixed and adds nothing to it.
        if (phase == WaitFrame && frame.fullMs >= 0) {
            differentPixels = DifferentPixels(frame.target->window, frame.width, frame.height);
            phase = Settle;
            phaseEnd = now + settleMs;
        } else if (phase == WaitFrame && now >= phaseEnd) {
            fprintf(stderr, "paint_probe: no complete frame within %g s\n", timeoutS);
            failed = 1;
            break;
        } else if (phase == Settle && now >= phaseEnd) {
            // Baselines taken after settling keep trailing start-up work out of the idle figures.
            // With the default idle time of 0, the next pass ends the phase.
            idleTicksStart = CpuTicks(child);
            idleNsStart = CpuNs(child);
            frame.idleDamage = 0;
            phase = Idle;
            phaseEnd = now + idleS * 1e3;
        } else if (phase == Idle && now >= phaseEnd) {
            const long ticks = CpuTicks(child);
            const long long ns = CpuNs(child);
            // A failed reading at either end gives -1 rather than a false difference; 12 ticks,
            // then 15, give 3.
            idleTicks = ticks < 0 || idleTicksStart < 0 ? -1 : ticks - idleTicksStart;
            idleNs = ns < 0 || idleNsStart < 0 ? -1 : ns - idleNsStart;
            /* The peak so far, before closing adds whatever tearing down takes. */
            hwmKb = StatusKb(child, "VmHWM");
            rssKb = StatusKb(child, "VmRSS");
            SendClose(frame.target->window);
            phase = Closing;
            phaseEnd = now + 5e3;
        } else if (phase == Closing && exited) {
            // The program's exit code does not affect ok; it is printed beside it.
            break;
        } else if (phase == Closing && now >= phaseEnd) {
            fprintf(stderr, "paint_probe: the program did not end after its window was closed\n");
            failed = 1;
            break;
        }
    }
    // After a failure the program may still be running. The blocking wait reaps it and fills
    // status and usage for the line below.
    if (!exited) {
        kill(child, SIGKILL);
        wait4(child, &status, 0, &usage);
    }

    // Printed for failed runs too; times, memory and idle CPU figures that were not reached stay
    // -1.
    printf(
        "ok=%d pid=%d map_ms=%.3f first_damage_ms=%.3f frame_ms=%.3f width=%d height=%d damage_events=%ld "
        "different_pixels=%ld hwm_kb=%ld rss_kb=%ld maxrss_kb=%ld idle_s=%g idle_ticks=%ld idle_cpu_ns=%lld "
        "idle_damage=%ld exit=%d\n",
        !failed, (int)child, frame.mapMs < 0 ? -1 : frame.mapMs - startMs,
        frame.firstDamageMs < 0 ? -1 : frame.firstDamageMs - startMs,
        frame.fullMs < 0 ? -1 : frame.fullMs - startMs, frame.width, frame.height, frame.damageEvents,
        differentPixels, hwmKb, rssKb, usage.ru_maxrss, idleS, idleTicks, idleNs, frame.idleDamage,
        ExitCode(status));
    free(frame.covered);
    xcb_disconnect(conn);
    return failed ? 1 : 0;
}

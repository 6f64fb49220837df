# gdb script (gdb -x steer.py lost_wakeup_driver). In non-stop mode it holds the worker that takes
# block 1's signal at one point inside glibc 2.36's pthread_cond_wait while every other thread runs
# on, lets it go when the driver asks, and shows the condition's groups on the way.
#
# The point: just after the waiter's compare-and-swap has taken a signal from __g_signals
# (nptl/pthread_cond_wait.c:532), before it reads __g1_start (line 539) to judge whether the signal
# was its own or one it stole from a newer group that reuses its slot.
import re

import gdb

for setting in ("pagination off", "confirm off", "non-stop on", "print thread-events off",
                "print frame-info short-location"):
    gdb.execute("set " + setting)
gdb.execute("start")


def pool():
    return gdb.parse_and_eval("repro_pool").dereference()


def length(value):
    """The element count of a standard container, as libstdc++'s printer gives it."""
    return int(re.search(r"(\d+)", gdb.default_visualizer(value).to_string()).group(1))


def has_field(value, name):
    return any(field.name == name for field in value.type.fields())


def groups(cond):
    """glibc's two waiter groups of a pthread_cond_t, in words."""
    data = cond["__data"]
    wseq = int(data["__wseq"]["__value64"])
    g1_start = int(data["__g1_start"]["__value64"])
    g2 = wseq & 1
    g1 = g2 ^ 1
    g_size = [int(data["__g_size"][i]) for i in (0, 1)]
    g_refs = [int(data["__g_refs"][i]) >> 1 for i in (0, 1)]
    signals = [int(data["__g_signals"][i]) for i in (0, 1)]
    return ("G1 = slot %d (waiters from position %d, %d not yet signalled, %d asleep in it, "
            "signals %d), G2 = slot %d (%d asleep in it); %d waiters so far"
            % (g1, g1_start >> 1, g_size[g1], g_refs[g1], signals[g1] >> 1, g2, g_refs[g2], wseq >> 1))


def show_pool(when):
    queue = pool()
    print("[gdb] %s: pending blocks %d" % (when, length(queue["pending_"])), end="")
    if has_field(queue, "wake_"):
        # The pool whose idle workers share one condition.
        print(", idle workers %d" % int(queue["idle_"]))
        print("      shared condition: " + groups(queue["wake_"]["_M_cond"]["_M_cond"]))
    else:
        print(", sleepers %d, woken %d" % (length(queue["sleepers_"]), int(queue["waking_"])))


held = {}


class Hold(gdb.Breakpoint):
    """Holds the first thread past a signal grab while the driver asks for it."""

    def __init__(self, address, base_register):
        super().__init__("*0x%x" % address, internal=True)
        self.base_register = base_register
        self.commands = "silent"

    def stop(self):
        if int(gdb.parse_and_eval("repro_hold_next_wakeup")) == 0:
            return False
        thread = gdb.selected_thread()
        cond = gdb.parse_and_eval("(pthread_cond_t *) $" + self.base_register)
        held.update(thread=thread, cond=cond, g1_start=int(cond["__data"]["__g1_start"]["__value64"]))
        print("[gdb] holding thread %d (LWP %d) just after it took a signal (pthread_cond_wait.c:532), "
              "before it reads __g1_start (line 539)" % (thread.num, thread.ptid[1]))
        print("      its condition: " + groups(cond.dereference()))
        return True


class Note(gdb.Breakpoint):
    """Says what a thread does as it passes a line, without stopping it."""

    def __init__(self, where, message, thread):
        super().__init__(where, internal=True)
        self.thread = thread
        self.message = message

    def stop(self):
        print("[gdb] thread %d: %s" % (gdb.selected_thread().num, self.message))
        return False


# Each copy of the wait (plain, timed, clock) has its grab at line 532: `lock cmpxchg`, then `jne`
# back into the wait loop; the next instruction reads __g1_start through the condition's address.
arch = gdb.selected_frame().architecture()
for sal in gdb.decode_line("pthread_cond_wait.c:532")[1]:
    code = arch.disassemble(sal.pc, count=8)
    for i in range(len(code) - 2):
        if "cmpxchg" in code[i]["asm"] and code[i + 1]["asm"].startswith("jne"):
            base = re.search(r"\(%(\w+)\)", code[i + 2]["asm"])
            if base:
                Hold(code[i + 2]["addr"], base.group(1))
            break
if not [b for b in gdb.breakpoints() if isinstance(b, Hold)]:
    raise gdb.GdbError("no signal grab at pthread_cond_wait.c:532: not glibc 2.36's condition variable")


def on_release():
    cond = held["cond"].dereference()
    moved = int(cond["__data"]["__g1_start"]["__value64"]) != held["g1_start"]
    show_pool("blocks 2-6 have run")
    print("      held thread's condition: %s; __g1_start %s since it took its signal"
          % (groups(cond), "moved" if moved else "unchanged"))
    Note("pthread_cond_wait.c:571",
         "its group is closed and its slot is G1's again: it adds a signal back to that G1 (lines 558-590)",
         held["thread"].num)
    print("[gdb] letting thread %d go on" % held["thread"].num)


reporting = False


def on_report():
    global reporting
    show_pool("at the end")
    reporting = True
    gdb.execute("interrupt -a")


def report_when_all_stopped(event):
    global reporting
    if reporting and all(thread.is_stopped() for thread in gdb.selected_inferior().threads()):
        reporting = False
        gdb.execute("thread apply all bt 7")
        gdb.post_event(lambda: gdb.execute("continue -a &"))


gdb.events.stop.connect(report_when_all_stopped)
gdb.events.exited.connect(
    lambda event: gdb.post_event(lambda: gdb.execute("quit %d" % getattr(event, "exit_code", 2))))

release = gdb.Breakpoint("repro_release_held_worker", internal=True)
# The held worker and the driver's thread are the only ones stopped: both go on.
release.commands = "silent\npython on_release()\ncontinue -a &"
report = gdb.Breakpoint("repro_report", internal=True)
report.commands = "silent\npython on_report()"

# gdb now waits at its prompt (run.sh keeps its input open), handling each stop as it comes.
gdb.execute("continue &")

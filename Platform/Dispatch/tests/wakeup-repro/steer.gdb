# Holds one thread of lost_wakeup_driver at one point in glibc's pthread_cond_wait while the others
# run on (non-stop mode), and lets it go when the driver asks. The point: just after the waiter's
# compare-and-swap has taken a signal from __g_signals (nptl/pthread_cond_wait.c:532), before it
# reads __g1_start to judge whether it stole that signal (line 539).
set pagination off
set confirm off
set non-stop on
set print thread-events off
set print pretty off
start

python
# The instruction after each successful signal grab: line 532's `lock cmpxchg`, then its `jne`
# back into the wait loop; the next instruction is the first of line 539.
arch = gdb.selected_frame().architecture()
places = []
for sal in gdb.decode_line("pthread_cond_wait.c:532")[1]:
    instructions = arch.disassemble(sal.pc, count=8)
    for i, insn in enumerate(instructions[:-2]):
        if "cmpxchg" in insn["asm"] and instructions[i + 1]["asm"].startswith("jne"):
            places.append(instructions[i + 2]["addr"])
            break
if not places:
    raise gdb.GdbError("no signal grab found at pthread_cond_wait.c:532: not glibc 2.36's condition variable")
for addr in places:
    gdb.execute("break *0x%x if repro_hold_next_wakeup" % addr)
end

# Every signal-grab breakpoint (numbers 2 up) holds its thread and remembers it.
python
for b in gdb.breakpoints():
    if b.location.startswith("*"):
        b.commands = "silent\nset var repro_hold_next_wakeup = 0\nset $held = $_thread\nprintf \"[gdb] holding thread %d just after its signal grab, before it reads __g1_start\\n\", $_thread\nbt 3\n"
end

break repro_release_held_worker
commands
  silent
  printf "[gdb] letting held thread %d go on\n", $held
  # Only the held worker and the driver's thread are stopped: both go on.
  continue -a &
end

# At the end, every thread is stopped for its stack, then all go on to exit.
python
reporting = False

def report_when_all_stopped(event):
    global reporting
    threads = gdb.selected_inferior().threads()
    if reporting and all(thread.is_stopped() for thread in threads):
        reporting = False
        gdb.execute("thread apply all bt 12")
        gdb.post_event(lambda: gdb.execute("continue -a &"))

def stop_all_for_report():
    global reporting
    reporting = True
    gdb.execute("interrupt -a")

gdb.events.stop.connect(report_when_all_stopped)
end

break repro_report
commands
  silent
  printf "[gdb] the pool's queue and workers:\n"
  print *pool
  python stop_all_for_report()
end

# gdb stays at its prompt (run.sh keeps its input open) so that stops are handled as they come.
python gdb.events.exited.connect(lambda event: gdb.post_event(lambda: gdb.execute("quit")))
continue &

#pragma once
// A thread's own object, made on first use, that the main thread keeps to the end of the process.
//
// exit() destroys the main thread's thread_local objects first and runs the exit handlers after;
// the editor's handler still turns the main queue there (blocks, drawing, a GL context handed over),
// which would reach destroyed thread_local objects. Other threads delete theirs as they end.

#include "Dispatch/DispatchShutdown.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace tessel {

// T is a type of the caller's own (a struct of its file): there is one object per T and thread.
template <class T>
T& keptPerThread()
{
    thread_local T* object = nullptr;  // no destructor: still readable while the exit handlers run
    struct Reclaimer {
        ~Reclaimer()
        {
            if (getpid() == static_cast<pid_t>(syscall(SYS_gettid))) return;
            delete object;
            object = nullptr;
        }
    };
    if (!object) {
        object = new T();
        // The main thread's object is kept, so it needs no reclaimer; and a thread_local with a
        // destructor would keep a shared object holding this code (a plugin) loaded until the
        // main thread ends. A plugin unloaded frees it.
        if (getpid() != static_cast<pid_t>(syscall(SYS_gettid))) {
            thread_local Reclaimer reclaimer;
            (void)reclaimer;
        } else {
            DispatchShutdown::addFreer([slot = &object] {
                delete *slot;
                *slot = nullptr;
            });
        }
    }
    return *object;
}

}  // namespace tessel

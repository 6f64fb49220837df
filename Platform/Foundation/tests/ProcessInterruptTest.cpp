// Interrupt signals caught: the process lives on, the first signal is the one kept, and a read
// that a signal interrupts goes on (a write of the program's file must not fail half-way with EINTR).
#include "Foundation/ProcessInterrupt.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tessel {

namespace {

TEST(ProcessInterrupt, EachSignalIsNotedAndTheFirstIsKept)
{
    EXPECT_EQ(interruptSignal(), 0);
    catchInterruptSignals();
    catchInterruptSignals();  // again changes nothing
    EXPECT_EQ(interruptSignal(), 0);
    // Each would end the process were it not caught.
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) ASSERT_EQ(raise(signal), 0);
    EXPECT_EQ(interruptSignal(), SIGHUP);
}

TEST(ProcessInterrupt, ACallTheSignalInterruptsGoesOn)
{
    catchInterruptSignals();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pthread_t reader = pthread_self();
    // The signal comes while the read waits; the data after it.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pthread_kill(reader, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(write(ends[1], "x", 1), 1);
    });
    char byte = 0;
    const ssize_t read = ::read(ends[0], &byte, 1);
    other.join();
    EXPECT_EQ(read, 1) << "the read failed when the signal came";
    EXPECT_EQ(byte, 'x');
    EXPECT_EQ(interruptSignal(), SIGTERM);
    close(ends[0]);
    close(ends[1]);
}

}  // namespace

}  // namespace tessel

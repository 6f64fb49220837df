// tessel_editor's host with its GPU queue stopped for real: the queue's one block waits to read the
// FIFO named on the command line, which the test never writes, and the host then drains its queues
// as it does after every script line. The drain must give up on the queue: status 1, naming it.
#include "TesselEditorHost.h"

#include "TesselSDKImaging/QZDispatchPriorityQueue.h"

#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace tessel;

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string fifo = argv[1];
    auto queue = QZDispatchPriorityQueue::processingQueue();
    queue->addBlock(
        [fifo] {
            const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
            char byte = 0;
            while (fd >= 0 && read(fd, &byte, 1) > 0) {}
            if (fd >= 0) close(fd);
        },
        queue->generateQueueForType(QZQueueTypeHires));
    tessel_editor::EditorHost::settle();
    return 0;
}

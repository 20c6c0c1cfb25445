// The keyboard queue of PC key bytes.
#include <deque>

#include "machine/console.h"
#include "machine/host.h"
#include "machine/pc.h"

namespace {
// PC key bytes in arrival order, shared by the queue, count, clear, get and poll calls below.
std::deque<uint8_t> queue;
}

void PcQueueKeys(const uint8_t* keys, int count) { queue.insert(queue.end(), keys, keys + count); }
int PcQueuedKeys() { return static_cast<int>(queue.size()); }
void PcClearKeys() { queue.clear(); }

// Presents the screen, then blocks in HostWaitKeys until a byte is queued, and removes and returns
// the oldest byte.
int KeyGet() {
    HostPresent();
    while (queue.empty()) HostWaitKeys();
    int key = queue.front();
    queue.pop_front();
    return key;
}

// Polls the host first so newly arrived keys count; returns 1 while any byte waits, without
// removing it.
int KeyPressed() {
    HostPollKeys();
    HostPresent();
    return queue.empty() ? 0 : 1;
}

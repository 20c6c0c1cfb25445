// The web binding of the host seam: the PC's screen and keyboard in a web page, its printer as
// the page's print view, and the hand-over of the process to the page, which starts the next
// program (one built for the web, or a DOS program in its emulator).
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/host.h"
#include "machine/pc.h"
#include "machine/printer.h"
#include "machine/terminal/printer_text.h"
#include "machine/web/web_page.h"

namespace {

/// What the page shows, to send it only what changed.
struct Shown {
    bool known = false;  ///< false until the first frame: every cell goes
    uint8_t cells[SCREEN_BYTES];
    uint8_t backdrop[SCREEN_BYTES];
    int cursorX = 0, cursorY = 0, cursorShape = -1;
};

/// The print job under way: the page's printer takes every byte at once.
struct PrintJob {
    bool open = false;
    std::string bytes;
};

Shown shown;
PrintJob job;

}  // namespace

void HostPresent() {
    const PcScreen& screen = PcVideo();
    std::vector<uint16_t> changed;
    for (int cell = 0; cell < SCREEN_COLS * SCREEN_ROWS; ++cell) {
        if (shown.known && std::memcmp(&shown.cells[cell * 2], &screen.cells[cell * 2], 2) == 0) continue;
        changed.push_back(static_cast<uint16_t>(cell));
    }
    const bool cursorMoved = screen.cursorX != shown.cursorX || screen.cursorY != shown.cursorY ||
                             screen.cursorShape != shown.cursorShape;
    const bool newBackdrop = !shown.known || std::memcmp(shown.backdrop, screen.backdrop, SCREEN_BYTES) != 0;
    if (changed.empty() && !cursorMoved && !newBackdrop) return;
    std::memcpy(shown.cells, screen.cells, SCREEN_BYTES);
    std::memcpy(shown.backdrop, screen.backdrop, SCREEN_BYTES);
    shown.known = true;
    shown.cursorX = screen.cursorX;
    shown.cursorY = screen.cursorY;
    shown.cursorShape = screen.cursorShape;
    PageFrame(screen.cells, SCREEN_BYTES, changed, screen.cursorX, screen.cursorY, screen.cursorShape,
              newBackdrop ? screen.backdrop : nullptr);
}

// The page puts keys into the queue as they are typed, which can only happen while the program
// waits: there is nothing to collect in between.
void HostPollKeys() {}

void HostWaitKeys() {
    while (PcQueuedKeys() == 0) PageWaitKey();
}

// Standard output is the console, as for a program started from DOS's prompt.
void HostStdOut(const char* bytes, int count) {
    if (count > 0) ConWrite(bytes, count);
}

// The page's printer is always ready.
uint8_t HostPrinterStatus() { return PRINTER_READY; }

bool HostPrinterJobBegin() {
    job = PrintJob{true, {}};
    return true;
}

int HostPrinterWrite(const uint8_t* bytes, int count, bool wait) {
    if (job.open) job.bytes.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    return count;
}

bool HostPrinterJobEnd() {
    if (!job.open) return false;
    // Text as the print service gets it: the page prints it, and saves it, in UTF-8.
    std::string text = PrinterTextUtf8(reinterpret_cast<const uint8_t*>(job.bytes.data()),
                                       static_cast<int>(job.bytes.size()));
    job = PrintJob{};
    PagePrintJob(text);
    return true;
}

// The page starts programs itself: those built for the web by their names, DOS programs in its
// emulator, which it loads only when one is to run. Either way the program's run ends here, as
// at execv.
LaunchFailure HostLaunch(const LaunchPlan& plan) {
    HostPresent();
    const LaunchDecision decision = DecideLaunch(plan, LaunchHost{false, PageLoadProgram(plan.path)}, 0);
    if (decision.route == ROUTE_OWN_BUILD) {
        PageHandOver(plan.path, plan.argv, "");
        PageStop();
    }
    if (decision.route != ROUTE_DOS) return decision.failure;
    if (!PageLoadEmulator()) return {LAUNCH_EMULATOR_NOT_PUBLISHED, {}};
    PageHandOver(plan.path, plan.argv, plan.dosCommand);
    PageStop();
}

void HostTerminate(int code) {
    HostPresent();
    PageEnd(code);
    PageStop();
}

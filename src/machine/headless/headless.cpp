// The headless binding: the host side of the PC model for tests, tools and benchmarks.
#include "machine/headless.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <map>

#include "machine/console.h"
#include "machine/host.h"
#include "machine/headless/memory_files.h"
#include "machine/pc.h"

namespace {

// All headless state except the files, held in one value so that HeadlessReset can reset it by
// assigning a fresh Headless.
struct Headless {
    std::deque<uint8_t> script;        ///< keys delivered one at a time when the program waits
    std::multimap<int, uint8_t> atPoll;  ///< keys delivered at a given KeyPressed poll
    int polls = 0;
    int presents = 0;
    // Captured standard output, used while stdoutIsConsole is off.
    std::string out;
    bool stdoutIsConsole = false;
    std::vector<uint8_t> printerStatus{0x90};  ///< what successive status reads report
    int statusReads = 0;
    std::string printer;
    // One entry per job begin, refusal or end, in order.
    std::vector<std::string> jobs;
    HeadlessPrinterTrouble trouble = HEADLESS_PRINTER_FINE;  ///< until the end of the next job
    int troubleAfter = 0;  ///< bytes taken before a failure or stall
    int taken = 0;         ///< bytes taken since the trouble was set
    std::vector<HeadlessExec> execs;
    LaunchHost launchHost;  ///< a terminal unless set
    int systemError = 0;
    LaunchOutcome runner = LAUNCH_STARTS;
    bool recordFrames = false;
    std::vector<std::string> frames;
    std::vector<PcScreen> frameScreens;
    std::vector<std::string> lookups;  ///< every name the file services asked for, in order
};

Headless& H() {
    static Headless h;
    return h;
}

// The key is truncated to one byte and goes into the PC's own key queue, the one KeyGet reads.
void Queue(int key) {
    auto b = static_cast<uint8_t>(key);
    PcQueueKeys(&b, 1);
}

}  // namespace

// PcReset comes first. Open memory files are closed but their contents stay, and assigning a fresh
// Headless also empties the lookup record.
void HeadlessReset(uint32_t farCapacity) {
    PcReset(farCapacity);
    MemoryFilesCloseAll();
    H() = Headless{};
}

void HeadlessPutFile(const std::string& name, const std::string& bytes) { MemoryFilePut(name, bytes); }
void HeadlessRemoveFile(const std::string& name) { MemoryFileRemove(name); }
// Clearing the files also forgets the recorded lookups.
void HeadlessClearFiles() {
    MemoryFilesClear();
    H().lookups.clear();
}
const std::vector<std::string>& HeadlessFileLookups() { return H().lookups; }

void HeadlessTypeAhead(std::initializer_list<int> keys) {
    for (int k : keys) Queue(k);
}
void HeadlessTypeAhead(const std::string& keys) {
    for (char k : keys) Queue(static_cast<uint8_t>(k));
}
void HeadlessScriptKeys(std::initializer_list<int> keys) {
    for (int k : keys) H().script.push_back(static_cast<uint8_t>(k));
}
void HeadlessScriptKeys(const std::string& keys) {
    for (char k : keys) H().script.push_back(static_cast<uint8_t>(k));
}
// A multimap, so several keys for the same poll all arrive at that poll, in the order they were
// added.
void HeadlessKeyAtPoll(int poll, int key) { H().atPoll.emplace(poll, static_cast<uint8_t>(key)); }
int HeadlessPolls() { return H().polls; }
int HeadlessScriptLeft() { return static_cast<int>(H().script.size()); }

const std::string& HeadlessStdout() { return H().out; }
void HeadlessSetStdoutIsConsole(bool on) { H().stdoutIsConsole = on; }
void HeadlessSetPrinterStatus(uint8_t status) { H().printerStatus = {status}; }
void HeadlessSetPrinterStatuses(std::initializer_list<uint8_t> statuses) {
    // An empty list is ignored, so HostPrinterStatus always has at least one status to index.
    if (statuses.size() > 0) H().printerStatus.assign(statuses);
}
int HeadlessPrinterStatusReads() { return H().statusReads; }
// Setting a trouble restarts the count of bytes taken, so the given number counts from here.
void HeadlessSetPrinterTrouble(HeadlessPrinterTrouble trouble, int bytes) {
    H().trouble = trouble;
    H().troubleAfter = bytes;
    H().taken = 0;
}
const std::string& HeadlessPrinterBytes() { return H().printer; }
const std::vector<std::string>& HeadlessPrinterJobs() { return H().jobs; }
const std::vector<HeadlessExec>& HeadlessExecCalls() { return H().execs; }
void HeadlessSetLaunchHost(LaunchHost host, int systemError, LaunchOutcome runner) {
    H().launchHost = host;
    H().systemError = systemError;
    H().runner = runner;
}
int HeadlessPresents() { return H().presents; }
void HeadlessRecordFrames(bool on) { H().recordFrames = on; }
const std::vector<std::string>& HeadlessFrames() { return H().frames; }
const std::vector<PcScreen>& HeadlessFrameScreens() { return H().frameScreens; }

// No bounds check: x must be 1..80 and y 1..25. For example, x=1, y=2 gives ((2-1)*80+0)*2 = 160,
// the first cell of row 2.
uint8_t HeadlessChar(int x, int y) { return PcVideo().cells[((y - 1) * 80 + x - 1) * 2]; }
uint8_t HeadlessAttr(int x, int y) { return PcVideo().cells[((y - 1) * 80 + x - 1) * 2 + 1]; }

std::string HeadlessRowText(int y, int x0, int x1) {
    std::string row;
    for (int x = x0; x <= x1; ++x) row += static_cast<char>(HeadlessChar(x, y));
    return row;
}

std::string HeadlessScreenDump() {
    std::string dump;
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            uint8_t c = HeadlessChar(x, y);
            dump += (c >= 32 && c < 127) ? static_cast<char>(c) : '.';
        }
        dump += '\n';
    }
    dump += '\n';
    char hex[3];
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            std::snprintf(hex, sizeof hex, "%02X", HeadlessAttr(x, y));
            dump += hex;
        }
        dump += '\n';
    }
    return dump;
}

// ---- host interface ----

void HostPresent() {
    // Presents are counted even when frames are not recorded.
    ++H().presents;
    if (H().recordFrames) {
        H().frames.push_back(HeadlessScreenDump());
        H().frameScreens.push_back(PcVideo());
    }
}

void HostPollKeys() {
    // The counter goes up before the lookup, so the first poll is poll 1, matching
    // HeadlessKeyAtPoll.
    int poll = ++H().polls;
    auto [first, last] = H().atPoll.equal_range(poll);
    for (auto it = first; it != last; ++it) Queue(it->second);
}

void HostWaitKeys() {
    // An empty script ends the run with an exception instead of waiting for ever.
    if (H().script.empty()) throw HeadlessKeysExhausted{};
    Queue(H().script.front());
    H().script.pop_front();
}

void HostStdOut(const char* bytes, int count) {
    if (H().stdoutIsConsole) {
        ConWrite(bytes, count);
    } else {
        H().out.append(bytes, static_cast<size_t>(count));
    }
}

uint8_t HostPrinterStatus() {
    const auto& statuses = H().printerStatus;
    size_t read = static_cast<size_t>(H().statusReads++);
    // Reads past the end repeat the last status. With statuses {A, B}, reads give A, B, B, B.
    return statuses[std::min(read, statuses.size() - 1)];
}
bool HostPrinterJobBegin() {
    // A refusal uses up the trouble, so the job after it begins normally.
    if (H().trouble == HEADLESS_PRINTER_REFUSES_JOB) {
        H().jobs.emplace_back("refused");
        H().trouble = HEADLESS_PRINTER_FINE;
        return false;
    }
    H().jobs.emplace_back("begin");
    return true;
}

bool HostPrinterJobEnd() {
    H().jobs.emplace_back("end");
    // FAILS also makes the job end report failure. Every job end resets the trouble to FINE.
    bool accepted = H().trouble != HEADLESS_PRINTER_REJECTS_JOB && H().trouble != HEADLESS_PRINTER_FAILS;
    H().trouble = HEADLESS_PRINTER_FINE;
    return accepted;
}

int HostPrinterWrite(const uint8_t* bytes, int count, bool wait) {
    Headless& h = H();
    bool limited = h.trouble == HEADLESS_PRINTER_FAILS || h.trouble == HEADLESS_PRINTER_STALLS;
    int room = count;
    // FAILS and STALLS take bytes only up to troubleAfter in total. With troubleAfter 5 and 3
    // bytes taken, a 4-byte write takes 2, and the next write takes 0.
    if (limited) room = std::min(count, std::max(h.troubleAfter - h.taken, 0));
    // SLOW caps each call, not the total. With troubleAfter 3, a 10-byte write takes 3.
    if (h.trouble == HEADLESS_PRINTER_SLOW) room = std::min(count, h.troubleAfter);
    h.printer.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(room));
    h.taken += room;
    if (room > 0) return room;
    if (h.trouble == HEADLESS_PRINTER_FAILS) return -1;
    // A printer that takes nothing: waiting ends with the next key, one scheduled at a later
    // poll (each turn of the wait counts as a poll) or else the next scripted one.
    while (wait && PcQueuedKeys() == 0) {
        // upper_bound finds keys scheduled for a later poll. While one remains the wait advances
        // polls; otherwise it takes the next scripted key, which throws when the script is empty.
        if (h.atPoll.upper_bound(h.polls) != h.atPoll.end())
            HostPollKeys();
        else
            HostWaitKeys();
    }
    return 0;
}

bool HostFileExists(const std::string& name) {
    // Every exact existence check is recorded as a lookup, including those PcResolveName makes.
    H().lookups.push_back(name);
    return MemoryFileExists(name);
}
// Only names without a '/' count as directory entries, so PickDosName never picks a name with a
// directory part.
std::vector<std::string> HostDirectoryNames() { return MemoryFileNames(); }
int HostFileOpen(const std::string& name) { return MemoryFileOpen(name); }
int32_t HostFileRead(int handle, void* buffer, uint32_t count, int* error) {
    return MemoryFileRead(handle, buffer, count, error);
}
uint32_t HostFileLength(int handle) { return MemoryFileLength(handle); }
void HostFileClose(int handle) { MemoryFileClose(handle); }

LaunchFailure HostLaunch(const LaunchPlan& plan) {
    // The first decision assumes no system error. When it chooses the system route and an error is
    // set, DecideLaunch is asked again with that error, and its answer stands.
    LaunchDecision decision = DecideLaunch(plan, H().launchHost, 0);
    if (decision.route == ROUTE_SYSTEM && H().systemError != 0)
        decision = DecideLaunch(plan, H().launchHost, H().systemError);
    // A DOS route whose runner is set to fail becomes no route, with a failure built from the
    // runner outcome.
    if (decision.route == ROUTE_DOS && H().runner != LAUNCH_STARTS) decision = {ROUTE_NONE, {H().runner, {}}};
    HeadlessExec exec{plan};
    exec.route = decision.route;
    // The plan is recorded before the outcome is known, so refused launches appear in
    // HeadlessExecCalls too.
    H().execs.push_back(exec);
    if (decision.route == ROUTE_NONE) return decision.failure;
    throw exec;
}

// Throwing lets the test catch the exit code instead of the process ending.
[[noreturn]] void HostTerminate(int code) { throw HeadlessExit{code}; }

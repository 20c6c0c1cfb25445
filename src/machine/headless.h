// The headless binding: a PC without a display, driven by tests, tools and benchmarks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "machine/launch_plan.h"
#include "machine/pc.h"

/// Thrown by Terminate: the process would end here.
struct HeadlessExit {
    int code;
};
/// Thrown by a successful ExecProgram: the process would be replaced here, as the plan says.
struct HeadlessExec : LaunchPlan {
    LaunchRoute route = ROUTE_NONE;  ///< the way it started (HeadlessSetLaunchHost); ROUTE_NONE when it did not
};
/// Thrown by KeyGet when the scripted keys have run out.
struct HeadlessKeysExhausted {};

/// Fresh PC and fresh captures: blank screen, no keys, empty far heap of the given capacity,
/// printer ready, standard output captured (not on the console), no open files. The files stay:
/// like a disk, they are not part of the PC.
void HeadlessReset(uint32_t farCapacity = 524288);

/// The headless PC's current directory is held in memory: the test or tool puts its files there.
/// A name with a directory part is a file of its own, opened only by that exact name.
void HeadlessPutFile(const std::string& name, const std::string& bytes);
void HeadlessRemoveFile(const std::string& name);
/// Removes every file.
void HeadlessClearFiles();
/// Every name the file services looked up to open or run, in order, since the last reset.
const std::vector<std::string>& HeadlessFileLookups();

/// Key bytes waiting in the queue already (typed ahead).
void HeadlessTypeAhead(std::initializer_list<int> keys);
void HeadlessTypeAhead(const std::string& keys);
/// Key bytes that arrive one at a time, each only when the program waits for a key.
void HeadlessScriptKeys(std::initializer_list<int> keys);
void HeadlessScriptKeys(const std::string& keys);
/// A key that arrives during the n-th poll of KeyPressed (1-based, counted from the reset).
void HeadlessKeyAtPoll(int poll, int key);
/// Number of KeyPressed polls so far.
int HeadlessPolls();
/// Scripted key bytes not yet delivered.
int HeadlessScriptLeft();

/// Everything StdPrint wrote to the captured standard output (CR LF line ends included).
const std::string& HeadlessStdout();
/// When on, StdPrint writes through the console into video memory, as with a terminal.
void HeadlessSetStdoutIsConsole(bool on);

void HeadlessSetPrinterStatus(uint8_t status);
/// The statuses that successive PrinterStatus reads report, in order; the last one stays.
void HeadlessSetPrinterStatuses(std::initializer_list<uint8_t> statuses);
/// How the printer behaves, from now until the end of the next print job.
enum HeadlessPrinterTrouble {
    HEADLESS_PRINTER_FINE,         // takes every byte and accepts every job
    HEADLESS_PRINTER_FAILS,        // takes the given number of bytes, then every write fails
    HEADLESS_PRINTER_STALLS,       // takes the given number of bytes, then none until the job ends
    HEADLESS_PRINTER_REFUSES_JOB,  // the next job cannot begin
    HEADLESS_PRINTER_REJECTS_JOB,  // takes every byte, then reports the job failed at its end
    HEADLESS_PRINTER_SLOW,         // takes at most the given number of bytes at each handover
};
void HeadlessSetPrinterTrouble(HeadlessPrinterTrouble trouble, int bytes = 0);
/// Number of PrinterStatus reads so far.
int HeadlessPrinterStatusReads();
/// Bytes the printer received, in order.
const std::string& HeadlessPrinterBytes();
/// One entry per job begin ("begin", or "refused" when it could not begin) and end ("end"),
/// for checking job boundaries.
const std::vector<std::string>& HeadlessPrinterJobs();

/// Every plan HostLaunch was given, whether it started or not.
const std::vector<HeadlessExec>& HeadlessExecCalls();
/// How HostLaunch answers from now on: as DecideLaunch for host (after HeadlessReset: a
/// terminal), its system refusing every file with systemError when that is not 0, and a DOS
/// route ending with runner when that is not LAUNCH_STARTS (the host's emulator missing or
/// without its display). A launch that starts throws HeadlessExec.
void HeadlessSetLaunchHost(LaunchHost host, int systemError = 0, LaunchOutcome runner = LAUNCH_STARTS);

/// Number of presents asked for so far.
int HeadlessPresents();
/// When on, every present keeps a copy of the screen (HeadlessScreenDump form).
void HeadlessRecordFrames(bool on);
const std::vector<std::string>& HeadlessFrames();
/// The same presents as the screens themselves, cursor included.
const std::vector<PcScreen>& HeadlessFrameScreens();

/// The 80x25 screen as text: 25 rows of characters (bytes below 32 and above 126 as '.'),
/// a blank line, then 25 rows of attributes as two hex digits per cell.
std::string HeadlessScreenDump();
/// Characters of row y (1-based), columns x0..x1 inclusive.
std::string HeadlessRowText(int y, int x0 = 1, int x1 = 80);
/// Character and attribute of one cell (1-based).
uint8_t HeadlessChar(int x, int y);
uint8_t HeadlessAttr(int x, int y);

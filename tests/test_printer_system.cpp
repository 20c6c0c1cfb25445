// The system's printers behind the printer port: which printer TEXTSHELL_PRINTER names, the
// BIOS status built from a port's status, and jobs written to files and FIFOs.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include <string>

#include "machine/cp437.h"
#include "machine/terminal/printer_device.h"
#include "machine/terminal/printer_port.h"
#include "machine/terminal/printer_service.h"
#include "machine/terminal/printer_status.h"
#include "machine/terminal/printer_text.h"
#include "support.h"

namespace {

struct RouteCase {
    const char* what;
    const char* setting;
    PrinterKind kind;
    std::string target;  ///< the path, or the queue's name ("" for the default queue)
};

class Route : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Route, FollowsTheSetting) {
    PrinterRoute route = PrinterRouteOf(GetParam().setting);
    EXPECT_EQ(route.kind, GetParam().kind);
    EXPECT_EQ(route.target, GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Route,
    ::testing::Values(RouteCase{"unset", nullptr, PRINTER_SERVICE, ""}, RouteCase{"empty", "", PRINTER_SERVICE, ""},
                      RouteCase{"named_queue", "cups:Office_Laser", PRINTER_SERVICE, "Office_Laser"},
                      RouteCase{"default_queue_by_prefix", "cups:", PRINTER_SERVICE, ""},
                      RouteCase{"prefix_in_another_case_is_a_file", "CUPS:x", PRINTER_FILE, "CUPS:x"},
                      RouteCase{"file_named_like_a_queue", "./cups:x", PRINTER_FILE, "./cups:x"},
                      RouteCase{"parallel_port", "/dev/lp0", PRINTER_PARALLEL, "/dev/lp0"},
                      RouteCase{"parallel_port_12", "/dev/lp12", PRINTER_PARALLEL, "/dev/lp12"},
                      RouteCase{"usb_printer", "/dev/usb/lp1", PRINTER_USB, "/dev/usb/lp1"},
                      RouteCase{"bsd_parallel_port", "/dev/lpt0", PRINTER_PARALLEL, "/dev/lpt0"},
                      RouteCase{"bsd_usb_printer", "/dev/ulpt0", PRINTER_USB, "/dev/ulpt0"},
                      RouteCase{"bsd_usb_printer_no_reset", "/dev/unlpt3", PRINTER_USB, "/dev/unlpt3"},
                      RouteCase{"bsd_name_without_number", "/dev/ulpt", PRINTER_FILE, "/dev/ulpt"},
                      RouteCase{"port_name_elsewhere", "/tmp/lpt0", PRINTER_FILE, "/tmp/lpt0"},
                      RouteCase{"not_a_port_number", "/dev/lpx", PRINTER_FILE, "/dev/lpx"},
                      RouteCase{"no_number", "/dev/lp", PRINTER_FILE, "/dev/lp"},
                      RouteCase{"usb_without_number", "/dev/usb/lp", PRINTER_FILE, "/dev/usb/lp"},
                      RouteCase{"relative_file", "manual.prn", PRINTER_FILE, "manual.prn"},
                      RouteCase{"absolute_file", "/tmp/manual.prn", PRINTER_FILE, "/tmp/manual.prn"}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

struct StatusCase {
    const char* what;
    int portStatus;
    bool timedOut;
    uint8_t bios;
};

class ParallelStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ParallelStatus, MapsToTheBiosLayout) {
    EXPECT_EQ(BiosStatusFromParallel(GetParam().portStatus, GetParam().timedOut), GetParam().bios);
}

// Register bits: 7 not busy, 6 acknowledge (active low), 5 paper out, 4 selected, 3 error
// (active low).
INSTANTIATE_TEST_SUITE_P(
    Registers, ParallelStatus,
    ::testing::Values(StatusCase{"ready", 0xD8, false, 0x90}, StatusCase{"busy", 0x58, false, 0x10},
                      StatusCase{"paper_out", 0xF8, false, 0xB0}, StatusCase{"not_selected", 0xC8, false, 0x80},
                      StatusCase{"error", 0xD0, false, 0x98}, StatusCase{"acknowledging", 0x98, false, 0xD0},
                      StatusCase{"low_bits_dropped", 0xDF, false, 0x90},
                      StatusCase{"every_line_low", 0x00, false, 0x48},
                      StatusCase{"ready_but_timed_out", 0xD8, true, 0x91},
                      StatusCase{"no_answer", 0x00, true, 0x49}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

class UsbStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(UsbStatus, MapsToTheBiosLayout) {
    EXPECT_EQ(BiosStatusFromUsb(GetParam().portStatus, GetParam().timedOut), GetParam().bios);
}

// Port status bits: 5 paper empty, 4 selected, 3 not error; nothing else is reported.
INSTANTIATE_TEST_SUITE_P(
    PortStatus, UsbStatus,
    ::testing::Values(StatusCase{"ready", 0x18, false, 0x90}, StatusCase{"paper_empty", 0x38, false, 0x30},
                      StatusCase{"error", 0x10, false, 0x18}, StatusCase{"not_selected", 0x08, false, 0x00},
                      StatusCase{"nothing_right", 0x00, false, 0x08},
                      StatusCase{"unreported_bits_ignored", 0xDF, false, 0x90},
                      StatusCase{"paper_empty_and_more", 0xFF, false, 0x30},
                      StatusCase{"ready_but_timed_out", 0x18, true, 0x91}, StatusCase{"no_answer", 0x00, true, 0x09}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

struct PortCase {
    const char* what;
    PrinterKind kind;
    int portStatus;  ///< what PortStatusRegister gave
    uint8_t bios;
};

class PortStatus : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortStatus, MapsWhatTheDriverGave) {
    EXPECT_EQ(BiosStatusFromPort(GetParam().kind, GetParam().portStatus), GetParam().bios);
}

// Each kind with its own register layout; a port that does not answer times out; where the
// system reports no status, a port that opened is ready.
INSTANTIATE_TEST_SUITE_P(
    Drivers, PortStatus,
    ::testing::Values(PortCase{"parallel_ready", PRINTER_PARALLEL, 0xD8, 0x90},
                      PortCase{"parallel_paper_out", PRINTER_PARALLEL, 0xF8, 0xB0},
                      PortCase{"usb_ready", PRINTER_USB, 0x18, 0x90}, PortCase{"usb_paper_empty", PRINTER_USB, 0x38, 0x30},
                      PortCase{"parallel_no_answer", PRINTER_PARALLEL, PORT_NO_ANSWER, 0x49},
                      PortCase{"usb_no_answer", PRINTER_USB, PORT_NO_ANSWER, 0x09},
                      PortCase{"parallel_not_reported", PRINTER_PARALLEL, PORT_NOT_REPORTED, 0x90},
                      PortCase{"usb_not_reported", PRINTER_USB, PORT_NOT_REPORTED, 0x90}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

struct QueueCase {
    const char* what;
    bool found;
    int state;  ///< IPP printer-state: 3 idle, 4 processing, 5 stopped
    bool accepting;
    uint8_t bios;
};

class QueueStatus : public ::testing::TestWithParam<QueueCase> {};

TEST_P(QueueStatus, MapsToTheBiosLayout) {
    EXPECT_EQ(BiosStatusFromQueue(GetParam().found, GetParam().state, GetParam().accepting), GetParam().bios);
}

INSTANTIATE_TEST_SUITE_P(
    Queues, QueueStatus,
    ::testing::Values(QueueCase{"idle", true, 3, true, 0x90}, QueueCase{"processing", true, 4, true, 0x90},
                      QueueCase{"stopped", true, 5, true, 0x08}, QueueCase{"rejecting_jobs", true, 3, false, 0x08},
                      QueueCase{"stopped_and_rejecting", true, 5, false, 0x08},
                      QueueCase{"state_unknown", true, 0, true, 0x08},
                      QueueCase{"no_such_queue", false, 0, false, PRINTER_UNREACHABLE}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// A build without the print service (the unit tests link that binding): no queue answers, so
// the dialogue shows its problem screen, and no job starts.
// A job of the print service counts as printed once it is pending, held, processing or
// completed; a cancelled, aborted or stopped one does not, and only a cancelled, aborted or
// completed one needs no cancel any more.
TEST(ServiceJobStates, WhatCountsAsDoneAndWhatIsSettled) {
    const struct {
        int state;
        bool done, settled;
    } cases[] = {
        {JOB_UNKNOWN, false, false},   {JOB_PENDING, true, false},   {JOB_HELD, true, false},
        {JOB_PROCESSING, true, false}, {JOB_STOPPED, false, false},  {JOB_CANCELED, false, true},
        {JOB_ABORTED, false, true},    {JOB_COMPLETED, true, true},  {2, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JobCountsAsDone(c.state), c.done) << c.state;
        EXPECT_EQ(JobSettled(c.state), c.settled) << c.state;
    }
}

TEST(NoPrintService, NoQueueIsReadyAndNoJobStarts) {
    for (const char* queue : {"", "Office"}) {
        EXPECT_EQ(ServicePrinterStatus(queue), PRINTER_UNREACHABLE) << queue;
        EXPECT_FALSE(ServiceJobBegin(queue)) << queue;
    }
}

TEST(PrinterText, UpperHalfBecomesUtf8AndTheRestPasses) {
    const std::string cp437("\r\n\x0c\tA% \x80\x82\x9b\xb0\xb3\xc4\xc9\xdb\xe1\xfe\xff", 18);
    const std::string utf8 = "\r\n\x0c\tA% "
                             "\u00c7\u00e9\u00a2\u2591\u2502\u2500\u2554\u2588\u00df\u25a0\u00a0";
    EXPECT_EQ(PrinterTextUtf8(reinterpret_cast<const uint8_t*>(cp437.data()), static_cast<int>(cp437.size())),
              utf8);
    EXPECT_EQ(PrinterTextUtf8(nullptr, 0), "");
}

TEST(PrinterText, EveryUpperByteGivesOneCharacter) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        auto byte = static_cast<uint8_t>(b);
        std::string text = PrinterTextUtf8(&byte, 1);
        size_t i = 0;
        EXPECT_EQ(NextUtf8(text, i), Cp437ToUnicode(byte)) << b;
        EXPECT_EQ(i, text.size()) << b;
    }
}

class PrinterFiles : public ::testing::Test {
protected:
    TempDir dir;
    /// Writes text with DeviceWrite until it is all taken or a write takes none or fails;
    /// returns the last result (count taken, 0 or -1) and the bytes taken in taken.
    static int WriteAll(int fd, const std::string& text, size_t* taken = nullptr) {
        size_t done = 0;
        int last = 0;
        while (done < text.size()) {
            last = DeviceWrite(fd, reinterpret_cast<const uint8_t*>(text.data()) + done,
                               static_cast<int>(text.size() - done));
            if (last <= 0) break;
            done += static_cast<size_t>(last);
        }
        if (taken != nullptr) *taken = done;
        return last;
    }
    /// Checks path as a file printer; returns the status, keeping the descriptor in fd.
    static uint8_t Check(const std::string& path, int& fd) { return DeviceCheck(PRINTER_FILE, path, &fd); }
};

TEST_F(PrinterFiles, AFileIsReadyWhenItCanBeOpenedForAppending) {
    int fd = -2;
    EXPECT_EQ(Check("manual.prn", fd), 0x90);
    EXPECT_EQ(fd, -1);  // nothing to keep: the job creates the file
    EXPECT_NE(access("manual.prn", F_OK), 0) << "the status check created the file";
    WriteFile("existing.prn", "kept");
    EXPECT_EQ(Check("existing.prn", fd), 0x90);
    ASSERT_GE(fd, 0);  // kept for the job
    EXPECT_EQ(WriteAll(fd, "more"), 4);
    EXPECT_TRUE(DeviceClose(fd));
    EXPECT_EQ(ReadFile("existing.prn"), "keptmore");
}

TEST_F(PrinterFiles, WhatCannotBeOpenedIsNotReady) {
    ASSERT_EQ(mkdir("folder", 0755), 0);
    int fd = -2;
    EXPECT_EQ(Check("folder", fd), PRINTER_UNREACHABLE);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(Check("missing/manual.prn", fd), PRINTER_UNREACHABLE);
    EXPECT_EQ(fd, -1);
    // A FIFO that nobody reads: not ready, and neither the check nor a job waits for a reader.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    EXPECT_EQ(Check("fifo", fd), PRINTER_UNREACHABLE);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(DeviceOpen("fifo"), -1);
}

TEST_F(PrinterFiles, APortThatCannotBeReadTimesOut) {
    int fd = -2;
    EXPECT_EQ(DeviceCheck(PRINTER_PARALLEL, "missing/lp0", &fd), 0x49);
    EXPECT_EQ(DeviceCheck(PRINTER_USB, "missing/lp0", &fd), 0x09);
    // A file is no printer port: its status cannot be read either, and nothing is kept.
    WriteFile("lp0", "");
    EXPECT_EQ(DeviceCheck(PRINTER_PARALLEL, "lp0", &fd), 0x49);
    EXPECT_EQ(fd, -1);
}

TEST_F(PrinterFiles, AJobAppendsEveryByteInOrder) {
    WriteFile("manual.prn", "earlier job\f");
    int fd = DeviceOpen("manual.prn");
    ASSERT_GE(fd, 0);
    FileJob job;
    EXPECT_TRUE(DeviceJobHold(fd, job));
    EXPECT_TRUE(job.held);
    EXPECT_EQ(job.start, 12);
    const std::string first("\r\n\r\n      ---\r\n", 15);
    const std::string second("\x00\xff\xb3%s\f", 6);
    EXPECT_EQ(WriteAll(fd, first), 15);
    // Unbuffered: the bytes are in the file before the job ends.
    EXPECT_EQ(ReadFile("manual.prn"), "earlier job\f" + first);
    EXPECT_EQ(WriteAll(fd, second), 6);
    EXPECT_TRUE(DeviceClose(fd));
    EXPECT_EQ(ReadFile("manual.prn"), "earlier job\f" + first + second);
}

TEST_F(PrinterFiles, AMissingFileIsCreated) {
    int fd = DeviceOpen("new.prn");
    ASSERT_GE(fd, 0);
    FileJob job;
    EXPECT_TRUE(DeviceJobHold(fd, job));
    EXPECT_EQ(job.start, 0);
    EXPECT_EQ(WriteAll(fd, "x"), 1);
    EXPECT_TRUE(DeviceClose(fd));
    EXPECT_EQ(ReadFile("new.prn"), "x");
}

// The check opens a FIFO that has a reader and keeps it open for the job: a reader that
// reads until end of file (cat fifo > out) sees the one end, after the job.
TEST_F(PrinterFiles, TheCheckKeepsAFifoOpenForTheJob) {
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    int reader = open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int fd = -1;
    ASSERT_EQ(Check("fifo", fd), 0x90);
    ASSERT_GE(fd, 0);
    char got[16] = {};
    errno = 0;
    EXPECT_EQ(read(reader, got, sizeof got), -1) << "the reader saw the end of file after the check";
    EXPECT_EQ(errno, EAGAIN);
    FileJob job;
    EXPECT_TRUE(DeviceJobHold(fd, job));
    EXPECT_FALSE(job.held);  // nothing to hold or take back on a FIFO
    EXPECT_EQ(WriteAll(fd, "page"), 4);
    EXPECT_EQ(read(reader, got, sizeof got), 4);
    EXPECT_TRUE(DeviceClose(fd));
    EXPECT_EQ(read(reader, got, sizeof got), 0);  // now the end
    close(reader);
}

TEST_F(PrinterFiles, AFifoThatIsNotReadTakesWhatFitsAndNeverBlocks) {
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    int reader = open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int fd = DeviceOpen("fifo");
    ASSERT_GE(fd, 0);
    const std::string page(4096, 'x');
    size_t taken = 0;
    int last = 1;
    for (int i = 0; i < 1024 && last > 0; ++i) {  // far more than any pipe holds
        size_t now = 0;
        last = WriteAll(fd, page, &now);
        taken += now;
    }
    EXPECT_EQ(last, 0) << "a full pipe must take nothing, not fail";
    EXPECT_GT(taken, 0u);
    // Once read, it takes bytes again.
    std::string drained(taken, '\0');
    EXPECT_GT(read(reader, drained.data(), drained.size()), 0);
    EXPECT_GT(DeviceWrite(fd, reinterpret_cast<const uint8_t*>("more"), 4), 0);
    EXPECT_TRUE(DeviceClose(fd));
    close(reader);
}

/// The handling of SIGPIPE and SIGXFSZ, to see that a write puts it back.
std::pair<void (*)(int), void (*)(int)> WriteSignalHandlers() {
    struct sigaction pipe {}, size {};
    sigaction(SIGPIPE, nullptr, &pipe);
    sigaction(SIGXFSZ, nullptr, &size);
    return {pipe.sa_handler, size.sa_handler};
}

TEST_F(PrinterFiles, AFifoWhoseReaderWentAwayFailsTheWriteOnly) {
    auto before = WriteSignalHandlers();
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    int reader = open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int fd = DeviceOpen("fifo");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(fd, "page"), 4);
    char got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 4);
    close(reader);
    // Without care this raises SIGPIPE, which would end the test program.
    EXPECT_EQ(DeviceWrite(fd, reinterpret_cast<const uint8_t*>("more"), 4), -1);
    DeviceClose(fd);
    EXPECT_EQ(WriteSignalHandlers(), before);  // the process's own handling is back
}

// A device that takes no bytes at all: a node of the kernel's full device (character device
// 1, 7), made here, never the machine's own /dev/full.
TEST_F(PrinterFiles, AFullDeviceFailsTheWrite) {
    ASSERT_EQ(mknod("full", S_IFCHR | 0600, makedev(1, 7)), 0)
        << "making a device node needs root (CI runs as root): " << std::strerror(errno);
    int fd = -1;
    ASSERT_EQ(Check("full", fd), 0x90);
    ASSERT_GE(fd, 0);
    FileJob job;
    EXPECT_TRUE(DeviceJobHold(fd, job));
    EXPECT_FALSE(job.held);
    EXPECT_EQ(DeviceWrite(fd, reinterpret_cast<const uint8_t*>("page"), 4), -1);
    EXPECT_TRUE(DeviceClose(fd));
}

// A file that can grow no further: the file-size limit gives the failure of a full disk (the
// end-to-end tests fill a small file system too). The part of the job that was written is
// taken back, so that the file keeps only whole jobs.
TEST_F(PrinterFiles, AFileThatCannotGrowFailsAndTheJobIsTakenBack) {
    WriteFile("manual.prn", "earlier job\f");
    auto before = WriteSignalHandlers();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    int fd = DeviceOpen("manual.prn");
    ASSERT_GE(fd, 0);
    FileJob job;
    ASSERT_TRUE(DeviceJobHold(fd, job));
    EXPECT_EQ(job.start, 12);
    rlimit limit = saved;
    limit.rlim_cur = 20;  // room for 8 more bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    size_t taken = 0;
    int last = WriteAll(fd, "the manual, cut short", &taken);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(taken, 8u);
    EXPECT_EQ(WriteSignalHandlers(), before);
    DeviceJobWrote(job, static_cast<int>(taken));
    DeviceUndoJob(fd, "manual.prn", job);
    EXPECT_TRUE(DeviceClose(fd));
    EXPECT_EQ(ReadFile("manual.prn"), "earlier job\f");
}

/// A job on a file printer as the printer side runs one: opened, held, written, counted.
struct TestJob {
    int fd = -1;
    FileJob file;
    bool Hold() { return DeviceJobHold(fd, file); }
    void Write(const std::string& text) {
        int taken = DeviceWrite(fd, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
        ASSERT_EQ(taken, static_cast<int>(text.size()));
        DeviceJobWrote(file, taken);
    }
    void Fail(const std::string& path) { DeviceUndoJob(fd, path, file); }
    ~TestJob() { DeviceClose(fd); }
};

// Two shells printing to one file: the second job waits until the first has ended, and a
// failed job takes back only its own bytes.
TEST_F(PrinterFiles, JobsOfTwoShellsOnOneFileFollowOneAnother) {
    WriteFile("jobs.prn", "earlier\f");
    {
        TestJob first, second;
        first.fd = DeviceOpen("jobs.prn");
        second.fd = DeviceOpen("jobs.prn");
        ASSERT_TRUE(first.Hold());
        EXPECT_FALSE(second.Hold()) << "two jobs on one file at once";
        EXPECT_FALSE(second.file.begun);
        first.Write("first, cut short");
        first.Fail("jobs.prn");
        EXPECT_EQ(ReadFile("jobs.prn"), "earlier\f");
        EXPECT_FALSE(second.Hold());  // held until the failed job's end
        DeviceClose(first.fd);
        first.fd = -1;
        ASSERT_TRUE(second.Hold());
        EXPECT_EQ(second.file.start, 8);
        second.Write("second\f");
    }
    EXPECT_EQ(ReadFile("jobs.prn"), "earlier\fsecond\f");

    // The other way round: a job that ended whole before a failing one began is kept.
    {
        TestJob late;
        late.fd = DeviceOpen("jobs.prn");
        ASSERT_TRUE(late.Hold());
        EXPECT_EQ(late.file.start, 15);
        late.Write("late, cut short");
        late.Fail("jobs.prn");
    }
    EXPECT_EQ(ReadFile("jobs.prn"), "earlier\fsecond\f");
}

// What changed the file while a job failed is not the job's to cut back: another writer's
// bytes (one that takes no lock, as ">>" in a shell), a file the user emptied, a file put in
// its place under the same name.
TEST_F(PrinterFiles, AFailedJobLeavesWhatOthersDidToTheFile) {
    WriteFile("jobs.prn", "earlier\f");
    {
        TestJob job;
        job.fd = DeviceOpen("jobs.prn");
        ASSERT_TRUE(job.Hold());
        job.Write("ours");
        int other = open("jobs.prn", O_WRONLY | O_APPEND);
        ASSERT_EQ(write(other, "theirs", 6), 6);
        close(other);
        job.Fail("jobs.prn");
    }
    EXPECT_EQ(ReadFile("jobs.prn"), "earlier\fourstheirs");

    WriteFile("jobs.prn", "earlier\f");
    {
        TestJob job;
        job.fd = DeviceOpen("jobs.prn");
        ASSERT_TRUE(job.Hold());
        job.Write("ours");
        ASSERT_EQ(truncate("jobs.prn", 0), 0);  // emptied by the user
        job.Write("more");
        job.Fail("jobs.prn");
    }
    EXPECT_EQ(ReadFile("jobs.prn"), "more") << "refilled, or cut";

    WriteFile("jobs.prn", "earlier\f");
    {
        TestJob job;
        job.fd = DeviceOpen("jobs.prn");
        ASSERT_TRUE(job.Hold());
        job.Write("ours");
        // Another file of exactly the size the job left, put under the name.
        WriteFile("other.prn", "another file");
        ASSERT_EQ(rename("other.prn", "jobs.prn"), 0);
        job.Fail("jobs.prn");
    }
    EXPECT_EQ(ReadFile("jobs.prn"), "another file");
}

// A printer path that is a symbolic link to a file not made yet: ready, as ">>" would make the
// file there; the job makes it. A link that leads nowhere it could be made is not ready.
TEST_F(PrinterFiles, ALinkToAFileNotMadeYetIsReady) {
    ASSERT_EQ(mkdir("out", 0755), 0);
    ASSERT_EQ(symlink("out/manual.prn", "printer"), 0);
    int fd = -2;
    EXPECT_EQ(Check("printer", fd), 0x90);
    EXPECT_EQ(fd, -1);
    EXPECT_NE(access("out/manual.prn", F_OK), 0) << "the status check created the file";
    fd = DeviceOpen("printer");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(fd, "page"), 4);
    EXPECT_TRUE(DeviceClose(fd));
    EXPECT_EQ(ReadFile("out/manual.prn"), "page");

    ASSERT_EQ(symlink("missing/manual.prn", "nowhere"), 0);
    ASSERT_EQ(symlink("loop2", "loop1"), 0);
    ASSERT_EQ(symlink("loop1", "loop2"), 0);
    for (const char* path : {"nowhere", "loop1"}) {
        EXPECT_EQ(Check(path, fd), PRINTER_UNREACHABLE) << path;
        EXPECT_EQ(fd, -1);
    }
}

}  // namespace

// The print service through libcups. Every request goes over a connection of our own with a
// short time-out, and no password is ever asked for: the terminal belongs to the shell.
//
// The library is loaded when printing first needs it, not at start: with the dozens of
// libraries it brings in, linking it would cost the shell most of its start-up time and memory
// for a service that most runs never use. Without it the print service counts as absent.
#include "machine/terminal/printer_service.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <poll.h>

#include <cstdlib>

#include "machine/terminal/printer_device.h"
#include "machine/terminal/printer_status.h"
#include "machine/terminal/printer_text.h"

namespace {

constexpr int CONNECT_MSEC = 3000;      // how long to wait for the service to answer a connect
constexpr double WAIT_SECONDS = 5.0;    // how long to wait for any later answer or write
constexpr char JOB_TITLE[] = "textshell";
constexpr char JOB_USER_AGENT[] = "textshell";

/// The job under way.
struct ServiceJob {
    http_t* http = nullptr;  ///< the connection the document is streamed over; null when none
    std::string queue;       ///< the queue's own name (the default queue resolved)
    int id = 0;              ///< the service's job number
    bool failed = false;     ///< the connection stopped taking the document
};

/// A job that failed and could not be seen cancelled yet (the service did not answer): its
/// document never ended, so it does not print meanwhile; it is cancelled at the next chance.
struct OwedCancel {
    std::string queue;
    int id = 0;
};

ServiceJob job;
OwedCancel owed;

/// The library's name as the dynamic loader finds it: its major version only, since the calls
/// below are those of its stable interface.
#ifdef __APPLE__
constexpr char CUPS_LIBRARY[] = "libcups.2.dylib";
#else
constexpr char CUPS_LIBRARY[] = "libcups.so.2";
#endif

/// The library's entry points that the print service uses, each named as its function.
struct CupsLibrary {
    bool tried = false;   ///< loading was attempted (once per process)
    bool loaded = false;  ///< every entry point below was found
    decltype(&::cupsCreateJob) cupsCreateJob = nullptr;
    decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
    decltype(&::cupsEncryption) cupsEncryption = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
    decltype(&::cupsGetOption) cupsGetOption = nullptr;
    decltype(&::cupsGetResponse) cupsGetResponse = nullptr;
    decltype(&::cupsServer) cupsServer = nullptr;
    decltype(&::cupsSetPasswordCB2) cupsSetPasswordCB2 = nullptr;
    decltype(&::cupsSetUserAgent) cupsSetUserAgent = nullptr;
    decltype(&::cupsStartDocument) cupsStartDocument = nullptr;
    decltype(&::cupsUser) cupsUser = nullptr;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::httpFlushWrite) httpFlushWrite = nullptr;
    decltype(&::httpGetFd) httpGetFd = nullptr;
    decltype(&::httpSetTimeout) httpSetTimeout = nullptr;
    decltype(&::ippAddString) ippAddString = nullptr;
    decltype(&::ippDelete) ippDelete = nullptr;
    decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
    decltype(&::ippGetInteger) ippGetInteger = nullptr;
    decltype(&::ippGetStatusCode) ippGetStatusCode = nullptr;
    decltype(&::ippNewRequest) ippNewRequest = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
};

CupsLibrary lib;

template <typename Function>
bool Find(void* handle, Function& entry, const char* name) {
    entry = reinterpret_cast<Function>(dlsym(handle, name));
    return entry != nullptr;
}

/// Loads the library on the first call. Returns false when it is missing or lacks an entry
/// point, for this call and every later one.
bool LoadCups() {
    if (lib.tried) return lib.loaded;
    lib.tried = true;
    void* handle = dlopen(CUPS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    bool found = Find(handle, lib.cupsCreateJob, "cupsCreateJob") && Find(handle, lib.cupsDoRequest, "cupsDoRequest") &&
                 Find(handle, lib.cupsEncryption, "cupsEncryption") &&
                 Find(handle, lib.cupsFreeDests, "cupsFreeDests") &&
                 Find(handle, lib.cupsGetNamedDest, "cupsGetNamedDest") &&
                 Find(handle, lib.cupsGetOption, "cupsGetOption") &&
                 Find(handle, lib.cupsGetResponse, "cupsGetResponse") && Find(handle, lib.cupsServer, "cupsServer") &&
                 Find(handle, lib.cupsSetPasswordCB2, "cupsSetPasswordCB2") &&
                 Find(handle, lib.cupsSetUserAgent, "cupsSetUserAgent") &&
                 Find(handle, lib.cupsStartDocument, "cupsStartDocument") && Find(handle, lib.cupsUser, "cupsUser") &&
                 Find(handle, lib.cupsWriteRequestData, "cupsWriteRequestData") &&
                 Find(handle, lib.httpClose, "httpClose") && Find(handle, lib.httpConnect2, "httpConnect2") &&
                 Find(handle, lib.httpFlushWrite, "httpFlushWrite") && Find(handle, lib.httpGetFd, "httpGetFd") &&
                 Find(handle, lib.httpSetTimeout, "httpSetTimeout") && Find(handle, lib.ippAddString, "ippAddString") &&
                 Find(handle, lib.ippDelete, "ippDelete") && Find(handle, lib.ippFindAttribute, "ippFindAttribute") &&
                 Find(handle, lib.ippGetInteger, "ippGetInteger") &&
                 Find(handle, lib.ippGetStatusCode, "ippGetStatusCode") &&
                 Find(handle, lib.ippNewRequest, "ippNewRequest") && Find(handle, lib.ippPort, "ippPort");
    if (!found) {
        dlclose(handle);
        lib = CupsLibrary{true, false};
        return false;
    }
    lib.loaded = true;
    return true;
}

const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

int GiveUp(http_t*, void*) { return 0; }

/// A connection to the print service with the short time-outs, or null when it does not answer
/// or its library is missing.
http_t* Connect() {
    if (!LoadCups()) return nullptr;
    static bool quiet = false;
    if (!quiet) {
        lib.cupsSetPasswordCB2(NoPassword, nullptr);
        lib.cupsSetUserAgent(JOB_USER_AGENT);
        quiet = true;
    }
    http_t* http = lib.httpConnect2(lib.cupsServer(), lib.ippPort(), nullptr, AF_UNSPEC, lib.cupsEncryption(), 1,
                                CONNECT_MSEC, nullptr);
    if (http != nullptr) lib.httpSetTimeout(http, WAIT_SECONDS, GiveUp, nullptr);
    return http;
}

/// The queue's destination (empty name: the default queue), or null when there is none.
cups_dest_t* FindQueue(http_t* http, const std::string& queue) {
    return lib.cupsGetNamedDest(http, queue.empty() ? nullptr : queue.c_str(), nullptr);
}

/// The answer to the request whose document was sent on http: true when it came and was a
/// success. Without an answer (the service does not respond) it is no success, whatever the
/// library's last status says.
bool DocumentAccepted(http_t* http, const std::string& queue) {
    const std::string resource = "/printers/" + queue;
    WriteSignals saved = IgnoreWriteSignals();
    ipp_t* response = lib.cupsGetResponse(http, resource.c_str());
    RestoreWriteSignals(saved);
    const bool accepted = response != nullptr && lib.ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE;
    lib.ippDelete(response);
    return accepted;
}

/// Sends the request op about job id over http (with "job-state" asked for, when
/// askState); the service's answer, or null when it gave none in time.
ipp_t* JobRequest(http_t* http, ipp_op_t op, int id, bool askState) {
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
    ipp_t* request = lib.ippNewRequest(op);
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, lib.cupsUser());
    if (askState)
        lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    WriteSignals saved = IgnoreWriteSignals();
    ipp_t* response = lib.cupsDoRequest(http, request, "/jobs/");  // takes the request
    RestoreWriteSignals(saved);
    return response;
}

/// The job's state as the service tells it, JOB_UNKNOWN when it does not.
int AskJobState(http_t* http, int id) {
    ipp_t* response = JobRequest(http, IPP_OP_GET_JOB_ATTRIBUTES, id, true);
    int state = JOB_UNKNOWN;
    if (response != nullptr) {
        ipp_attribute_t* attribute = lib.ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
        if (attribute != nullptr) state = lib.ippGetInteger(attribute, 0);
        lib.ippDelete(response);
    }
    return state;
}

/// Cancels the job over a connection of its own and looks at its state after. Returns the
/// state; a job that is neither cancelled nor at its end (the service gave no answer) is owed
/// a cancel for later.
int CancelJob(const std::string& queue, int id) {
    int state = JOB_UNKNOWN;
    if (http_t* http = Connect()) {
        // Without an answer to the cancel, asking for the state would only wait as long again.
        if (ipp_t* answer = JobRequest(http, IPP_OP_CANCEL_JOB, id, false)) {
            lib.ippDelete(answer);
            state = AskJobState(http, id);
        }
        lib.httpClose(http);
    }
    owed = JobSettled(state) ? OwedCancel{} : OwedCancel{queue, id};
    return state;
}

/// True when the service answers, over a connection of its own, that the job still awaits
/// its document (held for it, or pending).
bool AwaitsItsDocument(int id) {
    http_t* http = Connect();
    if (http == nullptr) return false;
    const int state = AskJobState(http, id);
    lib.httpClose(http);
    return state == JOB_HELD || state == JOB_PENDING;
}

/// A cancel owed from an earlier job, tried again before anything else is asked.
void SettleOwedCancel() {
    if (owed.id != 0) CancelJob(owed.queue, owed.id);
}

}  // namespace

uint8_t ServicePrinterStatus(const std::string& queue) {
    SettleOwedCancel();
    http_t* http = Connect();
    if (http == nullptr) return BiosStatusFromQueue(false, 0, false);
    cups_dest_t* dest = FindQueue(http, queue);
    uint8_t status = BiosStatusFromQueue(false, 0, false);
    if (dest != nullptr) {
        const char* state = lib.cupsGetOption("printer-state", dest->num_options, dest->options);
        const char* accepting = lib.cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        status = BiosStatusFromQueue(true, state != nullptr ? std::atoi(state) : 0,
                                     accepting != nullptr && std::string(accepting) == "true");
        lib.cupsFreeDests(1, dest);
    }
    lib.httpClose(http);
    return status;
}

bool ServiceJobBegin(const std::string& queue) {
    ServiceJobEnd();
    SettleOwedCancel();
    http_t* http = Connect();
    if (http == nullptr) return false;
    cups_dest_t* dest = FindQueue(http, queue);
    if (dest == nullptr) {
        lib.httpClose(http);
        return false;
    }
    std::string name = dest->name;
    lib.cupsFreeDests(1, dest);
    int id = lib.cupsCreateJob(http, name.c_str(), JOB_TITLE, 0, nullptr);
    // A plain-text document that the service's text filter lays out; the last and only one.
    if (id <= 0 ||
        lib.cupsStartDocument(http, name.c_str(), id, JOB_TITLE, CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE) {
        if (id > 0) CancelJob(name, id);
        lib.httpClose(http);
        return false;
    }
    job = ServiceJob{http, name, id, false};
    return true;
}

int ServiceJobWrite(const uint8_t* bytes, int count) {
    if (job.http == nullptr || job.failed) return -1;
    if (count <= 0) return 0;
    // Only when the connection has room: the pieces are small (a printed line or so), so they
    // then go out without the write waiting on the service.
    pollfd room{lib.httpGetFd(job.http), POLLOUT, 0};
    if (poll(&room, 1, 0) == 0) return 0;
    std::string text = PrinterTextUtf8(bytes, count);
    WriteSignals saved = IgnoreWriteSignals();
    bool taken = lib.cupsWriteRequestData(job.http, text.data(), text.size()) == HTTP_STATUS_CONTINUE &&
                 lib.httpFlushWrite(job.http) >= 0;
    RestoreWriteSignals(saved);
    if (taken) return count;
    // The service stopped taking the document: the job is lost, and cancelled at its end.
    job.failed = true;
    return -1;
}

int ServiceJobFd() { return job.http != nullptr && !job.failed ? lib.httpGetFd(job.http) : -1; }

bool ServiceJobEnd() {
    if (job.http == nullptr) return false;
    // The document's end lets the job print. Before it goes, the job is looked at over a
    // connection of its own: a service that does not answer now would take the end once it
    // goes on and print the job unseen, while the shell says it failed; and a job that an
    // administrator cancelled is not to be sent on. After it, the job's state says whether it
    // prints: the service accepts the document of a cancelled job all the same.
    bool done = !job.failed && AwaitsItsDocument(job.id);
    done = done && DocumentAccepted(job.http, job.queue) && JobCountsAsDone(AskJobState(job.http, job.id));
    // Anything else is cancelled, the document's connection kept until then, so that the
    // service sees the cancel before the document's connection ends.
    if (!done) done = CancelJob(job.queue, job.id) == JOB_COMPLETED;
    lib.httpClose(job.http);
    job = ServiceJob{};
    return done;
}

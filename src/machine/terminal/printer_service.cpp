// The print service through libcups. Every request goes over a connection of our own with a
// short time-out, and no password is ever asked for: the terminal belongs to the shell.
#include "machine/terminal/printer_service.h"

#include <cups/cups.h>

#include <cstdlib>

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
};

ServiceJob job;

const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

int GiveUp(http_t*, void*) { return 0; }

/// A connection to the print service with the short time-outs, or null when it does not answer.
http_t* Connect() {
    static bool quiet = false;
    if (!quiet) {
        cupsSetPasswordCB2(NoPassword, nullptr);
        cupsSetUserAgent(JOB_USER_AGENT);
        quiet = true;
    }
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                CONNECT_MSEC, nullptr);
    if (http != nullptr) httpSetTimeout(http, WAIT_SECONDS, GiveUp, nullptr);
    return http;
}

/// The queue's destination (empty name: the default queue), or null when there is none.
cups_dest_t* FindQueue(http_t* http, const std::string& queue) {
    return cupsGetNamedDest(http, queue.empty() ? nullptr : queue.c_str(), nullptr);
}

}  // namespace

uint8_t ServicePrinterStatus(const std::string& queue) {
    http_t* http = Connect();
    if (http == nullptr) return BiosStatusFromQueue(false, 0, false);
    cups_dest_t* dest = FindQueue(http, queue);
    uint8_t status = BiosStatusFromQueue(false, 0, false);
    if (dest != nullptr) {
        const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
        const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        status = BiosStatusFromQueue(true, state != nullptr ? std::atoi(state) : 0,
                                     accepting != nullptr && std::string(accepting) == "true");
        cupsFreeDests(1, dest);
    }
    httpClose(http);
    return status;
}

bool ServiceJobBegin(const std::string& queue) {
    ServiceJobEnd();
    http_t* http = Connect();
    if (http == nullptr) return false;
    cups_dest_t* dest = FindQueue(http, queue);
    if (dest == nullptr) {
        httpClose(http);
        return false;
    }
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    int id = cupsCreateJob(http, name.c_str(), JOB_TITLE, 0, nullptr);
    // A plain-text document that the service's text filter lays out; the last and only one.
    if (id <= 0 || cupsStartDocument(http, name.c_str(), id, JOB_TITLE, CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE) {
        if (id > 0) cupsCancelJob2(http, name.c_str(), id, 0);
        httpClose(http);
        return false;
    }
    job.http = http;
    job.queue = name;
    job.id = id;
    return true;
}

void ServiceJobWrite(const uint8_t* bytes, int count) {
    if (job.http == nullptr || count <= 0) return;
    std::string text = PrinterTextUtf8(bytes, count);
    if (cupsWriteRequestData(job.http, text.data(), text.size()) != HTTP_STATUS_CONTINUE) {
        // The service stopped taking the document. Its request cannot be finished any more:
        // closing the connection leaves the service to abort the unfinished job.
        httpClose(job.http);
        job = ServiceJob{};
    }
}

void ServiceJobEnd() {
    if (job.http == nullptr) return;
    cupsFinishDocument(job.http, job.queue.c_str());
    httpClose(job.http);
    job = ServiceJob{};
}

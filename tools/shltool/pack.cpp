// shltool pack IN OUT: stores a resource file as a "CMP1" container (method 2, LZH).
#include <cstdio>
#include <iostream>

#include "machine/system.h"
#include "resource/lzh.h"
#include "resource/lzh_pack.h"
#include "shltool.h"

namespace {

const char* const HELP =
    "usage: shltool pack [--utf8] IN OUT\n"
    "Stores IN as a compressed \"CMP1\" container (method 2, LZH) in OUT, which the shell\n"
    "loads back to exactly the bytes of IN. IN must hold 1 to 65,535 bytes, and the\n"
    "container must stay within the 65,535 bytes that the shell reads at once; a file\n"
    "that does not shrink enough is better stored raw.\n"
    "  --utf8  IN is a document written in UTF-8: it is converted to code page 437 with\n"
    "          CR LF line ends first, as 'shltool encode' converts it, and a character\n"
    "          that code page 437 lacks is reported as IN:LINE:COLUMN\n";

}  // namespace

// Packs IN, decodes the pack back and compares it with IN, and only then writes OUT. Input the
// shell could not hold gives EXIT_BAD_INPUT; a pack that does not decode to IN, or an OUT that
// cannot be written, gives EXIT_USAGE.
int CommandPack(const std::vector<std::string>& given) {
    // TakeFlag works on a copy, so that HelpOrUsage still sees the arguments as they were given.
    std::vector<std::string> args = given;
    const bool utf8 = TakeFlag(args, "--utf8");
    if (int code = HelpOrUsage(given, HELP, args.size() == 2); code != COMMAND_RUNS) return code;
    const std::string& in = args[0];
    const std::string& out = args[1];
    std::string bytes, error;
    if (utf8) {
        if (!ReadUtf8Document(in, bytes)) return EXIT_BAD_INPUT;
    } else if (!ReadWholeFile(in, SHELL_READ_LIMIT, bytes, error, ShellLimitReason())) {
        return Fail(EXIT_BAD_INPUT, error);
    }
    if (const std::string refusal = ShellSizeRefusal(in, bytes.size()); !refusal.empty())
        return Fail(EXIT_BAD_INPUT, refusal);
    // Packing a container again is allowed: the shell unpacks only the outer layer, so OUT loads
    // back to IN's container bytes, not to what they hold.
    if (ContainerOfBytes(bytes).kind != CONTAINER_RAW)
        std::cerr << "shltool: note: " << in << " is a container already; the shell will load the container's "
                  << "own bytes from " << out << "\n";

    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    std::vector<uint8_t> container = LzhPackContainer(data, bytes.size());
    if (container.size() > SEGMENT_LIMIT)
        return Fail(EXIT_BAD_INPUT, "packed, " + in + " would take " + Count(container.size()) +
                                        " bytes, more than the shell can read at once: store it raw");

    // Decode what was made before anyone relies on it.
    std::vector<uint8_t> check(bytes.size());
    PtrSlot source, sink;
    // The LZH stream starts CMP1_DATA_OFFSET bytes into the container, after its header. LzhExpand
    // is given the size IN had and the length of the stream alone.
    source.far = container.data() + CMP1_DATA_OFFSET;
    sink.far = check.data();
    LzhExpand(&source, &sink, static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(container.size() - CMP1_DATA_OFFSET),
              PTR_IN_FAR | PTR_OUT_FAR);
    // A mismatch counts as the tool's own failure, not as bad input, and OUT is left as it was.
    if (std::string(check.begin(), check.end()) != bytes)
        return Fail(EXIT_USAGE, "internal error: the packed stream of " + in + " does not decode to it; nothing written");

    if (!WriteWholeFile(out, std::string(container.begin(), container.end()), error)) return Fail(EXIT_USAGE, error);
    char ratio[16];
    // The container's size as a share of IN, so lower is better: 10,000 bytes packed to 4,000
    // prints "40.0%".
    std::snprintf(ratio, sizeof ratio, "%.1f%%", 100.0 * static_cast<double>(container.size()) / static_cast<double>(bytes.size()));
    std::cout << in << ": " << Count(bytes.size()) << " -> " << Count(container.size()) << " bytes (" << ratio << ")\n";
    return EXIT_DONE;
}

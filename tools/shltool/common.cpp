#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "machine/headless.h"
#include "machine/pc.h"
#include "machine/system.h"
#include "resource/bload.h"
#include "shltool.h"

int Fail(int code, const std::string& message) {
    std::cerr << "shltool: " << message << "\n";
    return code;
}

bool AsksForHelp(const std::vector<std::string>& args) {
    return args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
}

int HelpOrUsage(const std::vector<std::string>& args, const char* help, bool usable) {
    if (AsksForHelp(args)) {
        std::cout << help;
        return EXIT_DONE;
    }
    if (!usable) {
        std::cerr << help;
        return EXIT_USAGE;
    }
    return COMMAND_RUNS;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    bytes = s.str();
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write " + path;
        std::remove(path.c_str());
        return false;
    }
    return true;
}

ShellLoad LoadLikeTheShell(const std::string& name, const std::string& bytes) {
    HeadlessReset(FAR_HEAP_DEFAULT);
    std::string base = name.substr(name.find_last_of('/') + 1);
    if (base.empty()) base = "FILE";
    std::vector<PcMemoryFile> files{{base, std::vector<uint8_t>(bytes.begin(), bytes.end())}};
    PcUseMemoryFiles(&files);
    ShellLoad load;
    try {
        uint8_t* slot = nullptr;
        uint32_t size = BLoad(base.c_str(), &slot);
        if (size != 0 && slot != nullptr) {
            load.loaded = true;
            load.bytes.assign(reinterpret_cast<const char*>(slot), size);
        }
    } catch (const HeadlessExit&) {
        load.message = HeadlessStdout();
        while (!load.message.empty() && (load.message.back() == '\n' || load.message.back() == '\r'))
            load.message.pop_back();
    }
    HeadlessReset(FAR_HEAP_DEFAULT);
    return load;
}

std::string Count(uint64_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

// A command that throws ends with a message and a status, never an abort: memory running out
// on a large input, or a fault of the tool.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tools/shltool/shltool.h"

namespace {

int Done(const std::vector<std::string>& args) {
    return static_cast<int>(args.size());
}
int OutOfMemory(const std::vector<std::string>&) {
    throw std::bad_alloc();
}
int Faulty(const std::vector<std::string>&) {
    throw std::length_error("basic_string::_M_create");
}
int Odd(const std::vector<std::string>&) {
    throw 42;
}

TEST(ShltoolCommand, EndsWithAMessageWhateverEscapes) {
    const struct {
        const char* what;
        int (*run)(const std::vector<std::string>&);
        int status;
        std::string err;
    } cases[] = {
        {"a command that returns", Done, 1, ""},
        {"memory runs out", OutOfMemory, EXIT_USAGE, "shltool: out of memory: the command stopped\n"},
        {"a standard exception", Faulty, EXIT_USAGE,
         "shltool: internal error: basic_string::_M_create; the command stopped\n"},
        {"anything else", Odd, EXIT_USAGE, "shltool: internal error: the command stopped\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        const int status = RunCommand(c.run, {"one"});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(status, c.status);
    }
}

}  // namespace

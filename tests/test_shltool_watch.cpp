// shltool preview's watch on the set's folder follows the folder's name: when another folder
// takes the name (the old one removed, or moved away, and a copy put in its place), changes
// in the new one are seen and changes in the old one are not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../tools/shltool/dir_watch.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

class WatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories("p");
        WriteFile("p/MENU.SHL", "one");
        std::string error;
        ASSERT_TRUE(DirWatchStart(watch, "p", error)) << error;
    }
    void TearDown() override { DirWatchStop(watch); }

    TempDir dir;
    DirWatch watch;
};

TEST_F(WatchTest, SeesASave) {
    EXPECT_FALSE(DirWatchTake(watch));
    WriteFile("p/MENU.SHL", "two");
    EXPECT_TRUE(DirWatchTake(watch));
    EXPECT_FALSE(DirWatchTake(watch));
    WriteFile("elsewhere.txt", "beside the folder");
    EXPECT_FALSE(DirWatchTake(watch));
}

TEST_F(WatchTest, FollowsTheNameWhenTheFolderIsReplaced) {
    const struct {
        const char* what;
        const char* oldFolder; ///< where the old folder goes; "" when it is removed
    } cases[] = {{"removed and copied again", ""}, {"moved away and copied again", "p.old"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.oldFolder == '\0')
            fs::remove_all("p");
        else
            fs::rename("p", c.oldFolder);
        EXPECT_TRUE(DirWatchTake(watch));
        fs::create_directories("p");
        WriteFile("p/MENU.SHL", "the copy");
        EXPECT_TRUE(DirWatchTake(watch));
        EXPECT_FALSE(DirWatchTake(watch));

        WriteFile("p/MENU.SHL", "saved in the new folder");
        EXPECT_TRUE(DirWatchTake(watch));
        if (*c.oldFolder != '\0') {
            WriteFile(std::string(c.oldFolder) + "/MENU.SHL", "saved in the old folder");
            EXPECT_FALSE(DirWatchTake(watch));
            fs::remove_all(c.oldFolder);
            EXPECT_FALSE(DirWatchTake(watch));
        }
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/display/Processes.h"
#include "model/TempFolder.h"

namespace {

// Only the process that the test below starts registers this step: a test process that
// makes its first folder.
constexpr const char* stepVariable = "QW_TEMP_FOLDER_STEP";

class MakesAFolder : public ::testing::Test {
    void TestBody() override { EXPECT_TRUE(std::filesystem::is_directory(TempFolder().path())); }
};

[[maybe_unused]] const bool registered = [] {
    if (std::getenv(stepVariable))
        ::testing::RegisterTest("TempFolderStep", "MakesAFolder", nullptr, nullptr, __FILE__, __LINE__,
            []() -> ::testing::Test* { return new MakesAFolder; });
    return true;
}();

std::filesystem::path folderOf(pid_t pid, const std::string& number)
{
    return std::filesystem::temp_directory_path() / ("qw-model-" + std::to_string(pid) + "-" + number);
}

} // namespace

// A test process killed with SIGKILL leaves its folders behind; the next test process
// removes them with its first folder, and keeps those of processes that still run.
TEST(TempFolder, TheNextTestProcessRemovesTheFoldersOfTestProcessesThatAreGone)
{
    // A process that has ended and been reaped: no process has its id for now.
    const pid_t gone = ::fork();
    if (gone == 0)
        std::_Exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::filesystem::path left = folderOf(gone, "0"), running = folderOf(::getpid(), "99999");
    for (const auto& folder : { left, running }) {
        std::filesystem::create_directories(folder / "home");
        std::ofstream(folder / "home" / "program.log") << "written\n";
    }

    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(runProcess({ self, "--gtest_filter=TempFolderStep.*" }, { std::string(stepVariable) + "=1" }), 0);
    EXPECT_FALSE(std::filesystem::exists(left)) << left << " was left";
    EXPECT_TRUE(std::filesystem::exists(running / "home" / "program.log")) << running << " was removed";
    std::filesystem::remove_all(left);
    std::filesystem::remove_all(running);
}

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "engine/platform/DeviceIdsDesktop.h"
#include "support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;
using eng::DeviceIdsDesktop;

// Makes every file write of this process fail as on a full disk, for the fixture's life.
class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(DeviceIdsDesktopTest, AFullDataFolderLeavesNoTemporaryFileAndTheOldFileUntouched) {
  testing_support::TempDir empty;
  testing_support::TempDir damaged;
  testing_support::WriteFile(damaged / DeviceIdsDesktop::kIdFileName, "not an id\n");
  std::string firstId;
  {
    FullDisk full;
    DeviceIdsDesktop ids(empty.path(), "p");
    firstId = ids.DeviceUniqueIdentifier();
    // The id holds for the whole run even though it could not be kept.
    EXPECT_EQ(ids.DeviceUniqueIdentifier(), firstId);
    EXPECT_EQ(DeviceIdsDesktop(damaged.path(), "p").DeviceUniqueIdentifier().size(), 32u);
  }
  EXPECT_EQ(firstId.size(), 32u);
  EXPECT_TRUE(FilesIn(empty.path()).empty());
  EXPECT_EQ(FilesIn(damaged.path()), std::vector<std::string>{DeviceIdsDesktop::kIdFileName});
  EXPECT_EQ(testing_support::ReadFile(damaged / DeviceIdsDesktop::kIdFileName), "not an id\n");

  // With room again the next start keeps its id.
  const std::string kept = DeviceIdsDesktop(empty.path(), "p").DeviceUniqueIdentifier();
  EXPECT_EQ(DeviceIdsDesktop(empty.path(), "p").DeviceUniqueIdentifier(), kept);
}

}  // namespace

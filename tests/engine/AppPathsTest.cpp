/*
 * Checks where user data is kept: first how the default folder is worked out from the environment,
 * then how a chosen folder is created and named. The environment is changed through a guard that
 * restores it, and the second test hands the default folder back at its end, since both settings
 * are shared by the whole process.
 */
#include "engine/platform/AppPaths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string at once, because the setenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty when the variable was not set at all, which the destructor restores by unsetting it; a
  // variable set to "" comes back as "".
  std::optional<std::string> old_;
};

}  // namespace

TEST(AppPathsTest, UserDataDirFollowsXdgThenHome) {
  eng::AppPaths::SetAppFolder("hole");
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/xdg/data", "/home/p", "/xdg/data/hole"},
      {nullptr, "/home/p", "/home/p/.local/share/hole"},
      {"", "/home/p", "/home/p/.local/share/hole"},
      {"relative/data", "/home/p", "/home/p/.local/share/hole"},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(eng::AppPaths::UserDataDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(AppPathsTest, ChosenDataDirIsCreatedAndNamedWithoutTrailingSlash) {
  // mkdtemp overwrites the six X in place, so it needs a writable string.
  std::string pattern = (fs::temp_directory_path() / "apppaths-test-XXXXXX").string();
  const fs::path root = mkdtemp(pattern.data());
  const fs::path wanted = root / "nested" / "data";

  eng::AppPaths::SetDataDir(wanted.string() + "/");
  EXPECT_EQ(eng::AppPaths::PersistentDataPath(), wanted.string());
  EXPECT_TRUE(fs::is_directory(wanted));
  EXPECT_EQ(eng::AppPaths::DataDir(), wanted);

  eng::AppPaths::SetDataDir(eng::AppPaths::UserDataDir());
  fs::remove_all(root);
}

/*
 * Checks the desktop device services against throwaway directories: the device id kept on disk,
 * the refusal of advertising ids and the region taken from a locale name. The id tests build a new
 * DeviceIdsDesktop on the same directory for each request, so a matching id has outlived the
 * object that made it.
 */
#include <gtest/gtest.h>

#include "engine/platform/DeviceIdsDesktop.h"
#include "engine/platform/LocaleServiceDesktop.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace {

using eng::DeviceIdsDesktop;
using testing_support::TempDir;

bool IsLowerHex32(const std::string& s) {
  return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(TidemarkDevice, TheDesktopDeviceIdIsMadeOncePerInstallationAndKept) {
  TempDir install;
  const std::string id = DeviceIdsDesktop(install.path(), "p").DeviceUniqueIdentifier();
  EXPECT_TRUE(IsLowerHex32(id)) << id;
  EXPECT_EQ(DeviceIdsDesktop(install.path(), "p").DeviceUniqueIdentifier(), id);

  TempDir otherInstall;
  EXPECT_NE(DeviceIdsDesktop(otherInstall.path(), "p").DeviceUniqueIdentifier(), id);
}

TEST(TidemarkDevice, ADamagedDeviceIdFileIsReplacedWithAWarning) {
  TempDir install;
  // The bad file is in place before the first request. The last check uses another object to show
  // that the replacement id was written back, not just returned.
  testing_support::WriteFile(install / DeviceIdsDesktop::kIdFileName, "not an id\n");
  LogCapture log;
  const std::string id = DeviceIdsDesktop(install.path(), "p").DeviceUniqueIdentifier();
  EXPECT_TRUE(IsLowerHex32(id));
  EXPECT_EQ(log.Count("does not hold a device id"), 1u);
  EXPECT_EQ(DeviceIdsDesktop(install.path(), "p").DeviceUniqueIdentifier(), id);
}

TEST(TidemarkDevice, TheDesktopRefusesAdvertisingIdsAtOnce) {
  TempDir install;
  DeviceIdsDesktop ids(install.path(), "com.larkspur.hole");
  bool answered = false;
  // The false return is the whole answer: the callback stays uncalled, so a caller must carry on
  // by itself.
  EXPECT_FALSE(ids.RequestAdvertisingId([&](const eng::AdvertisingIdAnswer&) { answered = true; }));
  EXPECT_FALSE(answered);
  EXPECT_EQ(ids.PackageIdentifier(), "com.larkspur.hole");
}

TEST(TidemarkDevice, TheRegionComesFromTheLocaleName) {
  // Encoding and modifier are ignored, either separator works and case is raised, so pt_br@euro
  // gives BR. The numeric area 419 gives an empty region.
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "US"}, {"ko_KR", "KR"}, {"pt_br@euro", "BR"}, {"de-AT", "AT"}, {"C", ""},
      {"POSIX", ""},         {"en", ""},      {"es_419.UTF-8", ""},
  };
  for (const auto& [name, region] : cases)
    EXPECT_EQ(eng::LocaleServiceDesktop::RegionOf(name), region) << name;
}

}  // namespace

/*
 * Checks that the device id is made once per folder, kept in a device_id file, and made anew when
 * that file holds nothing usable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/device_info_file.h"
#include "support/temp_content.h"

namespace {

using platform::FileDeviceInfo;

TEST(DeviceId, IsMadeOnceAndKeptAcrossStarts) {
  testing_support::TempContent folder;
  std::string id = FileDeviceInfo(folder.Path() + "/data").DeviceId();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
  EXPECT_EQ(FileDeviceInfo(folder.Path() + "/data").DeviceId(), id);
  EXPECT_NE(FileDeviceInfo(folder.Path() + "/other").DeviceId(), id);
}

TEST(DeviceId, AFileThatHoldsNoIdIsSetAsideForANewOne) {
  // Empty, too short, characters that are not allowed, and too long. The second read must give the
  // new id again, so it was written back.
  for (std::string content : std::vector<std::string>{"", "short", "has/slash-and.dots-0123456789", std::string(200, 'a')}) {
    SCOPED_TRACE(content);
    testing_support::TempContent folder;
    std::ofstream(folder.Path() + "/device_id") << content;
    std::string id = FileDeviceInfo(folder.Path()).DeviceId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(FileDeviceInfo(folder.Path()).DeviceId(), id);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/device_id.damaged"));
  }
  testing_support::TempContent folder;
  // An id need not look like a generated one: 17 characters with dashes and underscores pass, and
  // the line end is dropped.
  std::ofstream(folder.Path() + "/device_id") << "d-4f1c-kept_as_is\n";
  EXPECT_EQ(FileDeviceInfo(folder.Path()).DeviceId(), "d-4f1c-kept_as_is");
}

}  // namespace

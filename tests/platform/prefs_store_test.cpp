/*
 * Checks a key-value store that seals its values in one file under a key kept in another. The
 * usual path is to write through one store, perhaps change the files on disk, and then open a
 * second store on the same folder as a restart would. A read tells missing, tampered and corrupt
 * values apart, and tampering is reported through the runtime's main-thread queue. The last two
 * tests break off an update, once with a leftover temporary file and once by killing a writer
 * process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/atomic_file.h"
#include "platform/prefs_store_sodium.h"
#include "support/temp_content.h"

namespace {

using platform::PrefsReadStatus;
using platform::SodiumPrefsStore;

class PrefsStoreTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return folder.Path() + "/" + name; }
  std::string ReadFile(const std::string& name) const { return platform::ReadWholeFile(File(name)).value_or(""); }
  void WriteFile(const std::string& name, const std::string& text) const { std::ofstream(File(name)) << text; }
  nlohmann::json ValuesFile() const { return nlohmann::json::parse(ReadFile(SodiumPrefsStore::kValuesFile)); }
  void SetValuesFile(const nlohmann::json& json) const { WriteFile(SodiumPrefsStore::kValuesFile, json.dump()); }

  testing_support::TempContent folder;
  engine::Runtime runtime;  // its main-thread queue carries the tamper reports
};

TEST_F(PrefsStoreTest, ValuesSurviveARestartSealed) {
  const std::string user = R"({"UserId":"Jq8","Coins":160.5,"Username":"דנה"})";
  {
    SodiumPrefsStore store(folder.Path() + "/data");
    EXPECT_EQ(store.Read("User").status, PrefsReadStatus::Missing);
    EXPECT_TRUE(store.Write("User", user));
    EXPECT_TRUE(store.Write("Settings", ""));
    // The length is given because the literal has a zero byte in it, where a plain C string would
    // end. The next write replaces this value under the same key.
    EXPECT_TRUE(store.Write("Level_3", std::string("a\0b", 3)));
    EXPECT_TRUE(store.Write("Level_3", "replaced"));
  }
  SodiumPrefsStore store(folder.Path() + "/data");
  EXPECT_EQ(store.Get("User"), user);
  EXPECT_EQ(store.Get("Settings"), "");
  EXPECT_EQ(store.Get("Level_3"), "replaced");
  // An empty value is still a value: its key exists, unlike one that was never written.
  EXPECT_TRUE(store.HasKey("Settings"));
  EXPECT_FALSE(store.HasKey("AppVersion"));

  std::string file = platform::ReadWholeFile(folder.Path() + "/data/prefs.json").value();
  EXPECT_EQ(file.find("Jq8"), std::string::npos);
  EXPECT_EQ(file.find("replaced"), std::string::npos);

  EXPECT_TRUE(store.DeleteKey("User"));
  EXPECT_FALSE(store.DeleteKey("User"));
  EXPECT_FALSE(store.HasKey("User"));
  EXPECT_TRUE(store.DeleteAll());
  EXPECT_FALSE(store.HasKey("Settings"));
  EXPECT_EQ(SodiumPrefsStore(folder.Path() + "/data").Read("Level_3").status, PrefsReadStatus::Missing);
}

TEST_F(PrefsStoreTest, TheKeyIsMadeOnceOwnerOnlyAndNeverLogged) {
  std::vector<std::string> lines;
  engine::SetLogSink([&](engine::LogLevel, std::string_view, std::string_view line) { lines.emplace_back(line); });
  SodiumPrefsStore(folder.Path()).Write("User", "{}");
  std::string key = ReadFile(SodiumPrefsStore::kKeyFile);
  // A second store on the folder must take up the key it finds; with a new one the values already
  // stored could not be opened.
  SodiumPrefsStore(folder.Path()).Write("User", "{}");
  engine::SetLogSink(nullptr);

  EXPECT_EQ(key.size(), 65u);  // 32 bytes in hex and a line end
  EXPECT_EQ(ReadFile(SodiumPrefsStore::kKeyFile), key);
  struct stat info {};
  ASSERT_EQ(::stat(File(SodiumPrefsStore::kKeyFile).c_str(), &info), 0);
  // The mask strips the file type bits and leaves the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(File(SodiumPrefsStore::kValuesFile).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Looking for the first 16 characters also catches a key that was logged in shortened form.
  for (auto& line : lines) EXPECT_EQ(line.find(key.substr(0, 16)), std::string::npos) << line;
}

TEST_F(PrefsStoreTest, DamageIsToldApartFromTampering) {
  // Each case damages the files between two stores. Tampered is for well-formed sealed values that
  // fail under the store's own key. Text that cannot be a sealed value, a broken values file, and
  // a damaged or replaced key file count as Corrupt and are not reported.
  struct Case {
    const char* name;
    std::function<void()> damage;
    PrefsReadStatus user;
    bool tamperReported;
  } cases[] = {
      {"a hand-edited value",
       [&] {
         auto json = ValuesFile();
         std::string sealed = json["values"]["User"];
         // Choosing between A and B always changes the character and keeps the text well formed,
         // so the damage shows only when the seal is checked.
         sealed[30] = sealed[30] == 'A' ? 'B' : 'A';
         json["values"]["User"] = sealed;
         SetValuesFile(json);
       },
       PrefsReadStatus::Tampered, true},
      {"values swapped between keys",
       [&] {
         auto json = ValuesFile();
         // Both values are genuine, but a value is sealed to its key name, so it does not open
         // under the other one.
         std::swap(json["values"]["User"], json["values"]["Settings"]);
         SetValuesFile(json);
       },
       PrefsReadStatus::Tampered, true},
      {"a value not in the sealed form",
       [&] {
         auto json = ValuesFile();
         json["values"]["User"] = "{\"Coins\":99999}";
         SetValuesFile(json);
       },
       PrefsReadStatus::Corrupt, false},
      {"a value cut short",
       [&] {
         auto json = ValuesFile();
         json["values"]["User"] = "AAAA";
         SetValuesFile(json);
       },
       PrefsReadStatus::Corrupt, false},
      {"a file that is not the store's", [&] { WriteFile(SodiumPrefsStore::kValuesFile, "{\"values\": [1, 2"); },
       PrefsReadStatus::Corrupt, false},
      {"another install's key", [&] { WriteFile(SodiumPrefsStore::kKeyFile, std::string(64, 'a') + "\n"); },
       PrefsReadStatus::Corrupt, false},
      {"a damaged key file", [&] { WriteFile(SodiumPrefsStore::kKeyFile, "not a key"); }, PrefsReadStatus::Corrupt,
       false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder.Path());
    std::filesystem::create_directories(folder.Path());
    {
      SodiumPrefsStore store(folder.Path());
      store.Write("User", R"({"Coins":10})");
      store.Write("Settings", R"({"IsMuted":false})");
    }
    c.damage();

    SodiumPrefsStore store(folder.Path());
    int tamperReports = 0;
    store.onTamperDetected = [&] { ++tamperReports; };
    EXPECT_EQ(store.Read("User").status, c.user);
    // The second read gives the same status but must not add a second report.
    EXPECT_EQ(store.Read("User").status, c.user);
    EXPECT_EQ(tamperReports, 0);  // reported on the main thread's next frame, not inside the read
    runtime.AdvanceFrame(1.0 / 60);
    EXPECT_EQ(tamperReports, c.tamperReported ? 1 : 0);

    // A fresh write is readable again, and the damaged file is kept aside when it was unreadable.
    EXPECT_TRUE(store.Write("User", R"({"Coins":20})"));
    // Reading through a new store shows that the fresh value reached the disk together with a key
    // that opens it.
    EXPECT_EQ(SodiumPrefsStore(folder.Path()).Get("User"), R"({"Coins":20})");
  }
  // The folder is emptied before each case, so this sees what the last one left: a values file is
  // set aside when it is the key file that is damaged, too.
  EXPECT_TRUE(std::filesystem::exists(File("prefs.json.damaged")));
}

TEST_F(PrefsStoreTest, ACrashBeforeTheRenameLeavesThePreviousState) {
  SodiumPrefsStore(folder.Path()).Write("User", "old");
  WriteFile("prefs.json.tmp", ReadFile(SodiumPrefsStore::kValuesFile).substr(0, 40));  // a half-written update

  SodiumPrefsStore store(folder.Path());
  // The leftover temporary file is not read; the values file still holds the state before the
  // update. The next successful write also clears the leftover away.
  EXPECT_EQ(store.Get("User"), "old");
  EXPECT_TRUE(store.Write("User", "new"));
  EXPECT_EQ(SodiumPrefsStore(folder.Path()).Get("User"), "new");
  EXPECT_FALSE(std::filesystem::exists(File("prefs.json.tmp")));
}

TEST_F(PrefsStoreTest, AWriterKilledAtAnyPointLeavesAReadableValue) {
  // The fixed seed repeats the same delays in each run, though where a kill lands within a write
  // still varies.
  std::mt19937 random(4);
  for (int round = 0; round < 25; ++round) {
    int written[2];
    ASSERT_EQ(::pipe(written), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // the writer: replaces the value again and again until killed
      SodiumPrefsStore store(folder.Path());
      for (int i = 0;; ++i) {
        // Number and length belong together, so a mix of two writes would show. Write 10 has 6 + 2
        // + 3000 + 3 = 3011 characters, since 10 % 7 is 3.
        store.Write("User", "write " + std::to_string(i) + std::string(3000 + i % 7, '#'));
        // The byte tells the parent that a whole value is on disk; killed sooner, the first round
        // might find none. _exit leaves the forked copy without running the test program's exit
        // handlers.
        if (i == 0 && ::write(written[1], "w", 1) != 1) ::_exit(1);
      }
    }
    ::close(written[1]);  // so that a writer that dies early ends the read below
    char signal;
    ASSERT_EQ(::read(written[0], &signal, 1), 1);  // the first write is complete
    ::usleep(std::uniform_int_distribution<int>(0, 3000)(random));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(written[0]);

    platform::PrefsRead read = SodiumPrefsStore(folder.Path()).Read("User");
    ASSERT_EQ(read.status, PrefsReadStatus::Ok) << "round " << round;
    ASSERT_EQ(read.value.rfind("write ", 0), 0u) << "round " << round;
    // stoi stops at the first #, which gives back the number of the write and with it the expected
    // length.
    int i = std::stoi(read.value.substr(6));
    EXPECT_EQ(read.value.size(), 6 + std::to_string(i).size() + 3000 + i % 7) << "round " << round;
  }
}

}  // namespace

// One game per data folder: a second start hands its link to the game that runs and ends, a
// socket left by a game that died is taken over, and what is not one short line is refused.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "desktop/running_game.h"
#include "support/temp_content.h"

namespace desktop {
namespace {

// A test's game is a local variable, so it is destroyed before the fixture's links and mutex,
// which the callback set by Listen reaches through this.
class RunningGameTest : public ::testing::Test {
 protected:
  // Gives the game when the claim is First and null when the link was handed over. A failed claim
  // is reported here with its error text, so the tests compare only First and HandedOver.
  std::unique_ptr<RunningGame> Claim(const std::string& link, RunningGame::Claim* claim) {
    std::string error;
    std::unique_ptr<RunningGame> game = RunningGame::ClaimFolder(folder.Path(), link, claim, &error);
    EXPECT_NE(*claim, RunningGame::Claim::Failed) << error;
    return game;
  }
  // The lock, shared with Links, lets the callback run on a thread other than the test's.
  void Listen(RunningGame& game) {
    game.Listen([this](const std::string& url) {
      std::lock_guard lock(mutex);
      links.push_back(url);
    });
  }
  std::vector<std::string> Links() {
    std::lock_guard lock(mutex);
    return links;
  }
  // Sends raw bytes to the game's socket and answers what came back.
  std::string Raw(const std::string& bytes) {
    std::string error;
    const std::string path = RunningGame::SocketPath(folder.Path(), &error);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed, so the bytes after the copied path end the string.
    std::memcpy(address.sun_path, path.c_str(), path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Closing the sending side lets the game see the end of the input, so a line without its
    // newline is not waited for. The answer can still be read.
    shutdown(fd, SHUT_WR);
    // At most 7 of the 8 zeroed bytes are filled, so the text stays terminated. With no answer it
    // stays empty, which is how a refusal reads.
    char answer[8] = {};
    recv(fd, answer, sizeof answer - 1, 0);
    close(fd);
    return answer;
  }

  testing_support::TempContent folder;
  std::mutex mutex;
  std::vector<std::string> links;
};

TEST_F(RunningGameTest, ASecondStartHandsItsLinkToTheRunningGame) {
  RunningGame::Claim claim;
  std::unique_ptr<RunningGame> first = Claim("", &claim);
  ASSERT_EQ(claim, RunningGame::Claim::First);
  Listen(*first);
  EXPECT_FALSE(Claim("lexicarta://go.lexicarta.app/?invited_by=u1", &claim));
  EXPECT_EQ(claim, RunningGame::Claim::HandedOver);
  // A start without a link still reports to the running game, which gets an empty string as its
  // link.
  Claim("", &claim);
  EXPECT_EQ(claim, RunningGame::Claim::HandedOver);
  // Nothing waits here: both links must have reached the callback by the time the second start
  // returned.
  EXPECT_EQ(Links(), (std::vector<std::string>{"lexicarta://go.lexicarta.app/?invited_by=u1", ""}));
}

TEST_F(RunningGameTest, TheSocketOfAGameThatEndedIsTakenAgain) {
  RunningGame::Claim claim;
  std::string error;
  const std::string path = RunningGame::SocketPath(folder.Path(), &error);
  {
    // A game that died: its socket file stays, nobody listens.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // bind creates the socket file and close does not remove it. As listen was never called, a
    // connection to it is refused.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  std::unique_ptr<RunningGame> game = Claim("", &claim);
  EXPECT_EQ(claim, RunningGame::Claim::First);
  game.reset();
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "a game removes its socket when it ends";
}

TEST_F(RunningGameTest, OnlyOneShortLineIsTaken) {
  RunningGame::Claim claim;
  std::unique_ptr<RunningGame> game = Claim("", &claim);
  Listen(*game);
  EXPECT_EQ(Raw("LINK " + std::string(RunningGame::kMaxLine + 10, 'a') + "\n"), "");
  EXPECT_EQ(Raw("no newline"), "");
  EXPECT_EQ(Raw("HELLO\n"), "");
  // Two lines in one send: the first is taken and answered with a single OK, the second is
  // dropped.
  EXPECT_EQ(Raw("LINK lexicarta://x/?coinsreward=AB\nLINK lexicarta://y/\n"), "OK\n");
  EXPECT_EQ(Links(), std::vector<std::string>{"lexicarta://x/?coinsreward=AB"});
}

TEST_F(RunningGameTest, DifferentDataFoldersAreDifferentGames) {
  testing_support::TempContent other;
  std::string error;
  EXPECT_NE(RunningGame::SocketPath(folder.Path(), &error), RunningGame::SocketPath(other.Path(), &error));
  // The same folder spelled in another way must lead to the same socket, or two games could share
  // one data folder.
  EXPECT_EQ(RunningGame::SocketPath(folder.Path(), &error), RunningGame::SocketPath(folder.Path() + "/.", &error));
}

}  // namespace
}  // namespace desktop

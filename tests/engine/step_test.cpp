/*
 * Runs coroutine steps on a behaviour and checks when they resume, in what order and on which
 * thread, along with the main-thread queue and the tasks that steps can wait for. A step runs at
 * once up to its first wait; after that AdvanceFrame is what moves it on, so tests alternate
 * between frames and looking at a log. Work finished on other threads also reaches the main thread
 * during a frame. The steps take the log by reference, so it must outlive them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/runtime.h"
#include "engine/step.h"

using namespace engine;

namespace {

struct Host : ComponentOf<Host, Behaviour> {
  std::string KindName() const override { return "Host"; }
};

struct StepTest : testing::Test {
  Runtime runtime;
  // Uses the runtime, which is declared above it and so is already constructed.
  Host* host = runtime.CreateObject("host")->AddComponent<Host>();
  std::vector<std::string> log;
  void Frame(double dt = 0.1) { runtime.AdvanceFrame(dt); }
};

Step Frames(std::vector<std::string>& log) {
  log.push_back("start");
  co_await NextFrame();
  log.push_back("next frame");
  co_await NextFrame();
  log.push_back("frame after");
}

Step Seconds(std::vector<std::string>& log, double seconds) {
  co_await WaitSeconds(seconds);
  log.push_back("waited");
}

Step Child(std::vector<std::string>& log) {
  log.push_back("child begins");
  co_await NextFrame();
  log.push_back("child ends");
}

// Awaiting another step runs that step to its own first wait straight away, and this one continues
// in the same frame in which the other ends.
Step Parent(std::vector<std::string>& log) {
  log.push_back("parent begins");
  co_await Child(log);
  log.push_back("parent resumes");
}

}  // namespace

TEST_F(StepTest, RunsToItsFirstWaitAtOnceThenOneStepPerFrame) {
  host->StartCoroutine(Frames(log));
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  Frame();
  EXPECT_EQ(log.back(), "next frame");
  Frame();
  EXPECT_EQ(log.back(), "frame after");
  // A finished step is dropped from the running ones without being stopped by hand.
  EXPECT_EQ(runtime.Steps().RunningCount(), 0u);
}

TEST_F(StepTest, WaitsForSecondsOfGameTime) {
  host->StartCoroutine(Seconds(log, 0.5));
  // Four frames make 0.4 seconds, short of 0.5; the fifth one completes the wait.
  for (int i = 0; i < 4; ++i) Frame(0.1);
  EXPECT_TRUE(log.empty());
  Frame(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"waited"}));
}

TEST_F(StepTest, ConditionIsPolledOncePerFrame) {
  int polls = 0;
  bool ready = false;
  // The captures live in this lambda object and not in the coroutine's frame, so it must be a
  // named local that outlives the running step. A temporary would be gone after the first wait.
  auto step = [&]() -> Step {
    co_await WaitUntil([&] { ++polls; return ready; });
    log.push_back("ready");
  };
  host->StartCoroutine(step());
  Frame();
  Frame();
  // Two frames give exactly two polls, so reaching the wait in StartCoroutine does not test the
  // condition itself.
  EXPECT_EQ(polls, 2);
  ready = true;
  Frame();
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"ready"}));
}

TEST_F(StepTest, NestedStepResumesItsParentWhenItEnds) {
  host->StartCoroutine(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins"}));
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins", "child ends", "parent resumes"}));
}

TEST_F(StepTest, EndOfFrameResumesAfterDrawing) {
  auto step = [&]() -> Step {
    co_await EndOfFrame();
    log.push_back("end of frame");
  };
  host->StartCoroutine(step());
  // The callback stands in for drawing; the log shows that the step resumes after it but still
  // within the same frame.
  runtime.AdvanceFrame(0.1, [&] { log.push_back("draw"); });
  EXPECT_EQ(log, (std::vector<std::string>{"draw", "end of frame"}));
}

TEST_F(StepTest, StopsWhenItsBehaviourIsDestroyed) {
  // Its destructor shows when the coroutine's locals are destroyed. A stopped step is not resumed,
  // yet what it holds must still be released.
  struct Guard {
    std::vector<std::string>* log;
    ~Guard() { log->push_back("frame freed"); }
  };
  auto step = [&]() -> Step {
    Guard guard{&log};
    co_await WaitSeconds(10);
    log.push_back("never");
  };
  host->StartCoroutine(step());
  runtime.Destroy(host->Object());
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"frame freed"}));
  EXPECT_EQ(runtime.Steps().RunningCount(), 0u);
}

TEST_F(StepTest, StopCoroutineEndsOnlyThatStep) {
  StepHandle first = host->StartCoroutine(Seconds(log, 0.2));
  host->StartCoroutine(Seconds(log, 0.2));
  host->StopCoroutine(first);
  Frame(0.3);
  // Both waits would be over after 0.3 seconds, so a single entry means that just the step which
  // was not stopped went on.
  EXPECT_EQ(log.size(), 1u);
  EXPECT_TRUE(first.IsDone());
}

TEST_F(StepTest, AwaitsATaskCompletedOnAnotherThreadAndResumesOnTheMainThread) {
  TaskSource<int> source;
  std::thread::id resumedOn;
  int value = 0;
  auto step = [&]() -> Step {
    value = co_await source.GetTask();
    resumedOn = std::this_thread::get_id();
  };
  host->StartCoroutine(step());
  std::thread worker([&] { source.SetResult(42); });
  // Joining first makes sure the result is set before the frame, so a single frame is enough and
  // the test does not depend on timing.
  worker.join();
  Frame();
  EXPECT_EQ(value, 42);
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(StepTest, AStepThatThrowsStopsWithALogLineAndOthersGoOn) {
  auto failing = [&]() -> Step {
    // The wait moves the exception out of StartCoroutine and into the frame, where it must not
    // reach AdvanceFrame's caller or hold up the other step.
    co_await NextFrame();
    throw std::runtime_error("broken");
  };
  host->StartCoroutine(failing());
  host->StartCoroutine(Frames(log));
  Frame();
  Frame();
  EXPECT_EQ(log.back(), "frame after");
  EXPECT_EQ(runtime.Steps().RunningCount(), 0u);
}

TEST(MainThreadQueue, WorkPostedFromManyThreadsRunsOnTheNextFrameInOrderPerThread) {
  Runtime runtime;
  std::vector<int> seen;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&runtime, &seen, t] {
      // Post is called from four threads at once, but the posted work writes to the vector on the
      // main thread alone, so the vector needs no lock. The value 2005 means thread 2, item 5;
      // this works because items stay below 1000.
      for (int i = 0; i < 100; ++i) runtime.Queue().Post([&seen, t, i] { seen.push_back(t * 1000 + i); });
    });
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(seen.empty());
  runtime.AdvanceFrame(0.016);
  ASSERT_EQ(seen.size(), 400u);
  for (int t = 0; t < 4; ++t) {
    // Starts below zero so that item 0 passes. Order is checked within each thread; how the
    // threads interleave is left open.
    int last = -1;
    for (int v : seen)
      if (v / 1000 == t) {
        EXPECT_GT(v % 1000, last);
        last = v % 1000;
      }
  }
}

TEST(Task, ContinuationRunsOnTheMainThreadAfterCompletion) {
  Runtime runtime;
  TaskSource<std::string> source;
  std::string got;
  source.GetTask().ContinueWith([&](const Task<std::string>& t) { got = t.IsFaulted() ? "fault:" + t.Error() : t.Result(); });
  source.SetError("offline");
  EXPECT_FALSE(source.SetResult("late"));  // the first outcome stays
  // Completing the task does not run the continuation; it waits for the next frame.
  EXPECT_TRUE(got.empty());
  runtime.AdvanceFrame(0.016);
  EXPECT_EQ(got, "fault:offline");
}

// Temporaries of a co_await expression live until the step resumes and are destroyed once.
// (GCC 12 destroys them twice, which is why the build uses clang.)
TEST_F(StepTest, TemporariesOfAWaitAreDestroyedOnce) {
  // The use count tells how many copies of the condition are alive: at least two owners while
  // waiting, and just this one at the end. A second destruction of a copy would take the count too
  // low.
  auto token = std::make_shared<int>(1);
  bool ready = false;
  long seenWhileWaiting = 0;
  auto step = [&]() -> Step {
    co_await WaitUntil([token, &ready, &seenWhileWaiting] {
      seenWhileWaiting = token.use_count();
      return ready;
    });
  };
  host->StartCoroutine(step());
  Frame();
  ready = true;
  Frame();
  Frame();
  EXPECT_GE(seenWhileWaiting, 2);
  EXPECT_EQ(token.use_count(), 1);
}

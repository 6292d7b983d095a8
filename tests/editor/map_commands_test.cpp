// lexicarta-editor map simulate: the nodes each island gets for a catalogue.
#include "editor_test_support.h"
#include "tools/level_editor/command_args.h"

namespace lex::editor::testing {
namespace {

// The numbers add up to the catalogue: 29 levels, a sea node at 30, 29 more, a sea node at 60,
// then 5, which makes 65. The path has 370 nodes, so 370 - 65 = 305 stay unused. The column
// spacing is part of the expected text.
TEST(MapCommand, SimulateReportsTheLevelsOfEachIslandAndTheSeaCrossings) {
  CliResult run = RunCli({"map", "simulate", "--levels", "65"});
  EXPECT_EQ(run.code, kExitOk) << run.err;
  EXPECT_NE(run.out.find("path: 370 nodes"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("united_kingdom      1 to   29   29 levels"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("egypt              31 to   59   29 levels"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("greenland          61 to   65    5 levels"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("on the sea: 30 60\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("unused: 305 nodes past level 65"), std::string::npos) << run.out;
}

// With 370 nodes for 400 levels, the last 30 have no node of their own, which is a failure and not
// a usage error. A count that is no number and an unknown action are usage errors.
TEST(MapCommand, ACatalogueLongerThanThePathFailsAndSaysWhichLevelsShareTheLastNode) {
  CliResult run = RunCli({"map", "simulate", "--levels", "400"});
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_NE(run.err.find("levels 371 to 400"), std::string::npos) << run.err;
  EXPECT_EQ(RunCli({"map", "simulate", "--levels", "many"}).code, kExitUsage);
  EXPECT_EQ(RunCli({"map", "draw"}).code, kExitUsage);
}

}  // namespace
}  // namespace lex::editor::testing

// Faults injected through the platform: every file operation of a typical run fails in turn,
// and so does each registry read. Each must end in the right boxes, exit code 1, no launch and
// no setup.bat left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Package.h"
#include "TFaultPlatform.h"
#include "TestFolder.h"
#include "Umv_2005setup.h"

namespace {

using namespace Box;

void SetUpTypical(TTestFolder& folder, TTestPlatform& platform) {
  SetUpPackage(folder, platform, TypicalScript, "C:\\G\\", TypicalDataFiles);
  // The run must find this file: the box expected when the probe of it fails names it by its
  // Windows path, C:\G\archives\main.big.
  folder.Write("C:/G/archives/main.big", "game");
}

// The boxes of the log.
std::vector<std::string> Boxes(const std::vector<std::string>& log) {
  std::vector<std::string> boxes;
  // rfind from position 0 can match only at the start, so an entry with "box " further in is not
  // taken.
  for (const std::string& entry : log)
    if (entry.rfind("box ", 0) == 0) boxes.push_back(entry);
  return boxes;
}

// Whether the batch, if it was made, was withdrawn before the first box.
bool WithdrawnBeforeTheBoxes(const std::vector<std::string>& log) {
  const auto create = std::find(log.begin(), log.end(), "create setup.bat.partial");
  // A run that fails before the batch is created has nothing to withdraw.
  if (create == log.end()) return true;
  const auto withdraw = std::find(create, log.end(), "withdraw setup.bat.partial");
  const auto box = std::find_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("box ", 0) == 0; });
  // A missing withdrawal leaves withdraw at end(), which is before no box, so the answer is false
  // even when no box was shown.
  return withdraw < box;
}

// The file operations of a typical run that succeeds.
std::vector<TOperation> TypicalOperations() {
  TTestFolder folder;
  TFaultPlatform platform(folder.Path());
  SetUpTypical(folder, platform);
  // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns a
  // value.
  EXPECT_EQ(RunSetup(platform), 0);
  return platform.Seen;
}

TEST(FaultInjection, EveryFileOperationOfATypicalRun) {
  const int operations = static_cast<int>(TypicalOperations().size());
  // Without a floor, a run that recorded no operations would let the loop below pass without
  // testing anything.
  ASSERT_GE(operations, 8);
  for (int n = 1; n <= operations; ++n) {
    TTestFolder folder;
    TFaultPlatform platform(folder.Path());
    SetUpTypical(folder, platform);
    platform.FailAt = n;
    EXPECT_EQ(RunSetup(platform), 1) << "operation " << n;
    // Exactly one failure shows that the fault was reached and that nothing failed after it;
    // front() below also needs an element.
    ASSERT_EQ(platform.Failed.size(), 1u) << "operation " << n;
    const TOperation failed = platform.Failed.front();
    const bool reading = failed == TOperation::Open || failed == TOperation::Read || failed == TOperation::Rewind;
    // A failed Probe blames the game file, a failed Open, Read or Rewind the script, and any other
    // operation, such as Write, the batch.
    const std::string box = failed == TOperation::Probe ? GameFileUnchangeable("C:\\G\\archives\\main.big")
                            : reading                   ? ScriptUnreadable
                                                        : BatchUnwritable;
    EXPECT_EQ(Boxes(platform.Log), (std::vector<std::string>{box, CantContinue})) << "operation " << n;
    EXPECT_FALSE(folder.Exists("setup.bat")) << "operation " << n;
    EXPECT_FALSE(folder.Exists("setup.bat.partial")) << "operation " << n;
    EXPECT_TRUE(WithdrawnBeforeTheBoxes(platform.Log)) << "operation " << n;
  }
}

TEST(FaultInjection, AFailedRemovalAfterAFailedWrite) {
  TTestFolder folder;
  TFaultPlatform platform(folder.Path());
  SetUpTypical(folder, platform);
  const std::vector<TOperation> typical = TypicalOperations();
  const auto write = std::find(typical.begin(), typical.end(), TOperation::Write);
  ASSERT_NE(write, typical.end());
  // FailAt counts from 1 and the iterator difference from 0: a first Write at index 5 is operation
  // 6.
  platform.FailAt = static_cast<int>(write - typical.begin()) + 1;
  platform.FailRemovalsAfterAFault = true;
  EXPECT_EQ(RunSetup(platform), 1);
  // The clean-up is attempted and fails too, yet the boxes stay those of the failed write alone.
  EXPECT_EQ(platform.Failed, (std::vector<TOperation>{TOperation::Write, TOperation::Remove}));
  EXPECT_EQ(Boxes(platform.Log), (std::vector<std::string>{BatchUnwritable, CantContinue}));
}

TEST(FaultInjection, EveryRegistryOperation) {
  // A bound above the number of registry reads would fail here, as a run whose fault is never
  // reached returns 0.
  for (int n = 1; n <= 3; ++n) {
    TTestFolder folder;
    TFaultPlatform platform(folder.Path());
    SetUpTypical(folder, platform);
    platform.FailRegistryAt = n;
    EXPECT_EQ(RunSetup(platform), 1) << "registry operation " << n;
    EXPECT_EQ(Boxes(platform.Log), (std::vector<std::string>{GameNotFound, CantContinue})) << "registry operation " << n;
    EXPECT_FALSE(folder.Exists("setup.bat"));
  }
}

}  // namespace

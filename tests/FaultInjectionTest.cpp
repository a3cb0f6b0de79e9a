// Faults injected through the platform: every file operation of a typical run fails in turn,
// and so does each registry read. Each must end in the right boxes, exit code 1, no launch and
// no setup.bat left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "THostPlatform.h"
#include "TestFolder.h"
#include "Umv_2005setup.h"

namespace {

enum class TOperation { Open, Read, Rewind, Create, Write, Close, Remove };

// A host platform that fails its FailAt-th file operation (counting from 1), and optionally every
// removal after that, remembering which operations it failed.
class TFaultPlatform : public THostPlatform {
 public:
  using THostPlatform::THostPlatform;
  int FailAt = 0;
  bool FailRemove = false;
  std::vector<TOperation> Seen, Failed;

  // Counts one operation; true when it must fail.
  bool Fails(TOperation operation) {
    Seen.push_back(operation);
    const bool fails = static_cast<int>(Seen.size()) == FailAt ||
                       (operation == TOperation::Remove && FailRemove && !Failed.empty());
    if (fails) Failed.push_back(operation);
    return fails;
  }

  std::unique_ptr<TInputFile> OpenForReading(std::string_view name) override {
    if (Fails(TOperation::Open)) return nullptr;
    std::unique_ptr<TInputFile> file = THostPlatform::OpenForReading(name);
    return file == nullptr ? nullptr : std::make_unique<TInput>(*this, std::move(file));
  }
  std::unique_ptr<TOutputFile> CreateProtectedFile(std::string_view name) override {
    if (Fails(TOperation::Create)) return nullptr;
    std::unique_ptr<TOutputFile> file = THostPlatform::CreateProtectedFile(name);
    return file == nullptr ? nullptr : std::make_unique<TOutput>(*this, std::move(file));
  }
  bool RemoveFile(std::string_view name) override { return !Fails(TOperation::Remove) && THostPlatform::RemoveFile(name); }

 private:
  class TInput : public TInputFile {
   public:
    TInput(TFaultPlatform& platform, std::unique_ptr<TInputFile> file) : Platform(platform), File(std::move(file)) {}
    bool Read(char* buffer, std::size_t size, std::size_t& got) override {
      got = 0;
      return !Platform.Fails(TOperation::Read) && File->Read(buffer, size, got);
    }
    bool Rewind() override { return !Platform.Fails(TOperation::Rewind) && File->Rewind(); }

   private:
    TFaultPlatform& Platform;
    std::unique_ptr<TInputFile> File;
  };

  class TOutput : public TOutputFile {
   public:
    TOutput(TFaultPlatform& platform, std::unique_ptr<TOutputFile> file) : Platform(platform), File(std::move(file)) {}
    bool Write(std::string_view bytes) override { return !Platform.Fails(TOperation::Write) && File->Write(bytes); }
    bool Close() override { return File->Close() && !Platform.Fails(TOperation::Close); }

   private:
    TFaultPlatform& Platform;
    std::unique_ptr<TOutputFile> File;
  };
};

const std::string TypicalScript =
    "[UPDATE]\narchives\\main.big\n\n[INSERT]\nhud.dat\nmenu.dat\n\n[INSERTCOM]\ntex.dat\n\n[REBUILD]\n\n[INFO]\nMOD\n";
const std::string ScriptUnreadable = "box error Critical Error: setup.ini file can't be read.\nInstallation can't continue.";
const std::string BatchUnwritable = "box error Critical Error: setup.bat can't be written.\nInstallation can't continue.";
const std::string CantContinue = "box error Critical Error: The installation can't continue.";
const std::string GameNotFound =
    "box error Game not found: Corvath 2005 not found.\nPlease install the game first and then run again this installer.";

void SetUpTypical(TTestFolder& folder, THostPlatform& platform) {
  folder.Write("impbig.exe", "");
  folder.Write("setup.ini", TypicalScript);
  platform.Registry["SOFTWARE\\EA SPORTS\\CORVATH 2005"] = {{"Install Dir", {TValueType::String, "C:\\G\\"}},
                                                           {"Folder", {TValueType::String, "G"}}};
}

// The log after the banner.
std::vector<std::string> Boxes(const std::vector<std::string>& log) {
  std::vector<std::string> boxes;
  for (const std::string& entry : log)
    if (entry.rfind("print ", 0) != 0 && entry != "flush") boxes.push_back(entry);
  return boxes;
}

// The file operations of a typical run that succeeds.
std::vector<TOperation> TypicalOperations() {
  TTestFolder folder;
  TFaultPlatform platform(folder.Path());
  SetUpTypical(folder, platform);
  EXPECT_EQ(RunSetup(platform), 0);
  return platform.Seen;
}

TEST(FaultInjection, EveryFileOperationOfATypicalRun) {
  const int operations = static_cast<int>(TypicalOperations().size());
  ASSERT_GE(operations, 8);
  for (int n = 1; n <= operations; ++n) {
    TTestFolder folder;
    TFaultPlatform platform(folder.Path());
    SetUpTypical(folder, platform);
    platform.FailAt = n;
    EXPECT_EQ(RunSetup(platform), 1) << "operation " << n;
    ASSERT_EQ(platform.Failed.size(), 1u) << "operation " << n;
    const TOperation failed = platform.Failed.front();
    const bool reading = failed == TOperation::Open || failed == TOperation::Read || failed == TOperation::Rewind;
    EXPECT_EQ(Boxes(platform.Log), (std::vector<std::string>{reading ? ScriptUnreadable : BatchUnwritable, CantContinue}))
        << "operation " << n;
    EXPECT_FALSE(folder.Exists("setup.bat")) << "operation " << n;
  }
}

TEST(FaultInjection, AFailedRemovalAfterAFailedWrite) {
  TTestFolder folder;
  TFaultPlatform platform(folder.Path());
  SetUpTypical(folder, platform);
  const std::vector<TOperation> typical = TypicalOperations();
  const auto write = std::find(typical.begin(), typical.end(), TOperation::Write);
  ASSERT_NE(write, typical.end());
  platform.FailAt = static_cast<int>(write - typical.begin()) + 1;
  platform.FailRemove = true;
  EXPECT_EQ(RunSetup(platform), 1);
  EXPECT_EQ(platform.Failed, (std::vector<TOperation>{TOperation::Write, TOperation::Remove}));
  EXPECT_EQ(Boxes(platform.Log), (std::vector<std::string>{BatchUnwritable, CantContinue}));
}

// A registry whose open or whose N-th read fails.
class TFaultRegistryPlatform : public THostPlatform {
 public:
  using THostPlatform::THostPlatform;
  int FailAt = 0;  // 1: the open, 2 and on: the reads

  std::unique_ptr<TRegistry> CreateRegistry() override {
    return std::make_unique<TRegistryFaults>(THostPlatform::CreateRegistry(), FailAt);
  }

 private:
  class TRegistryFaults : public TRegistry {
   public:
    TRegistryFaults(std::unique_ptr<TRegistry> registry, int failAt) : Registry(std::move(registry)), FailAt(failAt) {}
    bool OpenKey(std::string_view path) override { return ++Calls != FailAt && Registry->OpenKey(path); }
    TRegistryValue ReadValue(std::string_view name) override {
      return ++Calls == FailAt ? TRegistryValue{} : Registry->ReadValue(name);
    }

   private:
    std::unique_ptr<TRegistry> Registry;
    int FailAt;
    int Calls = 0;
  };
};

TEST(FaultInjection, EveryRegistryOperation) {
  for (int n = 1; n <= 3; ++n) {
    TTestFolder folder;
    TFaultRegistryPlatform platform(folder.Path());
    SetUpTypical(folder, platform);
    platform.FailAt = n;
    EXPECT_EQ(RunSetup(platform), 1) << "registry operation " << n;
    EXPECT_EQ(Boxes(platform.Log), (std::vector<std::string>{GameNotFound, CantContinue})) << "registry operation " << n;
    EXPECT_FALSE(folder.Exists("setup.bat"));
  }
}

}  // namespace

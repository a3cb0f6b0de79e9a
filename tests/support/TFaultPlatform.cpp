/*
 * Puts faults in front of TTestPlatform: the file operations ask Fails, which numbers them in one
 * sequence and decides whether to refuse. Files that open or are created come back wrapped, so
 * their later reads, writes and closes join that sequence. The wrappers keep a reference to the
 * platform, which must outlive them. Registry calls have a counter of their own, and launches have
 * only a flag.
 */
#include "TFaultPlatform.h"

namespace {

class TFaultyInput : public TInputFile {
 public:
  TFaultyInput(TFaultPlatform& platform, std::unique_ptr<TInputFile> file) : Platform(platform), File(std::move(file)) {}
  bool Read(char* buffer, std::size_t size, std::size_t& got) override {
    // Cleared first because an injected failure skips File->Read, which would leave the caller's
    // old count standing.
    got = 0;
    return !Platform.Fails(TOperation::Read) && File->Read(buffer, size, got);
  }
  bool Rewind() override { return !Platform.Fails(TOperation::Rewind) && File->Rewind(); }

 private:
  TFaultPlatform& Platform;
  std::unique_ptr<TInputFile> File;
};

// A file whose writes and closing fail when the platform says so. A failed write stores the first
// half of the bytes, as a disk that fills up does.
template <typename TFile>
class TFaultyFile : public TFile {
 public:
  TFaultyFile(TFaultPlatform& platform, std::unique_ptr<TFile> file) : Platform(platform), File(std::move(file)) {}
  bool Write(std::string_view bytes) override {
    if (!Platform.Fails(TOperation::Write)) return File->Write(bytes);
    // The half rounds down: 7 bytes store 3, and a single byte stores none.
    File->Write(bytes.substr(0, bytes.size() / 2));
    return false;
  }
  // The real close comes first, so an injected failure still closes the file; a close that really
  // fails isn't counted.
  bool Close() override { return File->Close() && !Platform.Fails(TOperation::Close); }

 protected:
  TFaultPlatform& Platform;
  std::unique_ptr<TFile> File;
};

using TFaultyOutput = TFaultyFile<TOutputFile>;

class TFaultyStaged : public TFaultyFile<TStagedFile> {
 public:
  using TFaultyFile::TFaultyFile;
  bool PutInPlace(std::string_view name) override { return !Platform.Fails(TOperation::Move) && File->PutInPlace(name); }
  bool Withdraw() override { return !Platform.Fails(TOperation::Remove) && File->Withdraw(); }
};

// Calls refers to the platform's counter, while FailAt is copied when the registry is created, so
// a later change to FailRegistryAt doesn't reach it.
class TRegistryFaults : public TRegistry {
 public:
  TRegistryFaults(std::unique_ptr<TRegistry> registry, int failAt, int& calls)
      : Registry(std::move(registry)), FailAt(failAt), Calls(calls) {}
  bool OpenKey(std::string_view path) override { return ++Calls != FailAt && Registry->OpenKey(path); }
  TRegistryValue ReadValue(std::string_view name) override {
    return ++Calls == FailAt ? TRegistryValue{} : Registry->ReadValue(name);
  }

 private:
  std::unique_ptr<TRegistry> Registry;
  int FailAt;
  int& Calls;
};

}  // namespace

bool TFaultPlatform::Fails(TOperation operation) {
  Seen.push_back(operation);
  // The operation is already in Seen, so the first has number 1 and a FailAt of 0 matches none.
  // Failed doesn't hold it yet: a removal fails only after an earlier fault.
  const bool fails = static_cast<int>(Seen.size()) == FailAt || FailEvery.count(operation) != 0 ||
                     (operation == TOperation::Remove && FailRemovalsAfterAFault && !Failed.empty());
  if (fails) Failed.push_back(operation);
  return fails;
}

std::unique_ptr<TInputFile> TFaultPlatform::OpenForReading(std::string_view name) {
  if (Fails(TOperation::Open)) return nullptr;
  std::unique_ptr<TInputFile> file = TTestPlatform::OpenForReading(name);
  // A file that really can't be opened stays null; it counts in Seen but not in Failed.
  return file == nullptr ? nullptr : std::make_unique<TFaultyInput>(*this, std::move(file));
}

std::unique_ptr<TStagedFile> TFaultPlatform::CreateStagedFile(std::string_view name) {
  if (Fails(TOperation::Create)) return nullptr;
  std::unique_ptr<TStagedFile> file = TTestPlatform::CreateStagedFile(name);
  return file == nullptr ? nullptr : std::make_unique<TFaultyStaged>(*this, std::move(file));
}

std::unique_ptr<TOutputFile> TFaultPlatform::CreateNewFile(std::string_view name) {
  if (Fails(TOperation::Create)) return nullptr;
  std::unique_ptr<TOutputFile> file = TTestPlatform::CreateNewFile(name);
  return file == nullptr ? nullptr : std::make_unique<TFaultyOutput>(*this, std::move(file));
}

bool TFaultPlatform::RemoveFile(std::string_view name) {
  return !Fails(TOperation::Remove) && TTestPlatform::RemoveFile(name);
}

bool TFaultPlatform::Move(std::string_view from, std::string_view to, bool replacing) {
  return !Fails(TOperation::Move) && TTestPlatform::Move(from, to, replacing);
}

// A folder that can't be read lists nothing.
std::vector<std::string> TFaultPlatform::ListFiles(std::string_view folder) {
  if (Fails(TOperation::List)) return {};
  return TTestPlatform::ListFiles(folder);
}

TChangeAccess TFaultPlatform::ProbeChange(std::string_view path) {
  if (Fails(TOperation::Probe)) return TChangeAccess::Refused;
  const TChangeAccess access = TTestPlatform::ProbeChange(path);
  // Only probes that would be granted use up InUseProbes: with 2, the first two such probes report
  // InUse and the third Granted.
  if (access != TChangeAccess::Granted || InUseProbes == 0) return access;
  --InUseProbes;
  return TChangeAccess::InUse;
}

std::unique_ptr<TRegistry> TFaultPlatform::CreateRegistry() {
  // Registries share RegistryCalls: after one open and one read, the next registry's open is call
  // 3.
  return std::make_unique<TRegistryFaults>(TTestPlatform::CreateRegistry(), FailRegistryAt, RegistryCalls);
}

// The base call runs even when FailLaunch is set; only its result changes.
bool TFaultPlatform::OpenWithShell(std::string_view file) { return TTestPlatform::OpenWithShell(file) && !FailLaunch; }

// The host platform with faults injected, as a full disk, a file another program holds or a
// registry that refuses a read make them happen, and a shell that can't start a file: the FailAt-th file operation (counting from 1),
// every file operation of the kinds in FailEvery, the FailRegistryAt-th registry operation.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TTestPlatform.h"

enum class TOperation { Open, Read, Rewind, Create, Write, Close, Remove, Move, List, Probe };

class TFaultPlatform : public TTestPlatform {
 public:
  using TTestPlatform::TTestPlatform;

  int FailAt = 0;
  std::set<TOperation> FailEvery;
  bool FailRemovalsAfterAFault = false;
  int FailRegistryAt = 0;  // 1: the open of the key, 2 and on: the reads
  bool FailLaunch = false;  // the shell can't start what it is asked to
  int InUseProbes = 0;      // how many probes of a game file find it in use, as while another program holds it
  std::vector<TOperation> Seen, Failed;  // the file operations, and those that failed

  std::unique_ptr<TInputFile> OpenForReading(std::string_view name) override;
  // A staged file's rename counts as a move, and its withdrawal as a removal.
  std::unique_ptr<TStagedFile> CreateStagedFile(std::string_view name) override;
  std::unique_ptr<TOutputFile> CreateNewFile(std::string_view name) override;
  bool RemoveFile(std::string_view name) override;
  bool Move(std::string_view from, std::string_view to, bool replacing) override;
  std::vector<std::string> ListFiles(std::string_view folder) override;
  // A failed probe finds the file refused.
  TChangeAccess ProbeChange(std::string_view path) override;
  std::unique_ptr<TRegistry> CreateRegistry() override;
  bool OpenWithShell(std::string_view file) override;

  // Counts one file operation; true when it must fail.
  bool Fails(TOperation operation);

 private:
  int RegistryCalls = 0;
};

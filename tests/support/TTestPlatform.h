// The host platform as the tests see it: a registry and an environment held in memory, and every
// box, launch, console write and file created, closed, moved, renamed, withdrawn or removed
// recorded in one ordered log, over the host's real files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "THostPlatform.h"

class TTestPlatform : public THostPlatform {
 public:
  using TKey = std::map<std::string, TRegistryValue>;
  using THostPlatform::THostPlatform;

  // The registry: keys of HKEY_LOCAL_MACHINE by path (no leading backslash), each with its values.
  std::map<std::string, TKey> Registry;
  // The environment: of the programs launched, and that expandable registry values are expanded from.
  std::map<std::string, std::string> Environment;
  // One entry for each box ("box error|warning|information <caption>: <text>"), launch
  // ("launch <file>"), write to standard output ("print <text>"), flush ("flush"), and for each
  // file created ("create <name>"), closed ("close <name>"), removed ("remove <name>") and moved
  // ("move <from> <to>"), each staged file put in place ("rename <name> <new name>") or withdrawn
  // ("withdraw <name>"), and for each pause ("pause <milliseconds>"), which takes no time; a
  // removal or move refused because a file is open adds "refused <operation> <name>: it is open".
  std::vector<std::string> Log;

  void ShowBox(TBoxKind kind, std::string_view text, std::string_view caption) override;
  bool OpenWithShell(std::string_view file) override;
  void Print(std::string_view text) override;
  void FlushOutput() override;
  std::string EnvironmentValue(std::string_view name) override;
  std::unique_ptr<TRegistry> CreateRegistry() override;
  std::unique_ptr<TStagedFile> CreateStagedFile(std::string_view name) override;
  std::unique_ptr<TOutputFile> CreateNewFile(std::string_view name) override;
  bool Move(std::string_view from, std::string_view to, bool replacing) override;
  void Pause(int milliseconds) override;
  bool RemoveFile(std::string_view name) override;

 private:
  // Whether name is open, which refuses operation; logs the refusal.
  bool Refuses(std::string_view name, std::string_view operation);
};

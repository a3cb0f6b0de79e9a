#include "TTestPlatform.h"

namespace {

// Replaces each %NAME% of text that environment holds.
std::string Expand(std::string_view text, const std::map<std::string, std::string>& environment) {
  std::string expanded;
  while (!text.empty()) {
    const std::size_t open = text.find('%');
    const std::size_t close = open == text.npos ? text.npos : text.find('%', open + 1);
    const auto value = close == text.npos ? environment.end()
                                          : environment.find(std::string(text.substr(open + 1, close - open - 1)));
    if (value == environment.end()) {
      // Windows leaves an unknown %NAME% as it stands.
      const std::size_t keep = close == text.npos ? text.size() : close + 1;
      expanded += text.substr(0, keep);
      text.remove_prefix(keep);
      continue;
    }
    expanded += text.substr(0, open);
    expanded += value->second;
    text.remove_prefix(close + 1);
  }
  return expanded;
}

class TTestRegistry : public TRegistry {
 public:
  TTestRegistry(const std::map<std::string, TTestPlatform::TKey>& keys,
                const std::map<std::string, std::string>& environment)
      : Keys(keys), Environment(environment) {}

  bool OpenKey(std::string_view path) override {
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    const auto key = Keys.find(std::string(path));
    Open = key == Keys.end() ? nullptr : &key->second;
    return Open != nullptr;
  }

  TRegistryValue ReadValue(std::string_view name) override {
    if (Open == nullptr) return {};
    const auto value = Open->find(std::string(name));
    if (value == Open->end()) return {};
    TRegistryValue read = value->second;
    if (read.Type == TValueType::ExpandString) read.Text = Expand(read.Text, Environment);
    return read;
  }

 private:
  const std::map<std::string, TTestPlatform::TKey>& Keys;
  const std::map<std::string, std::string>& Environment;
  const TTestPlatform::TKey* Open = nullptr;
};

const char* KindName(TBoxKind kind) {
  switch (kind) {
    case TBoxKind::Error: return "error";
    case TBoxKind::Warning: return "warning";
    case TBoxKind::Information: return "information";
  }
  return "";
}

// A created file whose closing the log records.
class TLoggedOutput : public TOutputFile {
 public:
  TLoggedOutput(std::vector<std::string>& log, std::string name, std::unique_ptr<TOutputFile> file)
      : Log(log), Name(std::move(name)), File(std::move(file)) {}
  ~TLoggedOutput() override { Close(); }
  bool Write(std::string_view bytes) override { return File->Write(bytes); }
  bool Close() override {
    if (Closed) return false;
    Closed = true;
    Log.push_back("close " + Name);
    return File->Close();
  }

 private:
  std::vector<std::string>& Log;
  std::string Name;
  std::unique_ptr<TOutputFile> File;
  bool Closed = false;
};

// A staged file whose renaming and withdrawal the log records.
class TLoggedStaged : public TStagedFile {
 public:
  TLoggedStaged(std::vector<std::string>& log, std::string name, std::unique_ptr<TStagedFile> file)
      : Log(log), Name(std::move(name)), File(std::move(file)) {}
  ~TLoggedStaged() override {
    if (!Done) Withdraw();
  }
  bool Write(std::string_view bytes) override { return File->Write(bytes); }
  bool Close() override { return File->Close(); }
  bool PutInPlace(std::string_view name) override {
    Log.push_back("rename " + Name + " " + std::string(name));
    Done = File->PutInPlace(name);
    return Done;
  }
  bool Withdraw() override {
    Log.push_back("withdraw " + Name);
    Done = true;
    return File->Withdraw();
  }

 private:
  std::vector<std::string>& Log;
  std::string Name;
  std::unique_ptr<TStagedFile> File;
  bool Done = false;
};

}  // namespace

bool TTestPlatform::Refuses(std::string_view name, std::string_view operation) {
  if (!IsOpen(name)) return false;
  Log.push_back("refused " + std::string(operation) + " " + std::string(name) + ": it is open");
  return true;
}

void TTestPlatform::ShowBox(TBoxKind kind, std::string_view text, std::string_view caption) {
  Log.push_back(std::string("box ") + KindName(kind) + " " + std::string(caption) + ": " + std::string(text));
}

bool TTestPlatform::OpenWithShell(std::string_view file) {
  Log.push_back("launch " + std::string(file));
  return true;
}

void TTestPlatform::Print(std::string_view text) { Log.push_back("print " + std::string(text)); }

void TTestPlatform::FlushOutput() { Log.push_back("flush"); }

std::string TTestPlatform::EnvironmentValue(std::string_view name) {
  const auto value = Environment.find(std::string(name));
  return value == Environment.end() ? "" : value->second;
}

std::unique_ptr<TRegistry> TTestPlatform::CreateRegistry() {
  return std::make_unique<TTestRegistry>(Registry, Environment);
}

std::unique_ptr<TStagedFile> TTestPlatform::CreateStagedFile(std::string_view name) {
  Log.push_back("create " + std::string(name));
  std::unique_ptr<TStagedFile> file = THostPlatform::CreateStagedFile(name);
  return file == nullptr ? nullptr : std::make_unique<TLoggedStaged>(Log, std::string(name), std::move(file));
}

std::unique_ptr<TOutputFile> TTestPlatform::CreateNewFile(std::string_view name) {
  Log.push_back("create " + std::string(name));
  std::unique_ptr<TOutputFile> file = THostPlatform::CreateNewFile(name);
  return file == nullptr ? nullptr : std::make_unique<TLoggedOutput>(Log, std::string(name), std::move(file));
}

bool TTestPlatform::Move(std::string_view from, std::string_view to, bool replacing) {
  Log.push_back((replacing ? "move " : "move to a free name ") + std::string(from) + " " + std::string(to));
  if (Refuses(from, "move") || Refuses(to, "move over")) return false;
  return THostPlatform::Move(from, to, replacing);
}

void TTestPlatform::Pause(int milliseconds) { Log.push_back("pause " + std::to_string(milliseconds)); }

bool TTestPlatform::RemoveFile(std::string_view name) {
  Log.push_back("remove " + std::string(name));
  if (Refuses(name, "remove")) return false;
  return THostPlatform::RemoveFile(name);
}

// Runs setupcheck as its command line does, in every mode, on a package folder made from each
// input, and checks what must hold of every run: it ends, its exit status is what its diagnostics
// say, they are one line each, sorted and never repeated, with no raw control byte (nor has
// --about's text), the JSON parses, a refused script leaves no output, and the script that
// --init writes passes --strict.
//
// Input: one byte of options (bits 0-1 the mode: check, --batch, --about, --init; 2 --format
// json; 3 --strict; 4 -o FILE; 5 no data folder; 6 the code pages 1251 and 866; 7 an install
// folder with '%', '&' and spaces), then the names of the data folder's files, each ended by a
// NUL ("/" between folders), an empty name ending the list; the rest is setup.ini, or for
// --init the game file up to the first line feed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GoldenBatch.h"
#include "SetupCheck.h"

namespace {

namespace fs = std::filesystem;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// The folder that every run makes its package in, removed when the fuzzer ends.
const fs::path& Scratch() {
  static const fs::path scratch = [] {
    char name[] = "/tmp/checker-fuzz-XXXXXX";
    Require(mkdtemp(name) != nullptr, "a scratch folder");
    std::atexit([] { fs::remove_all(Scratch()); });
    return fs::path(name);
  }();
  return scratch;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Makes the file name below data, with its folders; names that no Linux file can have, or that
// clash with a file made before, are passed over.
void MakeDataFile(const fs::path& data, std::string_view name) {
  fs::path path = data;
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.size() > 200) return;
    path /= std::string(part);
    start = end + 1;
  }
  std::error_code failed;
  fs::create_directories(path.parent_path(), failed);
  if (!failed && !fs::exists(path, failed)) WriteFile(path, "");
}

struct TRun {
  int Status;
  std::string Out, Err;
};

std::string ReadStream(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  std::fclose(file);
  return text;
}

TRun Run(const std::vector<std::string>& arguments) {
  TCheckOptions options;
  Require(ParseCheckOptions(arguments, options).empty(), "the fuzzer's command lines are right");
  TResult<std::unique_ptr<TCheckerPlatform>> platform = CreateCheckerPlatform(options);
  Require(bool(platform), "the code pages");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = RunSetupCheck(options, **platform, stdin, out, err);
  return {status, ReadStream(out), ReadStream(err)};
}

// No byte below 0x20 but the line feeds between lines.
bool Printable(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n') return false;
  return true;
}

// What the gcc lines of a check say: the counts of errors and warnings shown, and whether each
// line is a diagnostic or setupcheck's own, in order and none twice.
struct TGccReport {
  std::size_t Errors = 0, Warnings = 0;
};

TGccReport ReadGcc(const std::string& err, const std::string& file) {
  TGccReport report;
  Require(err.empty() || err.back() == '\n', "every line ends");
  std::vector<std::string> seen;
  long lastLine = 0, lastColumn = 0;
  for (std::size_t start = 0; start < err.size();) {
    const std::size_t end = err.find('\n', start);
    const std::string line = err.substr(start, end - start);
    start = end + 1;
    if (line.rfind("setupcheck: ", 0) == 0) continue;
    Require(line.compare(0, file.size() + 1, file + ":") == 0, "a diagnostic starts with the file's name");
    char* rest = nullptr;
    const long number = std::strtol(line.c_str() + file.size() + 1, &rest, 10);
    Require(*rest == ':', "a line number");
    const long column = std::strtol(rest + 1, &rest, 10);
    Require(number >= 1 && column >= 1 && rest[0] == ':' && rest[1] == ' ', "a column");
    Require(number > lastLine || (number == lastLine && column >= lastColumn), "sorted by line and column");
    lastLine = number;
    lastColumn = column;
    const std::string_view severity(rest + 2);
    if (severity.rfind("error: ", 0) == 0)
      ++report.Errors;
    else if (severity.rfind("warning: ", 0) == 0)
      ++report.Warnings;
    else
      Require(severity.rfind("note: ", 0) == 0, "a severity");
    for (std::size_t i = seen.size(); i-- > 0 && i + 8 >= seen.size();) Require(seen[i] != line, "no diagnostic twice");
    seen.push_back(line);
  }
  return report;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  const fs::path package = Scratch() / "package";
  fs::remove_all(package);
  fs::create_directories(package);
  const fs::path folder = package / "data";
  const bool hasData = (flags & 0x20) == 0;
  if (hasData) fs::create_directory(folder);
  for (int count = 0; !input.empty() && count < 32; ++count) {
    const std::size_t end = input.find('\0');
    const std::string_view name = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (name.empty()) break;
    if (hasData) MakeDataFile(folder, name);
  }

  enum { Check, Batch, About, Init } mode = static_cast<decltype(mode)>(flags & 3);
  const bool json = (flags & 4) != 0 && mode == Check;
  const bool strict = (flags & 8) != 0;
  const bool toFile = (flags & 0x10) != 0 && mode != Check;
  const std::string script = (package / "setup.ini").string(), output = (package / "out.txt").string();
  std::vector<std::string> arguments;
  if (mode == Init) {
    std::string gameFile(input.substr(0, input.find('\n')));
    arguments = {"--init", gameFile.empty() ? "main.big" : gameFile};
  } else {
    WriteFile(script, input);
    arguments = {script};
    if (mode == Batch) arguments.push_back("--batch");
    if (mode == About) arguments.push_back("--about");
    if (json) arguments.insert(arguments.end(), {"--format", "json"});
    if (strict) arguments.push_back("--strict");
  }
  if (toFile) arguments.insert(arguments.end(), {"-o", mode == Init ? script : output});
  if (mode == Init && !toFile) arguments.insert(arguments.end(), {"--data", folder.string()});
  if ((flags & 0x40) != 0) arguments.insert(arguments.end(), {"--ansi-codepage", "1251", "--oem-codepage", "866"});
  if ((flags & 0x80) != 0) arguments.insert(arguments.end(), {"--install-dir", "D:\\100% & Co\\Corvath 2005\\"});

  const TRun run = Run(arguments);
  Require(Printable(run.Err), "no raw control byte in the diagnostics");

  if (mode == Init) {
    if (!hasData) {
      Require(run.Status == 2, "no data folder is an I/O error");
      return 0;
    }
    Require(run.Status == 0 || run.Status == 1, "--init accepts or refuses the folder");
    Require((run.Status == 0) == run.Err.empty(), "--init says why it refuses, and only then");
    Require(run.Status == 0 || (run.Out.empty() && !fs::exists(script)), "a refused folder gives no script");
    if (run.Status != 0) return 0;
    if (!toFile) WriteFile(script, run.Out);
    Require(!ReadFile(script).empty(), "--init's script");
    // The installer reads the script as --init meant it, with nothing to warn of.
    std::vector<std::string> again = {script, "--strict"};
    if ((flags & 0x40) != 0) again.insert(again.end(), {"--ansi-codepage", "1251", "--oem-codepage", "866"});
    const TRun checked = Run(again);
    if (checked.Status != 0) std::fputs(checked.Err.c_str(), stderr);
    Require(checked.Status == 0, "--init's own script passes --strict");
    return 0;
  }

  Require(run.Status == 0 || run.Status == 1, "no I/O error on a script the fuzzer wrote");
  if (json) {
    Require(Printable(run.Out), "no raw control byte in the JSON");
    const nlohmann::json document = nlohmann::json::parse(run.Out);
    std::size_t errors = 0, warnings = 0;
    for (const nlohmann::json& d : document.at("diagnostics")) {
      errors += d.at("severity") == "error";
      warnings += d.at("severity") == "warning";
    }
    Require(document.at("accepted").get<bool>() == (errors == 0), "accepted when no error is shown");
    Require((run.Status == 1) == (errors != 0 || (strict && warnings != 0)), "the status the JSON says");
    return 0;
  }
  const TGccReport report = ReadGcc(run.Err, script);
  Require((run.Status == 1) == (report.Errors != 0 || (strict && report.Warnings != 0)),
          "the status the diagnostics say");
  if (toFile) {
    Require(fs::exists(output) == (run.Status == 0), "-o FILE only for an accepted script");
    Require(!fs::exists(output + ".partial"), "nothing left beside FILE");
    return 0;
  }
  if (mode == Batch)
    Require(run.Status == 0 ? run.Out.compare(0, GoldenBatchHeader.size(), GoldenBatchHeader) == 0 : run.Out.empty(),
            "the batch of an accepted script only");
  if (mode == About) Require(Printable(run.Out), "no raw control byte in --about's text");
  if (mode == Check) Require(run.Out.empty(), "the check prints nothing on standard output");
  return 0;
}

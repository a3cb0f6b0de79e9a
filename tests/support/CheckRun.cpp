#include "CheckRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <utility>

#include "DiagnosticCodes.h"
#include "SetupCheck.h"

std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

TCheckRun Check(const TTestFolder& folder, std::vector<std::string> arguments, std::set<TOperation> faults,
                const std::string& input) {
  TCheckOptions options;
  EXPECT_EQ(ParseCheckOptions(arguments, options), "");
  for (std::string& file : options.Files)
    if (file != "-") file = folder.Path() + "/" + file;
  // The code pages that the Linux checker takes for these options.
  TFaultPlatform platform(folder.Path(), options.AnsiCodePage == 0 ? DefaultAnsiCodePage : options.AnsiCodePage,
                          options.OemCodePage == 0 ? DefaultOemCodePage : options.OemCodePage);
  platform.FailEvery = std::move(faults);
  std::FILE* in = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = RunSetupCheck(options, platform, in, out, err);
  std::fclose(in);
  TCheckRun run{status, ReadAll(out), ReadAll(err)};
  // Every diagnostic of every run carries a code of the table, with that code's severity (a run
  // for a terminal adds colours and lines of the script: its suite reads them).
  static const std::regex diagnostic(R"(:\d+:\d+: (error|warning|note): .* \[([^\]]*)\]$)");
  std::istringstream lines(options.Color == TCheckOptions::TColor::Always ? "" : run.Err);
  for (std::string line; std::getline(lines, line);) {
    std::smatch found;
    if (line.rfind("setupcheck: ", 0) == 0) continue;  // about the run, not the script
    EXPECT_TRUE(std::regex_search(line, found, diagnostic)) << line;
    if (found.empty()) continue;
    const TDiagnosticCode* code = FindDiagnosticCode(found[2].str());
    EXPECT_TRUE(code != nullptr && found[1].str() == SeverityName(code->Severity)) << line;
  }
  return run;
}

std::string Diagnostics(const TTestFolder& folder, std::string err) {
  const std::string prefix = folder.Path() + "/";
  for (std::size_t at; (at = err.find(prefix)) != std::string::npos;) err.erase(at, prefix.size());
  return err;
}

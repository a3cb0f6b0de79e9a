// The entry function of setupcheck: the only place that builds its platform.
#include <cstdio>
#include <cstdlib>

#include "CheckerPlatform.h"
#include "DiagnosticFormats.h"
#include "Escaped.h"
#include "SetupCheck.h"
#include "SystemTexts.h"
#include "Version.h"

int main(int count, char** arguments) {
  RestrictLibrarySearch();
  TCheckOptions options;
  options.Program = ProgramName(count, arguments);
  const std::vector<std::string> given = ProgramArguments(count, arguments);
  const std::string usage = ParseCheckOptions(given, options);
  if (!usage.empty()) {
    std::fputs((LogLine(options.Program + ": " + usage) + "\n" + LogLine("Try '" + options.Program + " --help'.") + "\n").c_str(),
               stderr);
    AskedOutputForm(given).Make({stdout, stderr, options.Program, false})->UsageError(usage);
    return 2;
  }
  if (options.Mode == TCheckOptions::TMode::Help) {
    // The name is made one line first: the usage's own lines are the only ones.
    std::fputs(LogLines(SetupCheckUsage(Escaped(options.Program))).c_str(), stdout);
    return 0;
  }
  if (options.Mode == TCheckOptions::TMode::Version) {
    std::puts(LogLine(options.Program + " " PROGRAM_VERSION " (" + Texts::ProductName + " 1.0)").c_str());
    return 0;
  }
  // Colour is settled here, where the terminal and the environment are known: --color=always
  // colours standard error whatever it is (a console made to take it), auto only a terminal.
  const bool terminal = options.Color != TCheckOptions::TColor::Never && TerminalShowsColour(stderr);
  if (options.Color == TCheckOptions::TColor::Auto)
    options.Color = AutoColor(terminal, std::getenv("NO_COLOR"), std::getenv("TERM"));
  // A script can give a warning a line: write them in blocks, not one call a piece.
  std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
  TResult<std::unique_ptr<TCheckerPlatform>> made = CreateCheckerPlatform(options);
  if (!made) {
    std::fputs((LogLine(options.Program + ": " + made.Why()) + "\n").c_str(), stderr);
    options.Format->Make({stdout, stderr, options.Program, false})->RunError(made.Why());
    return 2;
  }
  const std::unique_ptr<TCheckerPlatform> platform = std::move(*made);
  const int status = RunSetupCheck(options, *platform, stdin, stdout, stderr);
  if (given.empty() && platform->OwnsConsole()) {
    // Double-clicked, its window would close before the report could be read. Started with an
    // argument it was typed, or run by a script, which waits for nobody.
    platform->WriteText(stderr, "Press Enter to close this window.");
    std::fflush(stderr);
    for (int c = 0; c != '\n' && c != EOF;) c = std::getchar();
  }
  return status;
}

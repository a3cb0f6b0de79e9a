// setupcheck's command line: its table of options and its table of output forms, as the parser and
// the usage read them (an option or a form added to a table is one that the command line takes and
// the usage shows), and what the parser refuses, with the reason it gives.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CheckOptions.h"

namespace {

// Whether usage shows text as words of their own: "--data DIR", but not "--data" in "--database".
bool Shows(const std::string& usage, const std::string& text) {
  for (std::size_t at = usage.find(text); at != std::string::npos; at = usage.find(text, at + 1)) {
    const std::size_t end = at + text.size();
    if (at > 0 && (usage[at - 1] == ' ' || usage[at - 1] == '(') && end < usage.size() && std::string(" \n,)").find(usage[end]) != std::string::npos)
      return true;
  }
  return false;
}

// Every option, by its name and by each other spelling, is one that the parser knows, and the
// usage shows each with its argument.
TEST(CheckOptions, EveryOptionInTheUsage) {
  const std::string usage = SetupCheckUsage("setupcheck");
  for (const TCheckOption& option : CheckOptionTable()) {
    std::vector<std::string> spellings = option.Aliases;
    spellings.push_back(option.Name);
    const std::string shown = option.Argument.empty() ? option.Name : option.Name + " " + option.Argument;
    EXPECT_TRUE(Shows(usage, shown)) << shown;
    for (const std::string& spelling : spellings) {
      EXPECT_TRUE(Shows(usage, spelling)) << spelling;
      TCheckOptions options;
      EXPECT_NE(ParseCheckOptions({spelling}, options).rfind("unknown option", 0), 0u) << spelling;
    }
  }
}

// Every form is one that --format takes and the usage lists, and the one it chooses.
TEST(CheckOptions, EveryFormInTheUsage) {
  const std::string usage = SetupCheckUsage("setupcheck");
  std::string names;
  for (const TOutputFormEntry& form : OutputForms) {
    names += (names.empty() ? "" : "|") + std::string(form.Name);
    TCheckOptions options;
    EXPECT_EQ(ParseCheckOptions({"--format", std::string(form.Name)}, options), "") << form.Name;
    EXPECT_EQ(options.Format, &form) << form.Name;
  }
  EXPECT_TRUE(Shows(usage, "--format " + names)) << usage;
  TCheckOptions options;
  EXPECT_EQ(options.Format, &OutputForms.front());
}

TEST(CheckOptions, Options) {
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Error;
  } cases[] = {
      {{"--batch", "--about"}, "--batch, --about, --fix, --diff and --init go one at a time"},
      {{"--fix", "--diff"}, "--batch, --about, --fix, --diff and --init go one at a time"},
      {{"--fix", "--init", "main.big"}, "--init goes alone: not with --batch, --about, --fix or --diff"},
      {{"--fix", "-"}, "--fix rewrites a file, not standard input (-): --diff prints the fixes"},
      {{"--diff", "-"}, ""},
      {{"--fix", "a.ini", "b.ini"}, ""},
      {{"--diff", "-o", "fix.diff"}, "-o goes with --batch, --about or --init"},
      {{"--fix", "--format", "json"}, "--format json, sarif and github go with the check alone: the other modes write to standard output"},
      {{"--install-dir"}, "--install-dir needs a folder"},
      {{"--format", "xml"}, "--format needs gcc, json, sarif or github"},
      {{"--format", "json", "--batch"}, "--format json, sarif and github go with the check alone: the other modes write to standard output"},
      {{"--format", "sarif", "--explain", "ignored-line"}, "--format json, sarif and github go with the check alone: the other modes write to standard output"},
      {{"--explain", "ignored-lines"}, "--explain: no diagnostic has the code 'ignored-lines': did you mean ignored-line?"},
      {{"--explain=ignored-lin"}, "--explain: no diagnostic has the code 'ignored-lin': did you mean ignored-line?"},
      {{"--explain", "ignoredlines"}, "--explain: no diagnostic has the code 'ignoredlines': did you mean ignored-line?"},
      {{"--explain", "missing-file"}, "--explain: no diagnostic has the code 'missing-file'; setup-ini.html lists every code"},
      {{"--explain", "xyz"}, "--explain: no diagnostic has the code 'xyz'; setup-ini.html lists every code"},
      {{"--explain"}, ""},  // lists every code
      {{"--explain", "setup.ini"}, "--explain: no diagnostic has the code 'setup.ini'; setup-ini.html lists every code"},
      {{"--explain="}, "--explain needs a code, such as ignored-line"},
      {{"--explain", "ignored-line", "setup.ini"}, "--explain goes alone"},
      {{"--batch", "--explain", "ignored-line"}, "--explain goes alone"},
      {{"--ansi-codepage", "x"}, "--ansi-codepage needs a code page number"},
      {{"--oem-codepage", "0"}, "--oem-codepage needs a code page number"},
      {{"--ansi-codepage", "65001", "my.ini"}, ""},  // Windows' numbers go to five digits
      {{"--ansi-codepage", "123456"}, "--ansi-codepage needs a code page number"},
      {{"-x"}, "unknown option -x"},
      {{"--batch", "a.ini", "b.ini"}, "--batch, --about and -o take one FILE"},
      {{"--about", "a.ini", "-"}, "--batch, --about and -o take one FILE"},
      {{"--init", "main.big", "a.ini", "b.ini"}, "--init reads no script: it writes one"},
      {{"-", "a.ini", "-"}, "- goes once: standard input is read only once"},
      {{"--stdin-name", "a/setup.ini", "a/setup.ini"}, "--stdin-name goes with -, the script on standard input"},
      {{"a.ini", "-", "b.ini"}, ""},
      {{"--disable"}, "--disable needs a code, such as ignored-line"},
      {{"--disable", "ignored-lines"}, "--disable: no diagnostic has the code 'ignored-lines': did you mean ignored-line?"},
      {{"--disable", "ignored-line,header-case"}, "--disable: 'header-case' is an error, which can't be turned off: the installer refuses the script"},
      {{"--disable=ignored-line,"}, "--disable: no diagnostic has the code ''; setup-ini.html lists every code"},
      {{"--disable="}, "--disable needs a code, such as ignored-line"},
      {{"--install-dir="}, "--install-dir needs a folder"},
      {{"--strict=yes"}, "--strict takes true or false"},
      {{"--batch=x.bat"}, "--batch takes no value"},
      {{"--color=sometimes"}, "--color needs auto, always or never"},
      {{"--color"}, "--color needs auto, always or never"},
      {{"--format=json", "--batch"}, "--format json, sarif and github go with the check alone: the other modes write to standard output"},
      {{"--nothing=x"}, "unknown option --nothing=x"},
      {{"-o=x.bat", "--batch"}, "unknown option -o=x.bat"},  // a short option takes its value apart
      {{"--data=a=b", "--install-dir=D:\\x=y\\"}, ""},  // the first '=' ends the name
      {{"--disable", "header-case"}, "--disable: 'header-case' is an error, which can't be turned off: the installer refuses the script"},
      {{"--disable", "disable-misplaced"}, "--disable: 'disable-misplaced' can't be turned off: the directive it names does nothing"},
      {{"--strict", "--oem-codepage", "850", "--batch", "my.ini"}, ""},
  };
  for (const TCase& c : cases) {
    TCheckOptions options;
    EXPECT_EQ(ParseCheckOptions(c.Arguments, options), c.Error) << c.Arguments.front();
  }
  TCheckOptions options;
  ASSERT_EQ(ParseCheckOptions({"--oem-codepage", "850", "--batch", "my.ini"}, options), "");
  EXPECT_EQ(options.OemCodePage, 850);
  EXPECT_EQ(options.Files, std::vector<std::string>{"my.ini"});
  for (const char* help : {"/?", "-h", "--help"}) {
    TCheckOptions asked;
    ASSERT_EQ(ParseCheckOptions({"my.ini", help}, asked), "") << help;
    EXPECT_TRUE(asked.Mode == TCheckOptions::TMode::Help) << help;
  }
  EXPECT_EQ(SetupCheckUsage("SetupCheck").rfind("Usage: SetupCheck [OPTIONS] [FILE...]\n", 0), 0u);
  EXPECT_TRUE(options.Mode == TCheckOptions::TMode::Batch);
}

// Every option with an argument takes it after '=' too, and so sets just what it sets as the next
// argument; the options it needs beside it are given in both forms.
TEST(CheckOptions, ValueAfterEquals) {
  const auto describe = [](const TCheckOptions& o) {
    std::string text = std::to_string(static_cast<int>(o.Mode)) + "|" + o.StdinName + "|" + o.DataFolder + "|" +
                       o.Output + "|" + o.RcFile + "|" + o.GameFile + "|" + o.Explain + "|" + o.InstallDir + "|" +
                       std::string(o.Format->Name) + "|" + std::to_string(static_cast<int>(o.Color)) + "|" +
                       std::to_string(o.AnsiCodePage) + "|" + std::to_string(o.OemCodePage) + "|" +
                       (o.Disabled.Hides("ignored-line") ? "i" : "") + (o.Disabled.Hides("unused-target") ? "u" : "");
    for (const std::string& file : o.Files) text += "|" + file;
    for (const std::string& pattern : o.Compress) text += "|" + pattern;
    return text;
  };
  struct TCase {
    std::string Option, Value;
    std::vector<std::string> Beside;
  } cases[] = {
      {"--init", "archives\\main.big", {}},
      {"--explain", "ignored-line", {}},
      {"--install-dir", "D:\\Games\\", {}},
      {"--data", "my data", {}},
      {"--compress", "*.fsh", {"--init", "main.big"}},
      {"--stdin-name", "mod/setup.ini", {"-"}},
      {"--rcfile", "mods/.setupcheckrc", {}},
      {"--disable", "ignored-line,unused-target", {}},
      {"--format", "json", {}},
      {"--color", "always", {}},
      {"--ansi-codepage", "1250", {}},
      {"--oem-codepage", "852", {}},
  };
  std::set<std::string> tried;
  for (const TCase& c : cases) {
    tried.insert(c.Option);
    std::vector<std::string> apart = {c.Option, c.Value}, joined = {c.Option + "=" + c.Value};
    apart.insert(apart.end(), c.Beside.begin(), c.Beside.end());
    joined.insert(joined.end(), c.Beside.begin(), c.Beside.end());
    TCheckOptions fromApart, fromJoined, none;
    ASSERT_EQ(ParseCheckOptions(apart, fromApart), "") << c.Option;
    ASSERT_EQ(ParseCheckOptions(joined, fromJoined), "") << c.Option;
    EXPECT_EQ(describe(fromJoined), describe(fromApart)) << c.Option;
    ParseCheckOptions(c.Beside, none);
    EXPECT_NE(describe(fromJoined), describe(none)) << c.Option << " set nothing";
  }
  for (const TCheckOption& option : CheckOptionTable()) {
    const bool isLong = option.Name.rfind("--", 0) == 0;
    EXPECT_EQ(tried.count(option.Name), !option.Argument.empty() && isLong ? 1u : 0u) << option.Name;
  }
  // A form asked for after '=' is the one of a usage error too.
  EXPECT_EQ(AskedOutputForm({"--format=json", "--nothing"}).Name, "json");
  EXPECT_EQ(AskedOutputForm({"--format", "sarif", "--format=json", "--nothing"}).Name, "json");
  EXPECT_EQ(AskedOutputForm({"--format=xml"}).Name, "gcc");
}

}  // namespace

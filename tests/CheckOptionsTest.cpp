// setupcheck's table of options and its table of output forms, as the parser and the usage read
// them: an option or a form added to a table is one that the command line takes and the usage shows.
#include <gtest/gtest.h>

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

}  // namespace

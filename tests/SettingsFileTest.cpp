// The settings file .setupcheckrc (SettingsFile): which one a script gets, from its folder up to
// its repository's top, and what each key does, below the command line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "CheckRun.h"
#include "SettingsFile.h"
#include "TestFolder.h"

namespace {

// Which settings file a script gets: each file here holds a line that is no setting, so the error
// names the one that was read.
TEST(SettingsFile, SearchOrder) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Files;  // the settings files, and .git files; a name ending in "/" is a folder
    std::vector<std::string> Arguments;
    std::string Read;  // the settings files read, one a line; "" for none
  } cases[] = {
      {"the script's own folder", {"pkg/.setupcheckrc"}, {"pkg/setup.ini"}, "pkg/.setupcheckrc"},
      {"outside a repository, no folder above the script's", {".setupcheckrc"}, {"pkg/setup.ini"}, ""},
      {"in a repository, the nearest from the script up",
       {"repo/.git/", "repo/.setupcheckrc", "repo/a/.setupcheckrc"}, {"repo/a/b/setup.ini"}, "repo/a/b/../.setupcheckrc"},
      {"up to the repository's top", {"repo/.git/", "repo/.setupcheckrc"}, {"repo/a/b/setup.ini"},
       "repo/a/b/../../.setupcheckrc"},
      {"not above the repository's top", {".setupcheckrc", "repo/.git/"}, {"repo/a/setup.ini"}, ""},
      {"a .git file, as a submodule has", {"repo/.git", "repo/.setupcheckrc"}, {"repo/a/setup.ini"},
       "repo/a/../.setupcheckrc"},
      {"each script its own", {"pkg/.setupcheckrc", "repo/.git/", "repo/.setupcheckrc"},
       {"pkg/setup.ini", "repo/a/setup.ini", "other/setup.ini"}, "pkg/.setupcheckrc\nrepo/a/../.setupcheckrc"},
      {"a package folder", {"pkg/.setupcheckrc"}, {"pkg"}, "pkg/.setupcheckrc"},
      {"--rcfile", {"pkg/.setupcheckrc", "settings"}, {"--rcfile", "settings", "pkg/setup.ini"}, "settings"},
      {"--norc", {"pkg/.setupcheckrc"}, {"--norc", "pkg/setup.ini"}, ""},
      {"standard input: the working folder", {".setupcheckrc", "pkg/.setupcheckrc"}, {"-"}, ".setupcheckrc"},
      {"standard input placed by --stdin-name", {".setupcheckrc", "pkg/.setupcheckrc"},
       {"--stdin-name", "pkg/setup.ini", "-"}, "pkg/.setupcheckrc"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    for (const char* package : {"pkg", "repo/a", "repo/a/b", "other"}) {
      folder.Write(std::string(package) + "/setup.ini", "[INFO]\nx\n");
      folder.MakeFolder(std::string(package) + "/data");
    }
    for (const std::string& file : c.Files) {
      if (file.back() == '/')
        folder.MakeFolder(file);
      else
        folder.Write(file, file.find(".git") != std::string::npos ? "gitdir: elsewhere\n" : "no setting\n");
    }
    // Check places the scripts in the folder; the paths of options are placed here.
    std::vector<std::string> arguments = c.Arguments;
    for (std::size_t i = 1; i < arguments.size(); ++i)
      if (arguments[i - 1] == "--rcfile" || arguments[i - 1] == "--stdin-name") arguments[i] = folder.Path() + "/" + arguments[i];
    const TCheckRun run = Check(folder, arguments, {}, "[INFO]\nx\n");
    std::string read;
    const std::string said = Diagnostics(folder, run.Err);
    for (std::size_t at = 0; (at = said.find(":1: 'no setting' is no setting", at)) != std::string::npos; ++at) {
      const std::size_t start = said.rfind("setupcheck: ", at) + 12;
      read += (read.empty() ? "" : "\n") + said.substr(start, at - start);
    }
    EXPECT_EQ(read, c.Read) << c.Name << "\n" << said;
    EXPECT_EQ(run.Status, c.Read.empty() ? 0 : 2) << c.Name;
  }
}

// Each key as the option of its name does it, the command line over the file; a line that is
// wrong is a usage error that names the file and the line, its text made safe.
TEST(SettingsFile, Keys) {
  const std::string script = "[UPDATE]\nmain.big\n[INSERT]\na.dat\n\nb.dat\n[REBUILD]\n\n[INFO]\nGy\xC5\x91r\n";
  const std::string ignored = "setup.ini:6:1: warning: 'b.dat' does nothing: the blank line at line 5 ended the "
                              "section before it [ignored-line]\n";
  const std::string lost = "setup.ini:10:1: warning: 'Gy\xC5\x91r' holds '\xC5\x91', which the ANSI code page 1252 "
                           "lacks, so the about box shows '?' for it: write it without (--ansi-codepage N checks another "
                           "code page) [about-lost-character]\n";
  const std::string both = ignored + lost;
  struct TCase {
    const char* Name;
    std::string Settings;
    std::vector<std::string> Arguments;
    int Status;
    std::string Err;
  } cases[] = {
      {"no setting", "# nothing yet\n\n  \t\n", {}, 0, both},
      {"disable", "disable=ignored-line\n", {}, 0, lost},
      {"disable, several, with spaces", "  disable = ignored-line , about-lost-character\n", {}, 0, ""},
      {"disable, and the command line's too", "disable=ignored-line\n", {"--disable", "about-lost-character"}, 0, ""},
      {"strict", "strict=true\n", {}, 1, both},
      {"strict=false", "strict=false\n", {"--strict"}, 1, both},
      {"--strict=false over strict=true", "strict=true\n", {"--strict=false"}, 0, both},
      {"a UTF-8 mark and CR LF", "\xEF\xBB\xBFstrict=true\r\n# x\r\n", {}, 1, both},
      {"ansi-codepage", "ansi-codepage=1250\noem-codepage=852\n", {}, 0, ignored},
      {"--ansi-codepage over ansi-codepage", "ansi-codepage=1250\n", {"--ansi-codepage", "1252"}, 0, both},
      {"a line with no =", "# x\nstrict\n", {}, 2,
       "setupcheck: .setupcheckrc:2: 'strict' is no setting: write KEY=VALUE, or # before a comment\n"},
      {"an unknown key", "colour=red\n", {}, 2,
       "setupcheck: .setupcheckrc:1: no setting has the key 'colour': the keys are disable, strict, ansi-codepage and "
       "oem-codepage\n"},
      {"an option that is no key", "format=json\n", {}, 2,
       "setupcheck: .setupcheckrc:1: no setting has the key 'format': the keys are disable, strict, ansi-codepage and "
       "oem-codepage\n"},
      {"strict, neither true nor false", "strict=yes\x1b[2J\n", {}, 2,
       "setupcheck: .setupcheckrc:1: strict takes true or false, not 'yes\\x1b[2J'\n"},
      {"an error's code", "strict=true\ndisable=ignored-line,header-case\n", {}, 2,
       "setupcheck: .setupcheckrc:2: disable: 'header-case' is an error, which can't be turned off: the installer "
       "refuses the script\n"},
      {"an unknown code", "disable=ignored-lines\n", {}, 2,
       "setupcheck: .setupcheckrc:1: disable: no diagnostic has the code 'ignored-lines': did you mean "
       "ignored-line?\n"},
      {"a code list that ends with a comma", "disable=ignored-line,\n", {}, 2,
       "setupcheck: .setupcheckrc:1: disable: no diagnostic has the code ''; setup-ini.html lists every code\n"},
      {"a code page that is no number", "oem-codepage=cp437\n", {}, 2,
       "setupcheck: .setupcheckrc:1: oem-codepage needs a code page number, not 'cp437'\n"},
      {"code pages that can't be had", "ansi-codepage=1252\noem-codepage=1\n", {}, 2,
       "setupcheck: .setupcheckrc: CP1252 and CP1 can't both be had: only Windows' single-byte code pages are known here\n"},
      {"a file too large", std::string(MaxSettingsBytes, '#') + "\n", {}, 2,
       "setupcheck: .setupcheckrc: is larger than 64 KiB: no settings file is\n"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    folder.MakeFolder("data");
    folder.Write("data/a.dat", "");
    folder.Write("setup.ini", script);
    folder.Write(".setupcheckrc", c.Settings);
    std::vector<std::string> arguments = c.Arguments;
    arguments.push_back("setup.ini");
    const TCheckRun run = Check(folder, arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Name;
    EXPECT_EQ(Diagnostics(folder, run.Err), c.Err) << c.Name;
  }
}

// A settings file that is no regular file is refused before it is read: a pipe would be read for ever.
TEST(SettingsFile, NoRegularFile) {
  TTestFolder folder;
  folder.Write("pkg/setup.ini", "[INFO]\nx\n");
  ASSERT_EQ(mkfifo((folder.Path() + "/pkg/.setupcheckrc").c_str(), 0600), 0);
  const TCheckRun run = Check(folder, {"pkg/setup.ini"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(Diagnostics(folder, run.Err), "setupcheck: pkg/.setupcheckrc: is not a regular file\n");
}

}  // namespace

// The forms of setupcheck's diagnostics (*Form.cpp): the gcc lines with every control of outside
// text escaped, the JSON document, the SARIF log's URIs.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CheckRun.h"
#include "DiagnosticFormats.h"
#include "OutputForms.h"
#include "THostPlatform.h"
#include "TestFolder.h"

namespace {

TEST(OutputForms, Json) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/hud.dat", "");
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\nmenu.dat\n[insert]\n");
  const TCheckRun run = Check(folder, {"--format", "json"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "");
  const nlohmann::json document = nlohmann::json::parse(run.Out);
  EXPECT_EQ(document, nlohmann::json::parse(R"({
    "file": ")" + folder.Path() + R"(/setup.ini", "accepted": false, "diagnostics": [
      {"line": 6, "column": 1, "severity": "warning", "name": "ignored-line",
       "message": "'menu.dat' does nothing: the blank line at line 5 ended the section before it"},
      {"line": 7, "column": 1, "severity": "error", "name": "header-case",
       "message": "'[insert]' is not a header: headers are upper case, [INSERT]"}], "omitted": 0,
    "omittedByCode": {}})"));

  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nM\xFCller.dat\n[REBUILD]\n");
  const TCheckRun ansi = Check(folder, {"--format", "json"});
  EXPECT_EQ(nlohmann::json::parse(ansi.Out)["diagnostics"][0]["message"],
            "'M\xC3\xBCller.dat' is not in the data folder '" + folder.Path() + "/data'")
      << "the script's ANSI text, in UTF-8";

  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n");
  const TCheckRun clean = Check(folder, {"--format", "json"});
  EXPECT_EQ(clean.Status, 0);
  EXPECT_EQ(nlohmann::json::parse(clean.Out)["diagnostics"], nlohmann::json::array());
  EXPECT_EQ(nlohmann::json::parse(clean.Out)["accepted"], true);

  // A script that can't be read, alone or among others, and a folder that the installer refuses:
  // still one document, whose "error" says what standard error says.
  const TCheckRun missing = Check(folder, {"--format", "json", "missing.ini"});
  EXPECT_EQ(missing.Status, 2);
  const std::string path = folder.Path() + "/missing.ini";
  EXPECT_EQ(nlohmann::json::parse(missing.Out),
            nlohmann::json({{"file", path}, {"error", path + ": can't be read: No such file or directory"}}));
  EXPECT_EQ(missing.Err, "setupcheck: " + path + ": can't be read: No such file or directory\n");
  const nlohmann::json several = nlohmann::json::parse(Check(folder, {"--format", "json", "missing.ini", "setup.ini"}).Out);
  EXPECT_EQ(several["files"][0]["error"], path + ": can't be read: No such file or directory");
  EXPECT_EQ(several["files"][1]["accepted"], true);
  const TCheckRun refused = Check(folder, {"--format", "json", "--install-dir", "C:\\a|b\\"});
  EXPECT_EQ(refused.Status, 2);
  EXPECT_EQ("setupcheck: " + nlohmann::json::parse(refused.Out)["error"].get<std::string>() + "\n", refused.Err);
}

// The json and sarif forms write as each script is checked: a run of several scripts is the
// documents of each, joined, byte for byte as the whole document would be written (two spaces a
// level, "[]" for an empty list); the SARIF run has its invocation after its results.
TEST(OutputForms, Streamed) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("data/hud.dat", "");
  std::string many = "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n\n";
  for (int i = 0; i < 1002; ++i) many += "hud.dat\n";
  folder.Write("many.ini", many);
  folder.Write("clean.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n[REBUILD]\n");
  folder.Write("setup.ini", "[UPDATE]\nmain.big\n[INSERT]\nhud.dat\n\nmenu.dat\n[insert]\n");
  const std::vector<std::string> scripts = {"setup.ini", "missing.ini", "clean.ini", "many.ini"};
  const auto run = [&](const char* form, const std::vector<std::string>& files) {
    std::vector<std::string> arguments = {"--format", form};
    arguments.insert(arguments.end(), files.begin(), files.end());
    return Check(folder, arguments).Out;
  };

  const std::string json = run("json", scripts);
  const nlohmann::ordered_json document = nlohmann::ordered_json::parse(json);
  EXPECT_EQ(json, document.dump(2) + "\n");
  ASSERT_EQ(document["files"].size(), scripts.size());
  for (std::size_t i = 0; i < scripts.size(); ++i)
    EXPECT_EQ(document["files"][i], nlohmann::ordered_json::parse(run("json", {scripts[i]}))) << scripts[i];

  const std::string sarif = run("sarif", scripts);
  const nlohmann::ordered_json log = nlohmann::ordered_json::parse(sarif);
  EXPECT_EQ(sarif, log.dump(2) + "\n");
  const nlohmann::ordered_json& all = log["runs"][0];
  std::vector<std::string> members;
  for (const auto& member : all.items()) members.push_back(member.key());
  EXPECT_EQ(members, (std::vector<std::string>{"columnKind", "results", "invocations", "tool"}));
  nlohmann::ordered_json results = nlohmann::ordered_json::array(), notifications = nlohmann::ordered_json::array();
  for (const std::string& script : scripts) {
    const nlohmann::ordered_json one = nlohmann::ordered_json::parse(run("sarif", {script}))["runs"][0];
    EXPECT_EQ(one["tool"], all["tool"]) << script;
    for (const auto& result : one["results"]) results.push_back(result);
    for (const auto& note : one["invocations"][0].value("toolExecutionNotifications", nlohmann::ordered_json::array()))
      notifications.push_back(note);
  }
  EXPECT_EQ(results.size(), 1002u);
  EXPECT_EQ(all["results"], results);
  EXPECT_EQ(all["invocations"], nlohmann::ordered_json::parse(R"([{"executionSuccessful": false,
      "toolExecutionNotifications": )" + notifications.dump() + "}]"));
  EXPECT_EQ(notifications.size(), 2u) << "the script not read, and the diagnostics not shown";
  const std::string clean = run("sarif", {"clean.ini", "clean.ini"});
  EXPECT_EQ(clean, nlohmann::ordered_json::parse(clean).dump(2) + "\n") << "no result";
}

// The SARIF log names each script by a URI that code scanning resolves: the path as given when it
// is relative, a file: URI when it is absolute on either system.
TEST(OutputForms, SarifUris) {
  struct TCase {
    const char* File;
    const char* Uri;
  } cases[] = {
      {"mods/my mod/setup.ini", "mods/my%20mod/setup.ini"},
      {"mods\\setup.ini", "mods/setup.ini"},
      {"/home/me/setup.ini", "file:///home/me/setup.ini"},
      {"C:\\Mods\\setup.ini", "file:///C:/Mods/setup.ini"},
      {"\\\\server\\share\\setup.ini", "file://server/share/setup.ini"},
  };
  THostPlatform platform("");
  for (const TCase& c : cases) {
    TCheckFindings found;
    found.Diagnostics.push_back({TSeverity::Warning, 1, 1, "x", "no-command"});
    std::FILE* out = std::tmpfile();
    const std::unique_ptr<TOutputForm> form = FindOutputForm("sarif")->Make({out, stderr, "setupcheck", false});
    form->Checked(platform, c.File, found);
    ASSERT_TRUE(form->End()) << c.File;
    const nlohmann::json sarif = nlohmann::json::parse(ReadAll(out));
    EXPECT_EQ(sarif["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], c.Uri)
        << c.File;
  }
}

// No text from outside reaches a terminal or a CI log as a control: a C1 control (from cp1252's
// unassigned bytes), DEL, and a bidi control and the last C1 control in the script's path are
// written as escapes.
TEST(OutputForms, ControlsAreEscaped) {
  TTestFolder folder;
  folder.MakeFolder("data");
  folder.Write("a\xE2\x80\xAE" "b\xC2\x9F.ini", "# x\n[\x81\x1B\x7F\n");
  const TCheckRun run = Check(folder, {"a\xE2\x80\xAE" "b\xC2\x9F.ini"});
  EXPECT_EQ(Diagnostics(folder, run.Err),
            "a\\u202eb\\u009f.ini:2:1: error: '[\\u0081\\x1b\\x7f' holds '[' or ']', which only the headers [SPLASH], "
            "[UPDATE], [INSERT], [INSERTCOM], [REBUILD] and [INFO] may [stray-bracket]\n");
}

}  // namespace

// Feeds arbitrary bytes through the script reader and the batch writer and checks, on every
// input, what must hold of the result: a refusal names a line of the script, and an accepted
// script gives a batch of the exact header and trailer, CR LF line ends, every "%" doubled,
// no operator or space left unquoted, and one command line for each action.
//
// Input: the install folder up to the first line feed (none or empty: a default), then setup.ini.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "GoldenBatch.h"
#include "ScriptNames.h"
#include "TBatchWriter.h"
#include "THostPlatform.h"
#include "TScriptReader.h"
#include "TStringFiles.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

std::size_t Percents(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += c == '%';
  return count;
}

// What each command line must be: its kind and how many "%" it holds.
struct TExpected {
  TActionKind Kind;
  std::size_t Percents;
};

class TCountingObserver : public TBatchObserver {
 public:
  explicit TCountingObserver(const std::string& installDir) : InstallDir(installDir) {}
  std::vector<TExpected> Commands;

  void Written(const TScriptAction& action) override {
    if (action.Kind == TActionKind::SetTarget) return;
    const std::size_t path = 2 * (Percents(InstallDir) + Percents(action.Target));
    Commands.push_back({action.Kind, path + 4 * Percents(action.Name)});
  }

 private:
  const std::string& InstallDir;
};

// The checker's way: it goes on past every refusal, and keeps each.
class TRecoveringObserver : public TBatchObserver {
 public:
  std::vector<TScriptRefusal> Refusals;

  bool GoOn(const TScriptRefusal& refusal) override {
    Refusals.push_back(refusal);
    return true;
  }
};

// The lines of a script as the reader counts them.
int CountLines(std::string_view script) {
  script = script.substr(0, script.find('\x1A'));
  int lines = 0;
  for (const char c : script) lines += c == '\n';
  return lines + (!script.empty() && script.back() != '\n' ? 1 : 0);
}

// Splits a command line as cmd does before the tool sees it: at spaces outside quotes.
// Returns false when an "&" or "^" stands outside quotes.
bool SplitCommand(std::string_view line, std::vector<std::string>& words) {
  bool quoted = false;
  std::string word;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '&' || c == '^')) return false;
    if (!quoted && c == ' ') {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  words.push_back(word);
  return !quoted;
}

void CheckCommand(std::string_view line, const TExpected& expected) {
  std::vector<std::string> words;
  Require(SplitCommand(line, words), "an operator or an open quote outside the quoted names");
  Require(Percents(line) == expected.Percents, "every % of the input written as %%");
  for (std::size_t run = 0, i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] == '%') {
      ++run;
    } else {
      Require(run % 2 == 0, "no single % left");
      run = 0;
    }
  }
  const bool rebuild = expected.Kind == TActionKind::Rebuild;
  const std::size_t count = rebuild ? 3 : expected.Kind == TActionKind::Insert ? 5 : 6;
  Require(words.size() == count, "a command of the right number of words");
  Require(words[0] == "impbig" && words[1] == (rebuild ? "/r" : "/i"), "the command's verb");
  if (expected.Kind == TActionKind::InsertCompressed) Require(words[5] == "/c", "the compressed insert's /c");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static THostPlatform platform("");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t feed = input.find('\n');
  std::string installDir = feed == std::string_view::npos ? "" : std::string(input.substr(0, feed));
  const std::string_view script = feed == std::string_view::npos ? input : input.substr(feed + 1);
  if (installDir.empty()) installDir = "C:\\Games\\Corvath 2005\\";
  // The installer takes no folder that a Windows path can't be ("Game not found").
  if (RefuseInstallFolder(installDir) != std::string_view::npos) return 0;

  // Reads of a size that the input picks, so that lines and UTF-8 sequences straddle them.
  TStringInputFile file{std::string(script), 1 + size % 61};
  TStringOutputFile batch;
  TBatchWriter writer(batch, platform, installDir);
  TCountingObserver sink(installDir);
  const TScriptResult result = WriteBatch(file, platform, writer, sink, "about");

  // The checker's writer, which writes nothing, accepts and refuses just where this one does, and
  // reading in other pieces changes nothing.
  TStringInputFile again{std::string(script), 1 + size % 53};
  TBatchWriter checker(platform, installDir);
  const TScriptResult checked = WriteBatch(again, platform, checker, "about");
  Require(checked.Outcome == result.Outcome && checked.LineNumber == result.LineNumber &&
              checked.Column == result.Column && checked.AboutText == result.AboutText,
          "the check ends where the translation does");

  // Going on past refusals starts with the installer's own refusal, if any, and names lines in order.
  TStringInputFile recovered{std::string(script), 1 + size % 47};
  TBatchWriter recovering(platform, installDir);
  TRecoveringObserver all;
  const TScriptResult first = WriteBatch(recovered, platform, recovering, all, "about");
  Require(first.Outcome == result.Outcome && first.LineNumber == result.LineNumber && first.Column == result.Column,
          "going on keeps the installer's first refusal as the result");
  Require(all.Refusals.empty() == (result.Outcome == TScriptOutcome::Accepted), "a refusal for each refused script");
  for (std::size_t i = 0; i < all.Refusals.size(); ++i) {
    Require(all.Refusals[i].LineNumber >= 1 && all.Refusals[i].LineNumber <= CountLines(script),
            "each refusal names a line");
    Require(i == 0 || all.Refusals[i].LineNumber >= all.Refusals[i - 1].LineNumber, "refusals in line order");
  }
  if (!all.Refusals.empty())
    Require(all.Refusals.front().LineNumber == result.LineNumber && all.Refusals.front().Outcome == result.Outcome,
            "the first refusal is the installer's");

  if (result.Outcome != TScriptOutcome::Accepted) {
    Require(result.Outcome != TScriptOutcome::ReadFailed, "memory never fails to read");
    Require(result.LineNumber >= 1 && result.LineNumber <= CountLines(script), "a refusal names a line");
    return 0;
  }
  const std::string& bytes = batch.Bytes;
  const std::size_t header = GoldenBatchHeader.size(), trailer = GoldenBatchTrailer.size();
  Require(bytes.size() >= header + trailer, "header and trailer");
  Require(bytes.compare(0, header, GoldenBatchHeader) == 0, "the exact header");
  Require(bytes.compare(bytes.size() - trailer, trailer, GoldenBatchTrailer) == 0, "the exact trailer");

  const std::string_view commands(bytes.data() + header, bytes.size() - header - trailer);
  std::size_t count = 0;
  for (std::size_t start = 0; start < commands.size(); ++count) {
    const std::size_t end = commands.find("\r\n", start);
    Require(end != std::string_view::npos, "every line ends with CR LF");
    const std::string_view line = commands.substr(start, end - start);
    Require(line.find('\r') == std::string_view::npos && line.find('\n') == std::string_view::npos,
            "no CR or LF inside a line");
    Require(line.size() <= MaxBatchLineBytes, "no line longer than cmd reads");
    Require(count < sink.Commands.size(), "no more command lines than actions");
    CheckCommand(line, sink.Commands[count]);
    start = end + 2;
  }
  Require(count == sink.Commands.size(), "one command line for each action");
  return 0;
}

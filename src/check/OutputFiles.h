// The files that the checker writes its results to: standard output, and the -o file, which is
// written beside its place and put there only when it is whole.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "TCheckerPlatform.h"
#include "TResult.h"

// Standard output as the file that the batch is written to.
class TStreamOutputFile : public TOutputFile {
 public:
  explicit TStreamOutputFile(std::FILE* stream) : Stream(stream) {}
  bool Write(std::string_view bytes) override;
  bool Close() override;

 private:
  std::FILE* Stream;
};

// The batch as a CI log would read it from standard output, kept nowhere: finds the first line
// that the log would take for a workflow command (lines end at a line feed or a carriage return,
// and are counted by their line feeds). It keeps one line at a time.
class TCommandFinder : public TOutputFile {
 public:
  bool Write(std::string_view bytes) override;
  bool Close() override;
  int FirstCommandLine = 0;  // the number of that line, 0 while there is none

 private:
  void EndLine();

  std::string Line;
  int Number = 1;
};

// An output file that remembers whether anything written to it was lost; closing it again does nothing.
class TWatchedFile : public TOutputFile {
 public:
  explicit TWatchedFile(std::unique_ptr<TOutputFile> file) : File(std::move(file)) {}
  bool Write(std::string_view bytes) override;
  bool Close() override;
  bool Failed = false;

 private:
  bool Keep(bool ok);

  std::unique_ptr<TOutputFile> File;
  bool Closed = false;
};

// A new file beside the -o file, to be put in its place once it is whole.
struct TPartialFile {
  std::unique_ptr<TWatchedFile> File;
  std::string Name;  // target.partial, or target.partial1 to target.partial9 when that is taken
};

// The partial file of target, which the command line names shownTarget, or why none can be made.
TResult<TPartialFile> CreatePartial(TCheckerPlatform& platform, const std::string& target,
                                    const std::string& shownTarget);

// Puts the partial file in place of the -o file when the script was accepted (status 0) and all
// was written; else removes it. Returns the exit status.
int ReplaceOutput(TCheckerPlatform& platform, TPartialFile& partial, const std::string& output,
                  const std::string& shownOutput, int status, std::FILE* err, const std::string& program);

/*
 * Carries output to a stream, through a scan for workflow commands, or into a partial file that
 * later replaces its target. CreatePartial wraps the new file in a TWatchedFile, whose Failed flag
 * stays set once a write or close fails. ReplaceOutput closes that file, reads the flag, and then
 * moves or removes it.
 */
#include "OutputFiles.h"

#include "Escaped.h"

bool TStreamOutputFile::Write(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), Stream) == bytes.size();
}

bool TStreamOutputFile::Close() { return std::fflush(Stream) == 0; }

bool TCommandFinder::Write(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\r' || c == '\n')
      EndLine();
    else
      Line += c;
    // Counted after EndLine, so a finding gets the number of the line just ended; "\r\n" ends two
    // lines, the second empty, but counts as one.
    Number += c == '\n';
  }
  return true;
}

bool TCommandFinder::Close() {
  EndLine();
  return true;
}

void TCommandFinder::EndLine() {
  if (FirstCommandLine == 0 && OpensWorkflowCommand(Line)) FirstCommandLine = Number;
  Line.clear();
}

bool TWatchedFile::Write(std::string_view bytes) { return Keep(!Closed && File->Write(bytes)); }

bool TWatchedFile::Close() {
  if (Closed) return !Failed;
  Closed = true;
  return Keep(File->Close());
}

bool TWatchedFile::Keep(bool ok) {
  Failed = Failed || !ok;
  return ok;
}

TResult<TPartialFile> CreatePartial(TCheckerPlatform& platform, const std::string& target,
                                    const std::string& shownTarget) {
  for (int n = 0; n < 10; ++n) {
    std::string name = target + ".partial" + (n == 0 ? "" : std::to_string(n));
    if (std::unique_ptr<TOutputFile> file = platform.CreateNewFile(name))
      return TPartialFile{std::make_unique<TWatchedFile>(std::move(file)), std::move(name)};
  }
  return TFailure{shownTarget + ": can't make a file beside it to write"};
}

int ReplaceOutput(TCheckerPlatform& platform, TPartialFile& partial, const std::string& output,
                  const std::string& shownOutput, int status, std::FILE* err, const std::string& program) {
  // Closing comes first because it can still set Failed, which decides the move below.
  partial.File->Close();
  if (status == 0 && !partial.File->Failed && platform.Move(partial.Name, output, true)) return 0;
  platform.RemoveFile(partial.Name);
  if (status != 0) return status;
  Say(platform, err, program + ": " + shownOutput + ": can't be written");
  return 2;
}

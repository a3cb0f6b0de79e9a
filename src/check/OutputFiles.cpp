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

std::unique_ptr<TWatchedFile> CreatePartial(TCheckerPlatform& platform, const std::string& target, std::string& name) {
  for (int n = 0; n < 10; ++n) {
    name = target + ".partial" + (n == 0 ? "" : std::to_string(n));
    if (std::unique_ptr<TOutputFile> file = platform.CreateNewFile(name)) return std::make_unique<TWatchedFile>(std::move(file));
  }
  return nullptr;
}

int ReplaceOutput(TCheckerPlatform& platform, TWatchedFile& partial, const std::string& partialName,
                  const std::string& output, const std::string& shownOutput, int status, std::FILE* err,
                  const std::string& program) {
  partial.Close();
  if (status == 0 && !partial.Failed && platform.MoveOver(partialName, output)) return 0;
  platform.RemoveFile(partialName);
  if (status != 0) return status;
  Say(platform, err, program + ": " + shownOutput + ": can't be written");
  return 2;
}

#include "TFolderCursor.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

bool TFolderCursor::Start(const std::string& path) {
  if (Root != -1 && path == RootPath) return true;
  Stop();
  Root = open(path.empty() ? "." : path.c_str(), FolderFlags);
  if (Root != -1 && IdentityOf(Root, RootId)) {
    RootPath = path;
    return true;
  }
  Stop();
  return false;
}

void TFolderCursor::Stop() {
  if (Current != -1) close(Current);
  if (Root != -1) close(Root);
  Root = Current = -1;
  Path.clear();
}

bool TFolderCursor::Down(std::string_view name, TFolderId id, bool link) {
  const int inner = openat(Descriptor(), std::string(name).c_str(), FolderFlags | (link ? 0 : O_NOFOLLOW));
  TFolderId found;
  if (inner == -1) return false;
  if (!IdentityOf(inner, found) || found != id) {
    close(inner);
    return false;
  }
  if (Current != -1) close(Current);
  Current = inner;
  Path.push_back({std::string(name), id, link});
  return true;
}

void TFolderCursor::Up() {
  const bool link = Path.back().Link;
  Path.pop_back();
  if (Path.empty()) {
    close(Current);
    Current = -1;
    return;
  }
  if (!link) {
    const int outer = openat(Current, "..", FolderFlags);
    TFolderId found;
    if (outer != -1 && IdentityOf(outer, found) && found == Path.back().Id) {
      close(Current);
      Current = outer;
      return;
    }
    if (outer != -1) close(outer);
  }
  // Entered through a link, or moved since: from the root down again, as it was entered.
  close(Current);
  Current = -1;
  std::vector<TStep> steps = std::move(Path);
  Path.clear();
  for (const TStep& step : steps)
    if (!Down(step.Name, step.Id, step.Link)) {
      if (Current != -1) close(Current);
      Current = -1;
      Path.clear();
      return;
    }
}

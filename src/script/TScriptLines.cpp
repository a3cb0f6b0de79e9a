#include "TScriptLines.h"

#include <algorithm>
#include <cstring>

#include "Utf8.h"

namespace {

const char CtrlZ = '\x1A';
const char ByteOrderMarkBytes[] = "\xEF\xBB\xBF";

}  // namespace

bool TScriptLines::Start() {
  std::string carry;  // the start of a UTF-8 sequence that the previous chunk cut
  std::string head;   // the first three bytes, for the byte order mark
  bool valid = true, high = false;
  std::size_t got = 0;
  do {
    if (!File.Read(Buffer.data(), Buffer.size(), got)) return false;
    const char* stop = static_cast<const char*>(std::memchr(Buffer.data(), CtrlZ, got));
    const std::size_t size = stop == nullptr ? got : static_cast<std::size_t>(stop - Buffer.data());
    Length += size;
    std::string_view text(Buffer.data(), size);
    head.append(text.substr(0, 3 - head.size()));
    std::string joined;
    if (!carry.empty()) {
      joined = carry + std::string(text);
      text = joined;
      carry.clear();
    }
    for (std::size_t i = 0; valid && i < text.size();) {
      if (i + 8 <= text.size() && IsAscii(text.substr(i, 8))) {
        i += 8;
        continue;
      }
      if (static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
        continue;
      }
      high = true;
      const std::size_t need = Utf8LengthFromLead(static_cast<unsigned char>(text[i]));
      if (need != 0 && text.size() - i < need) {
        carry = std::string(text.substr(i));
        break;
      }
      const std::size_t length = Utf8SequenceLength(text.substr(i));
      valid = length != 0;
      i += length;
    }
    if (stop != nullptr) break;
  } while (got != 0);  // on to the end even when the text is not UTF-8: Length counts every byte
  const bool byteOrderMark = head == ByteOrderMarkBytes;
  Utf8 = byteOrderMark || (valid && carry.empty() && high);
  Skip = byteOrderMark ? head.size() : 0;
  return File.Rewind();
}

bool TScriptLines::Fill() {
  std::size_t got = 0;
  // Short of Length, no byte at all means the file changed since Start: a read error too.
  if (!File.Read(Buffer.data(), std::min(Buffer.size(), Length - Taken), got) || got == 0) return false;
  Begin = std::min(Skip, got);
  End = got;
  Taken += got;
  Skip -= Begin;
  return true;
}

TScriptLines::TNext TScriptLines::Next(std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::size_t bytes = 0;  // of this line, carriage returns not counted
  bool ended = false;
  while (!ended) {
    if (Begin == End) {
      if (Taken == Length) break;
      if (!Fill()) return TNext::ReadError;
      continue;
    }
    const char* start = Buffer.data() + Begin;
    const char* feed = static_cast<const char*>(std::memchr(start, '\n', End - Begin));
    const std::size_t size = feed == nullptr ? End - Begin : static_cast<std::size_t>(feed - start);
    ended = feed != nullptr;
    Begin += size + (ended ? 1 : 0);
    for (std::string_view piece(start, size); !piece.empty();) {
      const std::size_t cr = piece.find('\r');
      const std::string_view kept = piece.substr(0, cr);
      bytes += kept.size();
      if (line.size() <= MaxLineBytes) line.append(kept.substr(0, MaxLineBytes + 1 - line.size()));
      piece.remove_prefix(cr == piece.npos ? piece.size() : cr + 1);
    }
  }
  if (!ended && bytes == 0) return TNext::End;
  tooLong = bytes > MaxLineBytes;
  const std::size_t nul = line.find('\0');
  if (nul != line.npos) line.resize(nul);
  if (Utf8 && !IsAscii(line)) line = Platform.Utf8ToAnsi(line);
  return TNext::Line;
}

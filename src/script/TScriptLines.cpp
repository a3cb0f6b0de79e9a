#include "TScriptLines.h"

#include <algorithm>
#include <cstring>

#include "Utf8.h"

namespace {

const char CtrlZ = '\x1A';
const char ByteOrderMarkBytes[] = "\xEF\xBB\xBF";

bool Contains(std::string_view text, char c) { return std::memchr(text.data(), c, text.size()) != nullptr; }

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
    HasCarriageReturn = HasCarriageReturn || Contains(text, '\r');
    HasNul = HasNul || Contains(text, '\0');
    std::string joined;
    if (!carry.empty()) {
      joined = carry + std::string(text);
      text = joined;
      carry.clear();
    }
    for (std::size_t i = AsciiPrefixLength(text); valid && i < text.size(); i += AsciiPrefixLength(text.substr(i))) {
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
  // UTF-16 starts with its byte order mark, or, without one, with a character of which one byte is 0.
  Utf16 = head.size() >= 2 && (head.compare(0, 2, "\xFF\xFE") == 0 || head.compare(0, 2, "\xFE\xFF") == 0 ||
                               (head[0] == '\0') != (head[1] == '\0'));
  Utf8 = byteOrderMark || (valid && carry.empty() && high);
  Skip = byteOrderMark ? head.size() : 0;
  return File.Rewind();
}

// Reads more of the file after the unread part, which it first moves to the start of Buffer.
bool TScriptLines::Fill() {
  std::memmove(Buffer.data(), Buffer.data() + Begin, End - Begin);
  End -= Begin;
  Begin = 0;
  std::size_t got = 0;
  // Short of Length, no byte at all means the file changed since Start: a read error too.
  if (!File.Read(Buffer.data() + End, std::min(Buffer.size() - End, Length - Taken), got) || got == 0) return false;
  Taken += got;
  // The byte order mark comes first: while some of it is still to drop, nothing else is in Buffer.
  const std::size_t dropped = std::min(Skip, got);
  Skip -= dropped;
  Begin += dropped;
  End += got;
  return true;
}

void TScriptLines::Keep(std::string_view piece) {
  while (!piece.empty()) {
    const std::size_t cr = piece.find('\r');
    const std::string_view kept = piece.substr(0, cr);
    KeptBytes += kept.size();
    if (Kept.size() <= MaxLineBytes) Kept.append(kept.substr(0, MaxLineBytes + 1 - Kept.size()));
    piece.remove_prefix(cr == piece.npos ? piece.size() : cr + 1);
  }
}

TScriptLines::TNext TScriptLines::Finish(std::string_view piece, bool ended, std::string_view& line,
                                         TCharacters& characters, bool& tooLong) {
  // Most lines need no change and lie whole in Buffer: a view of it is the line.
  if (KeptBytes == 0) {
    if (HasCarriageReturn && !piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    characters = CharactersOf(piece);
    // Carriage returns and NULs are control characters; UTF-8 beyond ASCII is converted.
    const bool changes = Holds(characters, HoldsForbidden) &&
                         ((HasCarriageReturn && Contains(piece, '\r')) || (HasNul && Contains(piece, '\0')));
    if (!changes && piece.size() <= MaxLineBytes && !(Utf8 && Holds(characters, HoldsNonAscii))) {
      if (!ended && piece.empty()) return TNext::End;
      line = piece;
      tooLong = false;
      return TNext::Line;
    }
  }
  Keep(piece);
  if (!ended && KeptBytes == 0) return TNext::End;
  tooLong = KeptBytes > MaxLineBytes;
  const std::size_t nul = Kept.find('\0');
  if (nul != Kept.npos) Kept.resize(nul);
  if (Utf8 && !IsAscii(Kept)) {
    std::string ansi = Converter.Utf8ToAnsi(Kept);
    // Each character that the code page lacks has become one "?".
    if (std::count(ansi.begin(), ansi.end(), '?') != std::count(Kept.begin(), Kept.end(), '?')) LostWritten = Kept;
    Kept = std::move(ansi);
  }
  line = Kept;
  characters = CharactersOf(line);
  return TNext::Line;
}

TScriptLines::TNext TScriptLines::Next(std::string_view& line, TCharacters& characters, bool& tooLong) {
  Kept.clear();
  LostWritten.clear();
  KeptBytes = 0;
  for (;;) {
    const char* start = Buffer.data() + Begin;
    const char* feed = static_cast<const char*>(std::memchr(start, '\n', End - Begin));
    if (feed != nullptr) {
      Begin = static_cast<std::size_t>(feed - Buffer.data()) + 1;
      return Finish(std::string_view(start, static_cast<std::size_t>(feed - start)), true, line, characters, tooLong);
    }
    if (Taken == Length) {
      const std::string_view rest(start, End - Begin);
      Begin = End;
      return Finish(rest, false, line, characters, tooLong);
    }
    // A line longer than Buffer is put together piece by piece.
    if (Begin == 0 && End == Buffer.size()) {
      Keep(std::string_view(Buffer.data(), End));
      Begin = End = 0;
    }
    if (!Fill()) return TNext::ReadError;
  }
}

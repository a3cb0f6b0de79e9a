// The documents quote the boxes that tell a player what to do, as the installer shows them: the
// guide on one line with "\n" between the box's lines, README.txt on the box's own lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SystemTexts.h"

namespace {

// The text with each run of white space made one space, as a document wraps it.
std::string Flowed(const std::string& text) {
  std::string flowed;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\r';
    if (!space) flowed += c;
    else if (!flowed.empty() && flowed.back() != ' ') flowed += ' ';
  }
  return flowed;
}

std::string Document(const std::string& name) {
  std::ifstream file(SOURCE_DIR "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return Flowed(text.str());
}

// box with each line feed written as the guide writes it.
std::string AsTheGuideQuotesIt(std::string box) {
  for (std::size_t feed; (feed = box.find('\n')) != std::string::npos;) box.replace(feed, 1, "\\n");
  return "\"" + box + "\"";
}

TEST(BoxTexts, TheDocumentsQuoteThemAsShown) {
  const auto boxes = [](const std::string& path) {
    return std::vector<std::string>{Texts::MissingDataFile("hud.dat"), Texts::GameFileReadOnly(path),
                                    Texts::GameFileInUse(path), Texts::GameFileIsFolder(path),
                                    Texts::GameFileUnchangeable(path)};
  };
  const std::string guide = Document("docs/setup-ini.md"), readme = Document("docs/package-authors.txt");
  for (const std::string& box : boxes("C:\\Games\\Corvath 2005\\archives\\main.big"))
    EXPECT_NE(guide.find(Flowed(AsTheGuideQuotesIt(box))), std::string::npos) << "the guide lacks " << box;
  for (const std::string& box : boxes("C:\\...\\main.big"))
    EXPECT_NE(readme.find(Flowed(box)), std::string::npos) << "README.txt lacks " << box;
}

}  // namespace

// Each diagnostic's section of the author's guide, made from docs/setup-ini.md when the checker is
// built (scripts/lib/guide.py): what setupcheck --explain prints and its SARIF rules describe.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

struct TExplanation {
  std::string_view Code;
  std::string_view Summary;      // its first sentence, as text
  std::string_view Description;  // its first paragraph, as text
  std::string_view Markdown;     // the section as the guide has it, without its heading
  std::string_view Text;         // the same as text, its examples indented
};

extern const TExplanation Explanations[];
extern const std::size_t ExplanationCount;

// The section of code, or null.
const TExplanation* FindExplanation(std::string_view code);

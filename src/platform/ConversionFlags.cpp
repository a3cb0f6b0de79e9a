/*
 * UTF-8 gets no flags and no default character, others both.
 */
#include "ConversionFlags.h"

TConversionFlags ConversionFlagsFor(unsigned int codePage) {
  constexpr unsigned int Utf8 = 65001;
  if (codePage == Utf8) return {0, nullptr};
  return {NoBestFitCharacters, "?"};
}

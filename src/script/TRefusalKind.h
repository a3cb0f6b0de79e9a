// Why the installer refuses a line of the script: what the reader, the name rules, the batch
// writer and the bound on game files find. The installer shows only the line; the checker words
// each kind.
#pragma once

enum class TRefusalKind {
  Utf16Script,
  TextBeforeSection,
  SemicolonComment,
  HeaderSpaces,
  HeaderCase,
  MisspeltHeader,
  BracketInComment,
  StrayBracket,
  LineTooLong,
  AboutTooLong,
  AbsolutePath,
  ParentFolder,
  TrailingSeparator,
  AlteredName,
  ForbiddenCharacter,
  LostCharacter,  // a "?" that stands for a character of the script that the ANSI code page lacks
  StreamName,
  DeviceName,
  NoTarget,
  EmptyTarget,
  CommandTooLong,
  TooManyGameFiles,
};

// The rules for a path that the batch names: the target under [UPDATE], a package file, or the
// game's installation folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ScriptCharacters.h"
#include "TRefusalKind.h"

struct TNameRefusal {
  TRefusalKind Kind;
  std::size_t Position;     // of the offending character
  std::string_view Device;  // DeviceName: the device that the name names
};

// A name or a line of the script as the messages quote it: between single quotes.
std::string Quoted(std::string_view text);

// What a name of the script names: a game file inside the game folder, or a package file inside
// the data folder.
enum class TNameKind { Target, DataFile };

// Tells why name, which holds characters, can't be a path inside a folder (the game folder or
// the data folder), if it can't. The empty name is left to the caller.
std::optional<TNameRefusal> RefuseName(std::string_view name, TCharacters characters);

// The target that target, refused for the path separator at its end, evidently names: target
// without the separators at its end, when that names a file with an extension (as
// "archives\main.big\" does, and "archives\" does not) and RefuseName takes it; else none. The
// checker goes on with it, and --fix writes it.
std::optional<std::string_view> EvidentTarget(std::string_view target);

// Where folder, as the registry gives it, holds a character that no Windows path can hold (a
// control character, '"', '<', '>', '|', '?' or '*'), which would also break the quotes around
// every path in the batch, so that it can't be the game's installation folder; npos when it can.
std::size_t RefuseInstallFolder(std::string_view folder);

// What the installer does with the game's installation folder.
enum class TInstallFolderVerdict {
  Accepted,
  GameNotFound,     // none, or one that no path can be: "Game not found"
  BatchUnwritable,  // one that the batch can't name: "setup.bat can't be written."
};

// Judges folder, the game's installation folder in the ANSI code page as the registry gives it;
// namable tells whether that code page has every character of it (if not, folder has "?" for
// each missing one, which is not judged). The installer and the checker both ask here.
TInstallFolderVerdict JudgeInstallFolder(std::string_view folder, bool namable);

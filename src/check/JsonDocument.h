// A JSON document as the forms that write one put it on standard output: whole, or a member at a
// time, so that a run of many scripts keeps none of it.
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Writes a document to out as a CI log may print it (LogJson): no line of it a workflow command.
// A text that is no UTF-8 has U+FFFD for each byte that makes it so. Two spaces indent each level.
// The containers are opened, given their members in the order written, and closed; a member
// written whole has its keys in nlohmann's order, which sorts them.
class TJsonStream {
 public:
  explicit TJsonStream(std::FILE* out) : Out(out) {}
  // Opens an object ('{') or an array ('['): the document, an element of the array open, or the
  // member key of the object open.
  void Open(char bracket, const char* key = nullptr);
  // Writes value whole, where Open would open a container.
  void Write(const nlohmann::json& value, const char* key = nullptr);
  // Closes the container opened last.
  void Close();
  // Ends the document with a line feed and flushes it. False when any of it could not be written.
  bool End();

 private:
  // Starts a member: after the one before, on a line of its own, with its key.
  void Start(const char* key);
  void Put(std::string_view text);

  std::FILE* Out;
  struct TLevel {
    char Closer;
    bool Filled;  // whether a member was written: an empty container is "{}" or "[]"
  };
  std::vector<TLevel> Levels;
  bool Failed = false;
};

// Writes document whole to out, as TJsonStream writes it. False when it could not be written.
bool WriteJsonDocument(std::FILE* out, const nlohmann::json& document);

#pragma once

// Reading a settings file's text in tests, apart from the settings-file class itself.

#include <cstddef>
#include <string>
#include <vector>

// The lines of a text, without their line breaks.
inline std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    std::string Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Result.push_back(Line);
    Start = End + 1;
  }
  return Result;
}

// The keys of Section in the file's text, in file order.
inline std::vector<std::string> KeysOf(const std::string& Text, const std::string& Section) {
  std::vector<std::string> Keys;
  bool Inside = false;
  for (const std::string& Line : Lines(Text)) {
    if (!Line.empty() && Line.front() == '[') {
      Inside = Line == "[" + Section + "]";
    } else if (Inside && Line.find('=') != std::string::npos) {
      Keys.push_back(Line.substr(0, Line.find('=')));
    }
  }
  return Keys;
}

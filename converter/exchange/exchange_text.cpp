/*
 * Brings segment texts to plain characters in one left-to-right pass, and escapes text for XML
 * content; neither function keeps state between calls.
 */
#include "converter/exchange/exchange_text.h"

#include <array>
#include <utility>

namespace tessmark {

namespace {

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

constexpr std::array<std::pair<std::string_view, char>, 5> entities = {
    {{"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}}};

}  // namespace

std::string exchange_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (is_white(c)) {
      // A run is only remembered here and written before the next other character, so leading and
      // trailing white space never reach the output.
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    if (c == '&') {
      // One pass decodes as replacing each entity in turn would: no decoded character can
      // start another entity, and "&amp;" yields its "&" only after the others.
      bool decoded = false;
      for (const auto& [entity, character] : entities) {
        if (text.substr(at, entity.size()) == entity) {
          out.push_back(character);
          // Stops on the entity's last character, since the loop's own increment steps past it: in
          // "&amp;lt;" the next character read is "l", which is copied as it is.
          at += entity.size() - 1;
          decoded = true;
          break;
        }
      }
      if (decoded) continue;
    }
    out.push_back(c);
  }
  return out;
}

std::string with_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace tessmark

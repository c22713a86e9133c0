/*
 * Walks a text from tag to tag and splits each into name, attributes and offsets. Each call to
 * next resumes where the last one stopped, passing over character data, comments, CDATA sections,
 * processing instructions and declarations. Broken markup raises no error: an unclosed construct
 * runs to the end of the text or, for a tag, to the next "<".
 */
#include "converter/readers/rs3_markup.h"

namespace tessmark {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past the first `close` at or after `from`, or the end of the text.
std::size_t past(std::string_view text, std::size_t from, std::string_view close) {
  const std::size_t at = text.find(close, from);
  return at == std::string_view::npos ? text.size() : at + close.size();
}

// Past a DOCTYPE's closing '>', which may follow an internal subset in brackets.
std::size_t past_declaration(std::string_view text, std::size_t from) {
  // A '>' counts only outside brackets: in "<!DOCTYPE r [<!ENTITY a 'b'>]>" the first '>' is at
  // depth 1 and is passed over, and the last one ends the declaration.
  int depth = 0;
  for (std::size_t at = from; at < text.size(); ++at) {
    if (text[at] == '[') ++depth;
    if (text[at] == ']' && depth > 0) --depth;
    if (text[at] == '>' && depth == 0) return at + 1;
  }
  return text.size();
}

}  // namespace

// The first attribute of that name wins when it is repeated; null means it is absent.
const markup_attribute* markup_tag::attribute(std::string_view wanted) const {
  for (const markup_attribute& a : attributes) {
    if (a.name == wanted) return &a;
  }
  return nullptr;
}

bool markup_scanner::next(markup_tag& tag) {
  const std::string_view text = text_;
  while (true) {
    const std::size_t open = text.find('<', pos_);
    if (open == std::string_view::npos) {
      pos_ = text.size();
      // The tag is left as the caller passed it, so its fields mean nothing new after false.
      return false;
    }
    const std::string_view rest = text.substr(open);
    // The longer openings are tested before the bare "<!", which would match comments and CDATA
    // sections too and end them at the wrong place.
    if (rest.substr(0, 4) == "<!--") {
      pos_ = past(text, open + 4, "-->");
    } else if (rest.substr(0, 9) == "<![CDATA[") {
      pos_ = past(text, open + 9, "]]>");
    } else if (rest.substr(0, 2) == "<?") {
      pos_ = past(text, open + 2, "?>");
    } else if (rest.substr(0, 2) == "<!") {
      pos_ = past_declaration(text, open + 2);
    } else {
      break;
    }
  }
  // Finds the same "<" that ended the loop, since pos_ has not moved since that search.
  const std::size_t open = pos_ = text.find('<', pos_);
  tag.offset = open;
  tag.attributes.clear();
  tag.self_closing = false;
  std::size_t at = open + 1;
  tag.end_tag = at < text.size() && text[at] == '/';
  if (tag.end_tag) ++at;
  const std::size_t name_start = at;
  while (at < text.size() && !is_space(text[at]) && text[at] != '>' && text[at] != '/' &&
         text[at] != '<') {
    ++at;
  }
  tag.name = text.substr(name_start, at - name_start);
  while (at < text.size()) {
    const char c = text[at];
    if (is_space(c)) {
      ++at;
    } else if (c == '>') {
      ++at;
      break;
    } else if (c == '/' && at + 1 < text.size() && text[at + 1] == '>') {
      tag.self_closing = true;
      at += 2;
      break;
    } else if (c == '<') {
      // A tag left open: the next one starts here.
      break;
    } else {
      markup_attribute attribute;
      const std::size_t attribute_start = at;
      // A '/' ends the name only as part of "/>"; elsewhere it is an ordinary character.
      while (at < text.size() && !is_space(text[at]) && text[at] != '=' && text[at] != '>' &&
             text[at] != '<' && !(text[at] == '/' && at + 1 < text.size() && text[at + 1] == '>')) {
        ++at;
      }
      attribute.name = text.substr(attribute_start, at - attribute_start);
      // Looks ahead for "=" without moving the cursor, so an attribute without a value leaves the
      // following spaces to the outer loop.
      std::size_t after = at;
      while (after < text.size() && is_space(text[after])) ++after;
      if (after < text.size() && text[after] == '=') {
        at = after + 1;
        while (at < text.size() && is_space(text[at])) ++at;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
          const char quote = text[at];
          const std::size_t close = text.find(quote, at + 1);
          // A quote that is never closed takes the rest of the text as the value.
          const std::size_t value_end = close == std::string_view::npos ? text.size() : close;
          attribute.value = text.substr(at + 1, value_end - at - 1);
          attribute.value_offset = at + 1;
          at = close == std::string_view::npos ? text.size() : close + 1;
        } else {
          const std::size_t value_start = at;
          // An unquoted value may hold '/', as just a space, '>' or '<' ends it.
          while (at < text.size() && !is_space(text[at]) && text[at] != '>' && text[at] != '<')
            ++at;
          attribute.value = text.substr(value_start, at - value_start);
          attribute.value_offset = value_start;
          attribute.quoted = false;
        }
      }
      // In a piece such as ="x" the value is read past and dropped, as it has no name to be found
      // by.
      if (!attribute.name.empty()) {
        tag.attributes.push_back(attribute);
      } else if (at == attribute_start) {
        ++at;  // a stray character, such as a lone quote
      }
    }
  }
  // One past the tag's last byte, or the "<" of the next tag when this one was left open; content
  // after the tag starts here.
  tag.end = at;
  pos_ = at;
  return true;
}

}  // namespace tessmark

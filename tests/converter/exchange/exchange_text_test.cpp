#include "converter/exchange/exchange_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ExchangeText, SpacesAndEntities) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  a \t b\r\n c  ", "a b c"},
      {"A &amp; B &lt; C &gt; D", "A & B < C > D"},
      {"&quot;q&quot; &apos;s&apos;", "\"q\" 's'"},
      // &amp; is turned back last, so what it writes stays written.
      {"&amp;lt; &amp;amp;", "&lt; &amp;"},
      {"&nbsp; & &#38; &am", "&nbsp; & &#38; &am"},
      {"caf\xe9 cr\xc3\xa8me", "caf\xe9 cr\xc3\xa8me"},  // bytes pass, whatever the encoding
      {" \t ", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(tessmark::exchange_text(text), expected) << text;
  }
}

}  // namespace

// Segment texts as the exchange formats print them.
#pragma once

#include <string>
#include <string_view>

namespace tessmark {

// The text with each run of white space made one space, the ends trimmed, and the entities
// &gt; &lt; &quot; &apos; and &amp; turned back into characters ("&amp;lt;" gives "&lt;").
// Other bytes pass unchanged, whatever the encoding.
std::string exchange_text(std::string_view text);

// The text with "&", "<" and ">" written as the entities &amp; &lt; and &gt;, as XML content
// holds them; other bytes pass unchanged.
std::string with_entities(std::string_view text);

}  // namespace tessmark

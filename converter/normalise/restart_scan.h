// The visiting order of a scan over ids 1..max_nodes that starts again at 1 after every
// change, without rescanning: ids behind the cursor are only visited again when named.
#pragma once

#include <set>

#include "converter/model.h"

namespace tessmark {

// A restarted scan meets, after each change, the lowest id that passes the test. That is the
// id this yields next, provided the caller names (through recheck) every id whose test a
// change may have turned: all other ids behind the cursor failed and still fail.
class restart_scan {
 public:
  // The next id to test, or 0 when the scan is over.
  int next() {
    if (!pending_.empty()) {
      const int id = *pending_.begin();
      pending_.erase(pending_.begin());
      return id;
    }
    return cursor_ <= max_nodes ? cursor_++ : 0;
  }
  // Asks for `id` to be tested again; ids at or past the cursor are tested anyway.
  void recheck(int id) {
    if (id >= 1 && id < cursor_) pending_.insert(id);
  }

 private:
  int cursor_ = 1;
  std::set<int> pending_;  // all below cursor_
};

}  // namespace tessmark

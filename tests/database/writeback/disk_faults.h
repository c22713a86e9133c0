// The ways the disk fails under the atomic writer, put in place through its replaceable
// calls, so that each failure path of write-back and the reports runs without root or a
// full disk.
#pragma once

#include <cerrno>
#include <cstddef>

#include "common/atomic_file.h"

namespace lorvan::testing {

struct disk_fault {
  const char* what;
  int error;  // the errno the failing call leaves
  void (*install)();
};

inline const disk_fault disk_faults[] = {
    {"full disk", ENOSPC,
     [] {
       atomic_file::calls().write = [](int, const void*, std::size_t) -> ssize_t {
         errno = ENOSPC;
         return -1;
       };
     }},
    {"failed fsync", EIO,
     [] {
       atomic_file::calls().fsync = [](int) {
         errno = EIO;
         return -1;
       };
     }},
    {"failed rename", EXDEV,
     [] {
       atomic_file::calls().rename = [](const char*, const char*) {
         errno = EXDEV;
         return -1;
       };
     }},
};

// A fault in place for as long as it lives; the real calls come back after.
class fault_in_place {
 public:
  explicit fault_in_place(const disk_fault& fault) { fault.install(); }
  ~fault_in_place() { atomic_file::restore_calls(); }
  fault_in_place(const fault_in_place&) = delete;
  fault_in_place& operator=(const fault_in_place&) = delete;
};

}  // namespace lorvan::testing

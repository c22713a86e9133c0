// The writer every replaced file goes through: whole or not at all, on disk before the rename,
// never over a file that changed meanwhile, and no leftovers but a crashed process's.
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("atomic_file_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    atomic_file::restore_calls();
    fs::remove_all(dir_);
  }
  fs::path path(const std::string& name) const { return dir_ / name; }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void put(const fs::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
  }
  std::set<std::string> names() const {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(dir_)) result.insert(entry.path().filename());
    return result;
  }
  // The id of a process that has ended.
  static long dead_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }
  fs::path dir_;
};

TEST_F(AtomicFile, TemporaryNamesCarryTheProcessAndNeverLookLikeRecordFiles) {
  const std::string name = atomic_file::temporary_name("lvw");
  const std::string& token = atomic_file::run_token();
  EXPECT_EQ(name.rfind(".lvw-" + std::to_string(::getpid()) + "-" + token + "-", 0), 0u) << name;
  EXPECT_EQ(name.find(".lorvan"), std::string::npos);
  EXPECT_EQ(atomic_file::temporary_owner(name), ::getpid());
  EXPECT_EQ(atomic_file::parse_temporary_name(name).token, token);
  EXPECT_EQ(atomic_file::lock_token(atomic_file::lock_name(token)), token);
  EXPECT_EQ(atomic_file::parse_temporary_name(".lvw-12-abcdef.tmp").token, "");
  for (const char* other : {"t.rs3.lorvan", ".lvw-12-abcdef", ".lvw-x1-abcdef.tmp",
                            ".mine-12-abcdef.tmp", ".tessmark-12-abc.tmp", ".lvw--abcdef.tmp"})
    EXPECT_EQ(atomic_file::temporary_owner(other), -1) << other;
  EXPECT_EQ(atomic_file::temporary_owner(".tessmark-4321-a1b2c3.tmp"), 4321);
}

// Every way the disk can fail leaves the old file whole and nothing beside it.
TEST_F(AtomicFile, EveryFailureLeavesTheOldFileWholeAndNoTemporaryFile) {
  struct fault {
    const char* what;
    void (*install)();
    atomic_file::step at;
  };
  const fault faults[] = {
      {"full disk",
       [] {
         atomic_file::calls().write = [](int, const void*, std::size_t) -> ssize_t {
           errno = ENOSPC;
           return -1;
         };
       },
       atomic_file::step::write},
      {"failed fsync",
       [] {
         atomic_file::calls().fsync = [](int) {
           errno = EIO;
           return -1;
         };
       },
       atomic_file::step::write},
      {"failed rename",
       [] {
         atomic_file::calls().rename = [](const char*, const char*) {
           errno = EXDEV;
           return -1;
         };
       },
       atomic_file::step::replace},
  };
  for (const fault& f : faults) {
    SCOPED_TRACE(f.what);
    put(path("t.lorvan"), "old\r\n");
    f.install();
    try {
      atomic_file::write_whole("t.lorvan", path("t.lorvan"), "new\r\n", "tessmark", true);
      ADD_FAILURE() << "no failure";
    } catch (const atomic_file::failure& failure) {
      EXPECT_EQ(failure.at(), f.at);
      EXPECT_EQ(failure.file(), "t.lorvan");
    }
    atomic_file::restore_calls();
    EXPECT_EQ(read(path("t.lorvan")), "old\r\n");
    EXPECT_EQ(names(), std::set<std::string>{"t.lorvan"});
  }
}

TEST_F(AtomicFile, ReplacesWhatALinkLeadsToKeepingLinkAndPermissions) {
  put(path("real.lorvan"), "old");
  fs::permissions(path("real.lorvan"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(path("real.lorvan"), path("link.lorvan"));
  atomic_file::write_whole("link.lorvan", path("link.lorvan"), "new", "tessmark");
  EXPECT_TRUE(fs::is_symlink(path("link.lorvan")));
  EXPECT_EQ(read(path("real.lorvan")), "new");
  EXPECT_EQ(fs::status(path("real.lorvan")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// A parked file waits closed for another thread to put it on disk and in place, and still
// takes the permissions of the file it replaces, whatever they are.
TEST_F(AtomicFile, AParkedFileWaitsClosedAndIsPutInPlaceWhole) {
  const auto descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  put(path("t.xml"), "old");
  fs::permissions(path("t.xml"), fs::perms::owner_read);
  const auto before = descriptors();
  atomic_file::writer out("t.xml", path("t.xml"), "tessmark");
  out.write("new");
  out.park();
  // What stays open is the run's lock in the folder, one for all the files waiting there.
  EXPECT_EQ(descriptors(), before + 1);
  atomic_file::writer second("u.xml", path("u.xml"), "tessmark");
  second.write("new");
  second.park();
  EXPECT_EQ(descriptors(), before + 1);
  second.commit();
  EXPECT_EQ(read(path("t.xml")), "old");
  std::thread([&out] { out.commit(); }).join();
  EXPECT_EQ(read(path("t.xml")), "new");
  EXPECT_EQ(fs::status(path("t.xml")).permissions() & fs::perms::all, fs::perms::owner_read);
  EXPECT_EQ(names(), (std::set<std::string>{"t.xml", "u.xml"}));
  EXPECT_EQ(descriptors(), before);
}

// A writer that read the target first replaces it only while it is still the file it read.
TEST_F(AtomicFile, RefusesToReplaceAFileThatChangedSinceItWasRead) {
  put(path("t.lorvan"), "read\r\n");
  const atomic_file::file_identity read_one = atomic_file::identify(path("t.lorvan"));
  EXPECT_TRUE(read_one.exists);
  static fs::path changed;
  changed = path("t.lorvan");
  atomic_file::calls().before_replace = [](const fs::path& target) {
    EXPECT_EQ(target, changed);
    // Another program replaces the file between the read and the rename.
    atomic_file::restore_calls();
    atomic_file::write_whole("t.lorvan", target, "written back\r\n", "lvw");
  };
  atomic_file::writer out("t.lorvan", path("t.lorvan"), "tessmark");
  out.expect(read_one);
  out.write("converted\r\n");
  try {
    out.commit();
    ADD_FAILURE() << "replaced a changed file";
  } catch (const atomic_file::failure& failure) {
    EXPECT_EQ(failure.at(), atomic_file::step::changed);
  }
  EXPECT_EQ(read(path("t.lorvan")), "written back\r\n");
  EXPECT_EQ(names(), std::set<std::string>{"t.lorvan"});

  // Unchanged, and a file that was absent and still is: replaced.
  atomic_file::writer again("t.lorvan", path("t.lorvan"), "tessmark");
  again.expect(atomic_file::identify(path("t.lorvan")));
  again.write("converted\r\n");
  again.commit();
  EXPECT_EQ(read(path("t.lorvan")), "converted\r\n");
  atomic_file::writer fresh("n.lorvan", path("n.lorvan"), "tessmark");
  fresh.expect(atomic_file::identify(path("n.lorvan")));
  fresh.commit();
  EXPECT_TRUE(fs::exists(path("n.lorvan")));
}

TEST_F(AtomicFile, BackupsAreLinksMadeWholeAndNeverOverwritten) {
  put(path("real.lorvan"), "annotated\r\n");
  fs::create_symlink(path("real.lorvan"), path("t.lorvan"));
  EXPECT_TRUE(atomic_file::link_backup("t", path("t.lorvan"), path("t.bak"), "tessmark"));
  EXPECT_FALSE(fs::is_symlink(path("t.bak")));
  EXPECT_EQ(fs::hard_link_count(path("real.lorvan")), 2u);
  atomic_file::write_whole("t.lorvan", path("t.lorvan"), "new\r\n", "tessmark");
  EXPECT_EQ(read(path("t.bak")), "annotated\r\n");
  EXPECT_FALSE(atomic_file::link_backup("t", path("t.lorvan"), path("t.bak"), "tessmark"));
  EXPECT_EQ(read(path("t.bak")), "annotated\r\n");

  // Without hard links the backup is a copy, still whole or nothing.
  atomic_file::calls().link = [](const char* existing, const char* name) {
    if (std::string(existing).find(".tessmark-") != std::string::npos)
      return ::link(existing, name);
    errno = EPERM;
    return -1;
  };
  EXPECT_TRUE(atomic_file::link_backup("t", path("t.lorvan"), path("t2.bak"), "tessmark"));
  EXPECT_EQ(read(path("t2.bak")), "new\r\n");
  EXPECT_EQ(names(), (std::set<std::string>{"real.lorvan", "t.lorvan", "t.bak", "t2.bak"}));
}

TEST_F(AtomicFile, NewFilesAreNeverWrittenOverAnExistingName) {
  EXPECT_TRUE(atomic_file::create_new("b", path("b.bak"), "first", "tessmark"));
  EXPECT_FALSE(atomic_file::create_new("b", path("b.bak"), "second", "tessmark"));
  EXPECT_EQ(read(path("b.bak")), "first");
  EXPECT_EQ(names(), std::set<std::string>{"b.bak"});
  EXPECT_THROW(atomic_file::create_new("x", path("no/such/x.bak"), "x", "tessmark"),
               atomic_file::failure);
}

// A file system without hard links at all (FAT, exFAT, some shares) refuses every link, the
// writer's own temporary file's too: new files and backups are still made whole, and still
// never over an existing name.
TEST_F(AtomicFile, WithoutHardLinksNewFilesAndBackupsAreStillMadeWhole) {
  put(path("t.lorvan"), "annotated\r\n");
  atomic_file::calls().link = [](const char*, const char*) {
    errno = EPERM;
    return -1;
  };
  EXPECT_TRUE(atomic_file::create_new("b", path("b.bak"), "first", "tessmark"));
  EXPECT_FALSE(atomic_file::create_new("b", path("b.bak"), "second", "tessmark"));
  EXPECT_EQ(read(path("b.bak")), "first");
  EXPECT_TRUE(atomic_file::link_backup("t", path("t.lorvan"), path("t.bak"), "tessmark"));
  EXPECT_FALSE(atomic_file::link_backup("t", path("t.lorvan"), path("b.bak"), "tessmark"));
  EXPECT_EQ(read(path("t.bak")), "annotated\r\n");
  // A file larger than one piece of the copy comes over whole.
  std::string large;
  for (int k = 0; large.size() < 300000; ++k) large += std::to_string(k) + "\r\n";
  put(path("large.lorvan"), large);
  EXPECT_TRUE(atomic_file::link_backup("l", path("large.lorvan"), path("l.bak"), "tessmark"));
  EXPECT_EQ(read(path("l.bak")), large);
  fs::remove(path("large.lorvan"));
  fs::remove(path("l.bak"));
  EXPECT_EQ(read(path("b.bak")), "first");
  EXPECT_EQ(names(), (std::set<std::string>{"t.lorvan", "t.bak", "b.bak"}));
}

// A crashed writer's temporary files go at the next write into their folder; a running
// writer's (this process's, a live one's) stay, and so does everything else.
TEST_F(AtomicFile, StaleTemporaryFilesOfEndedProcessesAreRemoved) {
  const std::string stale = ".lvw-" + std::to_string(dead_pid()) + "-abc123.tmp";
  const std::string stale_tessmark = ".tessmark-" + std::to_string(dead_pid()) + "-abc123.tmp";
  const std::string live = ".lvw-" + std::to_string(::getppid()) + "-abc123.tmp";
  const std::string own = atomic_file::temporary_name("report");
  for (const std::string& name : {stale, stale_tessmark, live, own, std::string(".lvw-Ab12Cd")})
    put(path(name), "x");
  atomic_file::sweep_again();
  atomic_file::write_whole("t.lorvan", path("t.lorvan"), "new", "lvw");
  EXPECT_EQ(names(), (std::set<std::string>{live, own, ".lvw-Ab12Cd", "t.lorvan"}));
}

// A process that holds a run's lock, as a writer in another PID namespace would, until it is
// told to let go.
class lock_holder {
 public:
  explicit lock_holder(const fs::path& lock_file) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release_[1]);
      const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0600);
      const char held = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
      (void)!::write(ready[1], &held, 1);
      char ignored;
      (void)!::read(release_[0], &ignored, 1);  // until the pipe closes
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char held = 'n';
    (void)!::read(ready[0], &held, 1);
    ::close(ready[0]);
    if (held != 'y') throw std::runtime_error("the lock was not taken");
  }
  ~lock_holder() { release(); }
  void release() {
    if (child_ <= 0) return;
    ::close(release_[1]);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  int release_[2] = {-1, -1};
};

// Whether another process could take the lock of `lock_file` at once.
bool lockable_by_another(const fs::path& lock_file) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(lock_file.c_str(), O_RDONLY);
    ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A temporary file is judged by its run's lock, not by its process id, which means nothing to
// a writer in another PID namespace or on another host: while another process holds the lock,
// the file stays, whatever its id; once the lock is free, it goes, and the lock file with it.
// Without a lock file (an older build's file) the process id decides, as before.
TEST_F(AtomicFile, TemporaryFilesStayWhileTheirRunHoldsItsLock) {
  const std::string dead = std::to_string(dead_pid());
  const std::string held = ".tessmark-" + dead + "-heldrun01-abc123.tmp";
  const std::string unlocked = ".lvw-" + dead + "-deadrun01-abc123.tmp";
  const std::string no_lock_dead = ".lvw-" + dead + "-nolock001-abc123.tmp";
  const std::string no_lock_live = ".lvw-" + std::to_string(::getppid()) + "-nolock002-abc123.tmp";
  for (const std::string& name : {held, unlocked, no_lock_dead, no_lock_live})
    put(path(name), "x");
  put(path(atomic_file::lock_name("deadrun01")), "");
  put(path(atomic_file::lock_name("gonerun01")), "");
  lock_holder holder(path(atomic_file::lock_name("heldrun01")));
  atomic_file::sweep_again();
  atomic_file::write_whole("t.lorvan", path("t.lorvan"), "new", "lvw");
  EXPECT_EQ(names(), (std::set<std::string>{held, atomic_file::lock_name("heldrun01"),
                                            no_lock_live, "t.lorvan"}));
  holder.release();
  atomic_file::sweep_again();
  atomic_file::write_whole("t.lorvan", path("t.lorvan"), "newer", "lvw");
  EXPECT_EQ(names(), (std::set<std::string>{no_lock_live, "t.lorvan"}));
}

// A writer holds its run's lock in the folder from before its temporary file is made until it
// is gone, and leaves no lock file behind.
TEST_F(AtomicFile, AWriterHoldsItsRunsLockWhileItsTemporaryFileLives) {
  const fs::path lock_file = path(atomic_file::lock_name(atomic_file::run_token()));
  {
    atomic_file::writer out("t.xml", path("t.xml"), "tessmark");
    atomic_file::writer second("u.xml", dir_ / "." / "u.xml", "tessmark");
    ASSERT_TRUE(fs::exists(lock_file));
    EXPECT_FALSE(lockable_by_another(lock_file));
    out.write("x");
    out.commit();
    EXPECT_FALSE(lockable_by_another(lock_file)) << "the second writer still needs it";
  }
  EXPECT_FALSE(fs::exists(lock_file));
  EXPECT_EQ(names(), std::set<std::string>{"t.xml"});
}

// Typed work is put in place for good: the file goes on disk before the rename or the link,
// the folder after it, before success is told; derived files are renamed without either.
std::vector<std::string> disk_calls;
TEST_F(AtomicFile, TypedWorkPutsItsFolderOnDiskAfterTheRenameOrLink) {
  auto note = [] {
    disk_calls.clear();
    atomic_file::calls().fsync = [](int fd) {
      disk_calls.push_back("fsync file");
      return ::fsync(fd);
    };
    atomic_file::calls().fsync_folder = [](int fd) {
      struct stat status;
      disk_calls.push_back(::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) ? "fsync folder"
                                                                                 : "fsync other");
      return ::fsync(fd);
    };
    atomic_file::calls().rename = [](const char* from, const char* to) {
      disk_calls.push_back("rename");
      return ::rename(from, to);
    };
    atomic_file::calls().link = [](const char* existing, const char* name) {
      disk_calls.push_back("link");
      return ::link(existing, name);
    };
  };
  using calls = std::vector<std::string>;
  note();
  atomic_file::write_whole("t.lorvan", path("t.lorvan"), "typed", "lvw", true);
  EXPECT_EQ(disk_calls, (calls{"fsync file", "rename", "fsync folder"}));
  note();
  atomic_file::write_whole("t.xml", path("t.xml"), "derived", "tessmark");
  EXPECT_EQ(disk_calls, (calls{"rename"}));
  note();
  {
    // Parked while it waits for its commit, and finished on another thread.
    atomic_file::writer out("t.svg", path("t.svg"), "tessmark");
    out.write("derived");
    out.park();
    out.commit();
  }
  EXPECT_EQ(disk_calls, (calls{"rename"}));
  note();
  {
    atomic_file::writer out("t.lorvan", path("t.lorvan"), "tessmark");
    out.sync_folder();
    out.write("carried");
    out.park();
    out.commit();
  }
  EXPECT_EQ(disk_calls, (calls{"fsync file", "rename", "fsync folder"}));
  note();
  EXPECT_TRUE(atomic_file::link_backup("t", path("t.lorvan"), path("t.bak"), "tessmark", true));
  EXPECT_EQ(disk_calls, (calls{"link", "fsync folder"}));
  note();
  EXPECT_TRUE(atomic_file::create_new("n", path("n.bak"), "new", "tessmark", true));
  EXPECT_EQ(disk_calls, (calls{"fsync file", "link", "fsync folder"}));
  note();
  EXPECT_TRUE(atomic_file::create_new("d", path("d.txt"), "derived", "tessmark"));
  EXPECT_EQ(disk_calls, (calls{"link"}));
  fs::remove(path("d.txt"));
  fs::remove(path("t.svg"));

  // A folder that cannot be put on disk is a failure, not a success.
  atomic_file::calls().fsync_folder = [](int) {
    errno = EIO;
    return -1;
  };
  try {
    atomic_file::write_whole("t.lorvan", path("t.lorvan"), "again", "lvw", true);
    ADD_FAILURE() << "no failure";
  } catch (const atomic_file::failure& failure) {
    EXPECT_EQ(failure.error(), EIO);
  }
  EXPECT_EQ(names(), (std::set<std::string>{"t.lorvan", "t.bak", "t.xml", "n.bak"}));
}

// Only regular files are read: a FIFO would block and a device never end. A read that fails
// says so, with nothing read.
TEST_F(AtomicFile, ReadsOnlyRegularFilesWholeWithTheirIdentity) {
  put(path("t.lorvan"), std::string(100000, 'x'));
  std::string content;
  atomic_file::read_result read = atomic_file::read_regular(path("t.lorvan"), content);
  EXPECT_EQ(read.what, atomic_file::read_result::status::done);
  EXPECT_EQ(content.size(), 100000u);
  EXPECT_EQ(read.identity, atomic_file::identify(path("t.lorvan")));

  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_directories(path("folder"));
  fs::create_symlink("/dev/zero", path("zero"));
  for (const char* name : {"fifo", "folder", "zero"}) {
    EXPECT_EQ(atomic_file::read_regular(path(name), content).what,
              atomic_file::read_result::status::not_regular)
        << name;
  }
  read = atomic_file::read_regular(path("absent"), content);
  EXPECT_EQ(read.what, atomic_file::read_result::status::cannot_open);
  EXPECT_EQ(read.error, ENOENT);

  atomic_file::calls().read = [](int, void*, std::size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  read = atomic_file::read_regular(path("t.lorvan"), content);
  EXPECT_EQ(read.what, atomic_file::read_result::status::cannot_read);
  EXPECT_EQ(read.error, EIO);
  EXPECT_TRUE(content.empty());
}

// Read piece by piece, a file is never held whole: the pieces make up the file, with the same
// refusals as a whole read.
TEST_F(AtomicFile, ReadsInPiecesWhatItReadsWhole) {
  std::string whole;
  for (int k = 0; whole.size() < 300000; ++k) whole += std::to_string(k) + "\r\n";
  put(path("t.lorvan"), whole);
  std::string joined;
  std::size_t pieces = 0, largest = 0;
  auto take = [&](std::string_view piece) {
    joined.append(piece);
    ++pieces;
    largest = std::max(largest, piece.size());
  };
  atomic_file::read_result read = atomic_file::read_regular(path("t.lorvan"), take);
  EXPECT_EQ(read.what, atomic_file::read_result::status::done);
  EXPECT_EQ(read.identity, atomic_file::identify(path("t.lorvan")));
  EXPECT_EQ(joined, whole);
  EXPECT_GT(pieces, 1u);
  EXPECT_LT(largest, whole.size());

  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(atomic_file::read_regular(path("fifo"), take).what,
            atomic_file::read_result::status::not_regular);
  atomic_file::calls().read = [](int, void*, std::size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  read = atomic_file::read_regular(path("t.lorvan"), take);
  EXPECT_EQ(read.what, atomic_file::read_result::status::cannot_read);
  EXPECT_EQ(read.error, EIO);
}

// A file finished on one thread waits, on disk and closed, for another to put it in place; the
// target stays as it was until then, and a finished file takes no more bytes.
TEST_F(AtomicFile, AFinishedFileWaitsForItsCommit) {
  put(path("t.xml"), "old");
  auto out = std::make_unique<atomic_file::writer>("t.xml", path("t.xml"), "tessmark");
  out->write("new");
  out->finish();
  EXPECT_EQ(read(path("t.xml")), "old");
  std::set<std::string> before = names();
  ASSERT_EQ(before.size(), 3u);
  before.erase("t.xml");
  before.erase(atomic_file::lock_name(atomic_file::run_token()));
  EXPECT_EQ(read(path(*before.begin())), "new");
  EXPECT_THROW(out->write("more"), atomic_file::failure);

  auto second = std::make_unique<atomic_file::writer>("t.xml", path("t.xml"), "tessmark");
  second->write("newer");
  second->finish();
  std::thread([&second] { second->commit(); }).join();
  EXPECT_EQ(read(path("t.xml")), "newer");
  // Never committed: its temporary file goes with it.
  out.reset();
  EXPECT_EQ(names(), std::set<std::string>{"t.xml"});
}

}  // namespace

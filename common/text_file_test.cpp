#include "common/text_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <set>
#include <string>

#include "common/run_files_stage.hpp"
#include "common/signal_handlers.hpp"
#include "common/stop.hpp"
#include "common/stop_course.hpp"
#include "testing/system_call_stand_ins.hpp"
#include "testing/test_support.hpp"

namespace taven {
namespace {

namespace fs = std::filesystem;

class TextFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("taven_text_file_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  fs::path dir_;
};

TEST_F(TextFile, ReplaceEmptiesAndAppendAdds) {
  const std::string p = path("report.fit");
  write(p, "old text\n");
  text_file f;
  f.open(p);
  EXPECT_TRUE(f.is_open());
  EXPECT_EQ(f.path(), p);
  f.a("one").end_line();
  f.close();
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(read(p), "one\n");
  f.open(p, text_file::open_mode::append);
  f.i(2, 3).end_line();
  f.close();
  EXPECT_EQ(read(p), "one\n  2\n");
  f.close();  // closing a closed file does nothing
  EXPECT_EQ(read(p), "one\n  2\n");
}

// One writer leaves its last line open; the next continues it, counting columns from the start
// of the whole line. Closing ends a line that is still open.
TEST_F(TextFile, OpenLastLineIsContinuedAndEndedByClose) {
  const std::string p = path("page.txt");
  text_file f;
  f.open(p);
  f.a(" Page 1").x(2).end_line();
  f.a(" Fox fit: ");  // left open
  f.t(20).f(1.5, 6, 2).t(12).a("K").end_line();
  f.a("open at close");
  f.close();
  EXPECT_EQ(read(p), " Page 1\n Fox fit:  K         1.50\nopen at close\n");
}

TEST_F(TextFile, DestructorEndsAnOpenLine) {
  const std::string p = path("left.txt");
  {
    text_file f;
    f.open(p);
    f.a("no line end yet");
  }
  EXPECT_EQ(read(p), "no line end yet\n");
}

TEST_F(TextFile, ReopeningClosesThePreviousFile) {
  const std::string first = path("first.txt");
  const std::string second = path("second.txt");
  text_file f;
  f.open(first);
  f.a("left open");
  f.open(second);
  f.a("x").end_line();
  f.close();
  EXPECT_EQ(read(first), "left open\n");
  EXPECT_EQ(read(second), "x\n");
}

// Failures stop the program with status 1 and a message naming the file and the system's reason.
using test_support::stop_message;

TEST_F(TextFile, FailuresStopWithTheFileAndTheReason) {
  text_file f;
  const std::string missing = path("no_such_dir/out.txt");
  EXPECT_EQ(stop_message([&] { f.open(missing); }),
            " FATAL: Cannot open file " + missing + ": " + std::strerror(ENOENT));
  EXPECT_FALSE(f.is_open());

  const std::string directory = dir_.string();
  EXPECT_EQ(stop_message([&] { f.open(directory); }),
            " FATAL: Cannot open file " + directory + ": " + std::strerror(EISDIR));

  // A device that is always full: a short file fails when its buffer is written at close, a
  // long one while it is written.
  const std::string full = "/dev/full";
  const std::string no_space = std::strerror(ENOSPC);
  f.open(full);
  f.a("short").end_line();
  f.a("open");
  EXPECT_EQ(stop_message([&] { f.close(); }), " FATAL: Cannot write file /dev/full: " + no_space);
  EXPECT_FALSE(f.is_open());

  f.open(full);
  EXPECT_EQ(stop_message([&] {
              for (int i = 0; i < 100000; ++i) f.a(std::string(70, 'x')).end_line();
            }),
            " FATAL: Cannot write file /dev/full: " + no_space);
  EXPECT_FALSE(f.is_open());
  f.close();  // nothing left to close

  text_file never_opened;
  never_opened.a("lost");
  EXPECT_NE(stop_message([&] { never_opened.end_line(); }).find("not open"), std::string::npos);
}

// Files written whole appear under their name only when closed; until then, and whenever the
// writing does not end in a successful close, the old file stays as it was.
class WholeFile : public TextFile {
 protected:
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) found.insert(entry.path().filename().string());
    return found;
  }
};

TEST_F(WholeFile, ReplacedInOneStepOnCloseKeepingPermissions) {
  const std::string p = path("run.rdat");
  write(p, "old\n");
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  text_file f;
  f.open(p, text_file::open_mode::replace_whole);
  f.a("new").end_line();
  f.a("last, left open");
  EXPECT_EQ(read(p), "old\n");
  EXPECT_EQ(names().size(), 2u);  // the file and its temporary twin
  f.close();
  EXPECT_EQ(read(p), "new\nlast, left open\n");
  EXPECT_EQ(names(), std::set<std::string>{"run.rdat"});
  EXPECT_EQ(fs::status(p).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A new file appears only at close; a link is followed and stays a link.
  const std::string fresh = path("run.prn");
  f.open(fresh, text_file::open_mode::replace_whole);
  f.a("table").end_line();
  EXPECT_FALSE(fs::exists(fresh));
  f.close();
  EXPECT_EQ(read(fresh), "table\n");
  fs::create_directory(dir_ / "real");
  write(path("real/target.prn"), "old\n");
  fs::create_symlink("real/target.prn", path("link.prn"));
  f.open(path("link.prn"), text_file::open_mode::replace_whole);
  f.a("through the link").end_line();
  f.close();
  EXPECT_TRUE(fs::is_symlink(path("link.prn")));
  EXPECT_EQ(read(path("real/target.prn")), "through the link\n");
}

// A name that is not a plain file is written in place, never replaced: a device stays a device.
// (A socket stands for one here: it cannot be opened for writing, so the open fails, and the
// socket must still be there.)
TEST_F(WholeFile, SpecialFilesAreNeverReplaced) {
  const std::string p = path("run.rdat");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(p.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, p.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  text_file f;
  EXPECT_EQ(stop_message([&] { f.open(p, text_file::open_mode::replace_whole); }).rfind(" FATAL: Cannot open file " + p, 0),
            0u);
  ::close(fd);
  EXPECT_TRUE(fs::is_socket(p));
  EXPECT_EQ(names(), std::set<std::string>{"run.rdat"});
}

TEST_F(WholeFile, AnUnfinishedFileNeverReplacesTheOldOne) {
  const std::string p = path("run.rdat");
  write(p, "old\n");
  {
    // A fatal stop elsewhere unwinds past the writer: the file is dropped.
    text_file f;
    f.open(p, text_file::open_mode::replace_whole);
    f.a("half").end_line();
  }
  text_file g;
  g.open(p, text_file::open_mode::replace_whole);
  g.a("half").end_line();
  g.abandon();
  EXPECT_FALSE(g.is_open());
  {
    text_file sum;
    sum.open(p, text_file::open_mode::append_whole);
    sum.a("a line never appended").end_line();
  }
  EXPECT_EQ(read(p), "old\n");
  EXPECT_EQ(names(), std::set<std::string>{"run.rdat"});

  const std::string directory = dir_.string();
  text_file d;
  EXPECT_EQ(stop_message([&] { d.open(directory, text_file::open_mode::replace_whole); }),
            " FATAL: Cannot open file " + directory + ": " + std::strerror(EISDIR));
}

TEST_F(WholeFile, AppendedTextArrivesInOnePiece) {
  const std::string p = path("taven.sum");
  write(p, "header\n");
  text_file f;
  f.open(p, text_file::open_mode::append_whole);
  f.a("line ").i(1, 0);
  EXPECT_EQ(read(p), "header\n");  // nothing reaches the file before the close
  f.end_line();
  f.a("line 2").end_line();
  EXPECT_EQ(read(p), "header\n");
  f.close();
  EXPECT_EQ(read(p), "header\nline 1\nline 2\n");
  f.open(path("new.sum"), text_file::open_mode::append_whole);
  f.close();
  EXPECT_EQ(read(path("new.sum")), "");
}

// A header goes only into a file that is empty once the append holds the file's lock: of two
// appends that both found no file when they opened it, one writes the header; an existing empty
// file gets it, a file with lines does not.
TEST_F(WholeFile, HeaderOnlyIntoAnEmptyFile) {
  const std::string p = path("taven.sum");
  text_file first, second;
  first.open(p, text_file::open_mode::append_whole);
  second.open(p, text_file::open_mode::append_whole);
  for (text_file* f : {&first, &second}) {
    f->a("header").end_line();
    f->a("second header line");
    f->mark_header();
  }
  first.a("line 1").end_line();
  second.a("line 2").end_line();
  second.close();
  first.close();
  EXPECT_EQ(read(p), "header\nsecond header line\nline 2\nline 1\n");

  const std::string empty = path("empty.sum");
  write(empty, "");
  text_file f;
  f.open(empty, text_file::open_mode::append_whole);
  f.a("header").end_line();
  f.mark_header();
  f.a("line").end_line();
  f.close();
  EXPECT_EQ(read(empty), "header\nline\n");
}

// A file removed while an append waited for it (a run whose append failed removes the file it
// created) is created again, with the header: the line does not vanish with the removed file.
TEST_F(WholeFile, FileRemovedBeforeTheAppendIsCreatedAgain) {
  const std::string p = path("taven.sum");
  write(p, "old header\nold line\n");
  text_file f;
  f.open(p, text_file::open_mode::append_whole);
  f.a("header").end_line();
  f.mark_header();
  f.a("line").end_line();
  fs::remove(p);
  f.close();
  EXPECT_EQ(read(p), "header\nline\n");
}

// A disk that fills part-way (a file-size limit stands for it): the old file stays whole and no
// temporary file is left; an append that does not fit leaves the file at its old length.
TEST_F(WholeFile, FullDiskPartWayLeavesTheOldFile) {
  const std::string p = path("run.rdat");
  const std::string sum = path("taven.sum");
  const std::string old_sum = "header\n" + std::string(3000, 's') + "\n";
  write(p, "old\n");
  write(sum, old_sum);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string too_large = std::strerror(EFBIG);

  text_file f;
  f.open(p, text_file::open_mode::replace_whole);
  const std::string message = stop_message([&] {
    for (int i = 0; i < 1000; ++i) f.a(std::string(70, 'x')).end_line();
    f.close();
  });
  text_file s;
  s.open(sum, text_file::open_mode::append_whole);
  s.a(std::string(2000, 'n')).end_line();
  const std::string sum_message = stop_message([&] { s.close(); });
  s.open(path("new.sum"), text_file::open_mode::append_whole);
  s.a(std::string(5000, 'n')).end_line();
  const std::string new_sum_message = stop_message([&] { s.close(); });

  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(message, " FATAL: Cannot write file " + p + ": " + too_large);
  EXPECT_EQ(sum_message, " FATAL: Cannot write file " + sum + ": " + too_large);
  EXPECT_EQ(new_sum_message, " FATAL: Cannot write file " + path("new.sum") + ": " + too_large);
  EXPECT_FALSE(f.is_open());
  EXPECT_FALSE(s.is_open());
  EXPECT_EQ(read(p), "old\n");
  EXPECT_EQ(read(sum), old_sum);
  EXPECT_EQ(names(), (std::set<std::string>{"run.rdat", "taven.sum"}));
}

// write_out puts the report on the disk before the run places its other files: what is written so
// far is in the file, and a plain file is synchronised, so that a disk that fails only then (an
// error at fsync) stops the run there, before anything is placed. A pipe cannot be synchronised
// and is only flushed.
TEST_F(TextFile, WriteOutPutsTheFileOnTheDisk) {
  const std::string p = path("report.fit");
  text_file f;
  f.open(p);
  f.a("line one").end_line();
  f.a("open line");
  f.write_out();
  EXPECT_EQ(test_support::read_file(p), "line one\nopen line\n");

  test_support::fsync_error = EIO;
  f.a("more").end_line();
  EXPECT_EQ(stop_message([&] { f.write_out(); }), " FATAL: Cannot write file " + p + ": " + std::strerror(EIO));
  clear_stop_course();

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  text_file piped;
  piped.open("/dev/fd/" + std::to_string(ends[1]));
  piped.a("through the pipe").end_line();
  EXPECT_NO_THROW(piped.write_out());
  test_support::restore_system_calls();
  piped.close();
  ::close(ends[1]);
  char got[64] = {};
  EXPECT_EQ(::read(ends[0], got, sizeof got - 1), 17);
  EXPECT_STREQ(got, "through the pipe\n");
  ::close(ends[0]);
}

// A FIFO whose pipe is full and whose reader reads nothing: once a stop is asked for (a signal) or
// has begun (a fatal stop), the file's later lines and its close or abandon drop what the pipe
// does not take, and never wait for the reader. Each case runs in a child that an alarm kills if
// it waits; the close must not fail either, so that the status stays the stop's.
TEST_F(TextFile, StoppingRunNeverWaitsOnAFullFifo) {
  struct fifo_case {
    const char* name;
    bool by_signal;  // else a fatal stop
    bool close;      // else abandon
  };
  const fifo_case cases[] = {
      {"signal, close", true, true},
      {"signal, abandon", true, false},
      {"fatal stop, close", false, true},
      {"fatal stop, abandon", false, false},
  };
  const std::string fifo = path("report.fit");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const fifo_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader, opened first so that the file's open does not wait for one.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(3);
      ::signal(SIGTERM, SIG_DFL);
      clear_stop_course();
      install_interrupt_handlers();
      text_file f;
      f.open(fifo);
      // The pipe is filled through a descriptor of its own, so the file's first write finds it full.
      const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      const std::string block(4096, 'f');
      while (::write(filler, block.data(), block.size()) > 0) {
      }
      const std::string line(3000, 'x');
      f.a("a line before the stop").end_line();
      try {
        if (c.by_signal) {
          ::raise(SIGTERM);
          f.a(line).end_line();  // the line's check stops the run
        } else {
          fatal_stop(" FATAL: a stop");
        }
        ::_exit(3);
      } catch (const program_stop&) {
      }
      // The stop's record, longer than the file's buffer.
      try {
        for (int i = 0; i < 4; ++i) f.a(line).end_line();
        if (c.close) {
          f.close();
        } else {
          f.abandon();
        }
      } catch (const program_stop&) {
        ::_exit(4);
      }
      ::_exit(f.is_open() ? 5 : 0);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    ::close(reader);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
        << (WIFSIGNALED(raw) ? "ended by signal " + std::to_string(WTERMSIG(raw)) : "exit status " + std::to_string(WEXITSTATUS(raw)));
  }
}

// The writers note the first file a run creates, replaces, appends to or removes, so that an
// interruption before it can say that no file was changed. A file written whole changes nothing
// until its close puts it in place; a file that is not there is not removed.
TEST_F(TextFile, WritersNoteTheFirstFileChanged) {
  struct change_case {
    const char* name;
    std::function<void()> action;
    bool changes;
  };
  text_file f;
  const std::string p = path("out.txt");
  const change_case cases[] = {
      {"replace", [&] { f.open(p); }, true},
      {"append", [&] { f.open(p, text_file::open_mode::append); }, true},
      {"replace whole, open", [&] { f.open(p, text_file::open_mode::replace_whole); f.a("x").end_line(); }, false},
      {"replace whole, closed",
       [&] {
         f.open(p, text_file::open_mode::replace_whole);
         f.close();
       },
       true},
      {"append whole, open", [&] { f.open(p, text_file::open_mode::append_whole); f.a("x").end_line(); }, false},
      {"append whole, closed",
       [&] {
         f.open(p, text_file::open_mode::append_whole);
         f.a("x").end_line();
         f.close();
       },
       true},
      {"remove a file", [&] { remove_earlier_file(p); }, true},
      {"remove a missing file", [&] { remove_earlier_file(path("missing.txt")); }, false},
  };
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.name);
    write(p, "old\n");
    clear_stop_course();
    c.action();
    EXPECT_EQ(files_stage() != run_files_stage::unchanged, c.changes);
    f.abandon();
  }
  clear_stop_course();
}


// A file being written when the run is interrupted stops right after its line; a file written
// whole (under a temporary name) and left unclosed by the stop is dropped, and the old file of its
// name stays.
TEST(StoppedWrite, FilesEndWithWholeLines) {
  clear_stop_course();
  test_support::temp_dir dir;
  const std::string whole = dir.file("whole.txt");
  const std::string in_place = dir.file("report.txt");
  {
    text_file old;
    old.open(whole);
    old.a("old").end_line();
    old.close();
  }
  {
    text_file report, side;
    report.open(in_place);
    side.open(whole, text_file::open_mode::replace_whole);
    report.a("first line").end_line();
    side.a("new").end_line();
    report.a("an open line, ");
    ask_stop(SIGINT);
    EXPECT_THROW(report.a("ended").end_line(), program_stop);
    report.a("the stop's own line").end_line();
    report.close();
  }
  clear_stop_course();
  EXPECT_EQ(test_support::read_file(in_place), "first line\nan open line, ended\nthe stop's own line\n");
  EXPECT_EQ(test_support::read_file(whole), "old\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A line appended to a shared file (the summary file) whose run is interrupted before the append:
// the file takes nothing, and a file that did not exist is not created empty.
TEST(StoppedWrite, AppendStoppedBeforeItsLineLeavesTheFileAsItWas) {
  test_support::temp_dir dir;
  const std::string existing = dir.file("existing.sum");
  {
    text_file old;
    old.open(existing);
    old.a("header").end_line();
    old.close();
  }
  for (const std::string& path : {existing, dir.file("new.sum")}) {
    SCOPED_TRACE(path);
    clear_stop_course();
    text_file sum;
    sum.open(path, text_file::open_mode::append_whole);
    sum.a("header").end_line();
    sum.mark_header();
    ask_stop(SIGTERM);
    EXPECT_THROW(sum.a("the run's line").end_line(), program_stop);
  }
  clear_stop_course();
  EXPECT_EQ(test_support::read_file(existing), "header\n");
  EXPECT_FALSE(fs::exists(dir.file("new.sum")));
}

}  // namespace
}  // namespace taven

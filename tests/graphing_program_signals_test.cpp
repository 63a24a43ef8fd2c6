// The graphing program starts with the signal settings that tavenp (or tavenpw) was started with,
// not with the program's own: SIGPIPE and SIGXFSZ, which the programs ignore for themselves, at
// their default actions unless they were ignored at start (as under nohup), a signal ignored at
// start still ignored, and no signal blocked. A stand-in graphing program records the ignored and
// blocked sets that the kernel shows for it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;

class GraphingProgramSignals : public program_test {
 protected:
  GraphingProgramSignals() : program_test((fs::temp_directory_path() / "graphing_signals_XXXXXX").string()) {}
};

// The bit of `signal_number` in a signal set of /proc/<pid>/status.
std::uint64_t bit(int signal_number) { return std::uint64_t{1} << (signal_number - 1); }

// The set of the line "<name>:\t<hex>" of a status text; all bits set when there is no such line.
std::uint64_t signal_set(const std::string& status, const std::string& name) {
  for (const std::string& line : split_lines(status)) {
    if (line.starts_with(name + ":")) return std::stoull(line.substr(name.size() + 1), nullptr, 16);
  }
  ADD_FAILURE() << "no " << name << " in " << status;
  return ~std::uint64_t{0};
}

TEST_F(GraphingProgramSignals, StartsWithTheSettingsTheProgramWasStartedWith) {
  write("logistic.bio", read_file(std::string(TAVEN_TEST_DATA) + "/tavenp/logistic.bio"));
  // Graphing program on, no side files, one projected year.
  write("run.ctl", "TAVENP-V4\n'Graphs'\nlogistic.bio\n0\nBC 0\n0\n1 0 0\n1\n%\n");
  // The stand-in records its signal sets; asked to, it then sends its parent SIGTERM, which ends
  // tavenpw, whose window would otherwise stay open after the run. It is a Perl script: a shell
  // empties its signal mask as it starts.
  write("bin/vimmel",
        "#!/usr/bin/perl\nopen(my $in, '<', '/proc/self/status') or die;\nopen(my $out, '>', \"$0.status\") or die;\n"
        "print $out grep { /^Sig(Ign|Blk):/ } <$in>;\nclose($out);\n"
        "kill('TERM', getppid()) if $ENV{STAND_IN_ENDS_PARENT};\n");
  ASSERT_EQ(chmod((dir_ + "/bin/vimmel").c_str(), 0755), 0);
  const std::string path = "PATH=" + shell_quoted(dir_ + "/bin") + ":/usr/bin:/bin";
  struct start_case {
    const char* name;
    std::string exe;
    std::string launcher;  // env's options that set what the program starts with
    std::uint64_t ignored;  // of the three signals below, those the graphing program must find ignored
    int status;
  };
  std::vector<start_case> cases = {
      {"defaults, a signal blocked", TAVENP_EXE, "--default-signal=PIPE,XFSZ,HUP --block-signal=USR2", 0, 0},
      {"SIGHUP ignored (nohup)", TAVENP_EXE, "--default-signal=PIPE,XFSZ --ignore-signal=HUP", bit(SIGHUP), 0},
      {"SIGPIPE ignored", TAVENP_EXE, "--default-signal=XFSZ,HUP --ignore-signal=PIPE", bit(SIGPIPE), 0},
      {"SIGXFSZ ignored", TAVENP_EXE, "--default-signal=PIPE,HUP --ignore-signal=XFSZ", bit(SIGXFSZ), 0},
  };
#ifdef TAVENPW_EXE
  cases.push_back({"the window program, defaults", TAVENPW_EXE,
                   "--default-signal=PIPE,XFSZ,HUP,TERM --block-signal=USR2 QT_QPA_PLATFORM=offscreen "
                   "STAND_IN_ENDS_PARENT=1",
                   0, 128 + SIGTERM});
#endif
  for (const start_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ + "/bin/vimmel.status");
    fs::remove(dir_ + "/run.prj");
    const std::string command = "cd " + shell_quoted(dir_) + " && exec env " + c.launcher + " " + path + " " +
                                shell_quoted(c.exe) + " run.ctl < /dev/null > " + shell_quoted(dir_ + ".console") + " 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1, c.status)
        << read_file(dir_ + ".console");
    const std::string status = read_file(dir_ + "/bin/vimmel.status");
    ASSERT_FALSE(status.empty()) << "the graphing program did not run";
    EXPECT_EQ(signal_set(status, "SigIgn") & (bit(SIGPIPE) | bit(SIGXFSZ) | bit(SIGHUP)), c.ignored) << status;
    EXPECT_EQ(signal_set(status, "SigBlk"), 0u) << status;
  }
}

}  // namespace

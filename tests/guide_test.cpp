// Tests of the user's guide (docs/guide.md) and the README against the programs: the commands of
// both run as written in a copy of the source tree's layout, and print what the guide shows; the
// guide's first run is the one run.sh makes, and run.sh leaves the user's own files in its folder;
// the R data files and tables the guide names are of the kind it says; the guide's R code for the
// trajectory file agrees with values computed from other files; the line-4 examples write the
// files the guide names; no two shipped examples, and no two of the guide's example commands in
// one folder, write files of the same names; the guide's read.table call reads the files of a
// stopped run; its runs side by side give what runs one by one give; run.sh and test.sh take the
// numbers of jobs from CMake's and CTest's variables.
//
// A runnable block of the markdown is a fenced block right after a line
//   <!-- run: sh -->          run with bash -e from the top of the tree, or
//   <!-- run: r FOLDER -->    run with Rscript in FOLDER (relative to the top of the tree),
// and a fenced block right after "<!-- output -->" is what the runnable block before it prints.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;
using taven::test_support::rscript_available;

fs::path source_dir() { return fs::canonical(fs::path(TAVEN_TEST_DATA) / ".." / ".."); }

struct block {
  std::string kind;    // "sh", "r" or "output"
  std::string folder;  // of an R block
  std::string text;
  int line = 0;  // of the marker, counted from 1
};

// The marked blocks of a markdown text, in order. A marker that is not followed by a fenced block
// is a failure of the test.
std::vector<block> marked_blocks(const std::string& markdown, const std::string& name) {
  const std::vector<std::string> lines = split_lines(markdown);
  std::vector<block> blocks;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    block b;
    if (line == "<!-- run: sh -->") {
      b.kind = "sh";
    } else if (line == "<!-- output -->") {
      b.kind = "output";
    } else if (line.starts_with("<!-- run: r ") && line.ends_with(" -->") && line.size() > 16) {
      b.kind = "r";
      b.folder = line.substr(12, line.size() - 16);
    } else {
      if (line.starts_with("<!-- run") || line.starts_with("<!-- output")) {
        ADD_FAILURE() << name << ":" << n + 1 << ": a marker of an unknown form: " << line;
      }
      continue;
    }
    b.line = static_cast<int>(n) + 1;
    if (n + 1 >= lines.size() || lines[n + 1].rfind("```", 0) != 0) {
      ADD_FAILURE() << name << ":" << b.line << ": the marker is not followed by a fenced block";
      continue;
    }
    std::size_t k = n + 2;
    for (; k < lines.size() && lines[k] != "```"; ++k) b.text += lines[k] + "\n";
    if (k == lines.size()) ADD_FAILURE() << name << ":" << b.line << ": the fenced block does not end";
    blocks.push_back(b);
    n = k;
  }
  return blocks;
}

struct shell_result {
  int status = -1;
  std::string out, err;
};

// The repository paths that `text` names: words that begin with one of the folders below (at
// the start of a word) and go on over letters, digits and "_./-", without a trailing "." or "-".
// Each is paired with its folder.
std::vector<std::pair<std::string, std::string>> named_paths(const std::string& text) {
  static const char* const folders[] = {"examples/", "tools/",         "docs/",         "tests/",
                                        "bench/",    "build/release/", "build/example/"};
  auto in_path = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == '-';
  };
  std::vector<std::pair<std::string, std::string>> paths;
  for (const char* folder : folders) {
    const std::string f = folder;
    for (std::size_t at = text.find(f); at != std::string::npos; at = text.find(f, at + 1)) {
      if (at > 0 && in_path(text[at - 1])) continue;  // inside a longer path
      std::size_t end = at + f.size();
      while (end < text.size() && in_path(text[end])) ++end;
      while (end > at + f.size() && (text[end - 1] == '.' || text[end - 1] == '-')) --end;
      if (end == at + f.size()) continue;  // the folder alone
      paths.emplace_back(f.substr(0, f.size() - 1), text.substr(at, end - at));
    }
  }
  return paths;
}

// Runs `command` with bash in `folder`, standard input from /dev/null; standard output and error
// kept apart in files beside `scratch`.
shell_result shell(const std::string& folder, const std::string& command, const std::string& scratch) {
  const std::string full = "cd " + shell_quoted(folder) + " && " + command + " < /dev/null > " +
                           shell_quoted(scratch + ".out") + " 2> " + shell_quoted(scratch + ".err");
  const int raw = std::system(full.c_str());
  shell_result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_file(scratch + ".out");
  r.err = read_file(scratch + ".err");
  return r;
}

class Guide : public program_test {
 protected:
  Guide() : program_test((fs::temp_directory_path() / "taven_guide_XXXXXX").string()) {}

  // A tree laid out as a fresh clone after ./run.sh has built the programs: examples/ and
  // build/release/taven and tavenp (the test build's programs).
  std::string make_tree() {
    const std::string top = dir_ + "/tree";
    fs::create_directories(top + "/build/release");
    fs::copy(source_dir() / "examples", top + "/examples", fs::copy_options::recursive);
    fs::create_symlink(TAVEN_EXE, top + "/build/release/taven");
    fs::create_symlink(TAVENP_EXE, top + "/build/release/tavenp");
    return top;
  }

  // Runs the runnable blocks of `name` (a file of the source tree) in `top`, in order, and
  // compares each with the output block that follows it; R blocks only when R is installed.
  // Returns the blocks.
  std::vector<block> run_blocks(const std::string& top, const std::string& name) {
    const std::vector<block> blocks = marked_blocks(read_file((source_dir() / name).string()), name);
    for (std::size_t n = 0; n < blocks.size(); ++n) {
      const block& b = blocks[n];
      if (b.kind == "output" || (b.kind == "r" && !rscript_available())) continue;
      SCOPED_TRACE(name + ":" + std::to_string(b.line));
      const std::string name_of_script = "block-" + std::to_string(++scripts_) + (b.kind == "r" ? ".R" : ".sh");
      write(name_of_script, b.text);
      const std::string script = dir_ + "/" + name_of_script;
      const shell_result r = b.kind == "r" ? shell(top + "/" + b.folder, "Rscript " + shell_quoted(script), script)
                                           : shell(top, "bash -e " + shell_quoted(script), script);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      if (n + 1 < blocks.size() && blocks[n + 1].kind == "output") {
        EXPECT_EQ(r.out, blocks[n + 1].text);
      }
    }
    return blocks;
  }

  int scripts_ = 0;
};

// The cross-checks of the guide's trajectory-file code (its R block, the file given as the first
// argument), run in the folder of the shipped example's outputs. Its shares are compared with
// values that come from other files: the detail and BIO files written by taven, and the R data
// files of the same projection with plain percentile intervals (pc/) and of a projection whose
// targets the guide describes (targets/).
const char* const cross_checks = R"(
snippet <- normalizePath(commandArgs(TRUE)[1])
failures <- character(0)
check <- function(ok, what) if (!isTRUE(ok)) failures <<- c(failures, what)
near <- function(a, b, tol) isTRUE(all(abs(a / b - 1) < tol))

# The snippet's variables after it has run in `folder` (its printout is not wanted here).
snippet_in <- function(folder) {
  old <- setwd(folder)
  on.exit(setwd(old))
  env <- new.env()
  invisible(capture.output(sys.source(snippet, envir = env)))
  env
}
# The BIO file: header of four lines, then per trial Bmsy and the biomass of the data years and
# the year after, and Fmsy and the F of the data years.
read_bio <- function(file) {
  hdr <- readLines(file, n = 4)
  line4 <- scan(text = hdr[4], quiet = TRUE)
  ny <- line4[1] - as.integer(hdr[3])
  x <- matrix(scan(file, skip = 4, quiet = TRUE), nrow = 2 * ny + 3)
  list(n = ncol(x), catch = line4[2], bmsy = x[1, ], bnext = x[ny + 2, ], fmsy = x[ny + 3, ], flast = x[2 * ny + 3, ])
}
det <- read.table("namibian-hake-bootstrap.det", header = TRUE)
bio <- read_bio("namibian-hake-bootstrap.bio")
check(bio$n == 1000 && nrow(det) == 1000, "1000 trials in the BIO and detail files")

# The shipped projection.
s <- snippet_in(".")$shares
ts <- dget("namibian-hake-projection.rdat")$t.series
check(identical(as.integer(s$year), 1989:2001), "the years of the shipped projection")
check(s$B.below.Bmsy[1] == mean(det$brel[-1] < 1), "first year's B < Bmsy against B/Bmsy of the detail file")
check(s$B.below.Bmsy[1] == mean(bio$bnext[-1] < bio$bmsy[-1]), "first year's B < Bmsy against the BIO file")
at_fmsy <- s$year %in% ts$year[which(ts$proj.type == "FMSY")]
check(sum(at_fmsy) == 6, "six years at Fmsy")
check(all(s$F.above.Fmsy[at_fmsy] == mean(bio$fmsy[-1] < bio$fmsy[1])), "F > Fmsy at Fmsy against the trials' Fmsy")

# The same projection with plain percentiles: the same trajectories, whose 80 % limits are the
# sorted bootstrap values at positions nint(0.1 m) and nint(0.9 m) of m = 999.
check(identical(readLines("pc/namibian-hake-projection.prb"), readLines("namibian-hake-projection.prb")),
      "interval type leaves the trajectories")
pc <- dget("pc/namibian-hake-projection.rdat")$t.series
pc <- pc[match(s$year, pc$year), ]
m <- bio$n - 1
lo <- floor(0.1 * m + 0.5)
hi <- floor(0.9 * m + 0.5)
below <- round(s$B.below.Bmsy * m)
check(all((pc$brel.lc80 < 1) == (below >= lo)), "B < Bmsy against the lower 80 % limit of B/Bmsy")
check(all((pc$brel.uc80 < 1) == (below >= hi)), "B < Bmsy against the upper 80 % limit of B/Bmsy")
has_f <- !is.na(s$F.above.Fmsy)
above <- round(s$F.above.Fmsy[has_f] * m)
check(all((pc$Frel.uc80[has_f] > 1) == (above >= m - hi + 1)), "F > Fmsy against the upper 80 % limit of F/Fmsy")
check(all((pc$Frel.lc80[has_f] > 1) == (above >= m - lo + 1)), "F > Fmsy against the lower 80 % limit of F/Fmsy")
check(any(below >= lo) && any(above >= lo & above < m - lo + 1), "the limits check both sides")

# Targets per trial: 1989 FREL 1.0, 1990 MSY 0.5, 1991 YREL 1.0, 1992-1993 FMSY 1.0, 1994 a catch
# of 100000 that no trial can take.
e <- snippet_in("targets")
st <- e$shares
yt <- dget("targets/namibian-hake-projection.rdat")$t.series
yield <- function(year) unlist(yt[yt$year == year, c("y", "y.lc80", "y.uc80")])
check(identical(as.integer(st$year), 1989:1995), "the years of the targets projection")
check(near(e$bmsy, bio$bmsy, 1e-8) && near(e$fmsy, bio$fmsy, 1e-8), "Bmsy and Fmsy of the trials")
check(near(e$f[1, ], bio$flast, 1e-8), "FREL: each trial's own F of the last data year")
check(st$F.above.Fmsy[1] == mean(det$frel[-1] > 1), "FREL: F > Fmsy against F/Fmsy of the detail file")
check(near(yield(1990), 0.5 * det$msy[1], 1e-6), "MSY: half the MSY of trial 1 for every trial")
inp <- strsplit(trimws(grep("^1988 ", readLines("namibian-hake-bootstrap.inp"), value = TRUE)), " +")[[1]]
check(near(yield(1991), as.numeric(inp[3]), 1e-6), "YREL: the catch of the last data year for every trial")
check(near(e$f[4:5, ], rep(bio$fmsy[1], 2 * bio$n), 1e-8), "FMSY: the Fmsy of trial 1 for every trial")
check(all(st$F.above.Fmsy[4:5] == mean(bio$fmsy[-1] < bio$fmsy[1])), "FMSY: F > Fmsy against the trials' Fmsy")
check(near(e$f[6, ], 8 * bio$fmsy, 1e-8) && st$F.above.Fmsy[6] == 1, "a catch beyond reach: F at 8 Fmsy")
K <- 2 * bio$bmsy[1]; r <- 2 * bio$fmsy[1]; F <- 8 * bio$fmsy[1]; B0 <- e$B[6, 1]
d <- r - F; a <- r / K * B0; E <- exp(d)
check(near(yield(1994)[1], F * K / r * log((a * (E - 1) + d) / d), 1e-6), "a catch beyond reach: the catch taken")
check(near(e$B[7, 1], d * B0 * E / (a * (E - 1) + d), 1e-7), "a catch beyond reach: the biomass left")
check(all(yield(1994) < 1e5), "no trial reports the catch beyond reach")

cat(if (length(failures) == 0) "all checks hold\n" else paste0("FAILED: ", failures, "\n"), sep = "")
)";

// What the guide says of the R data files and tables that its steps leave in build/example: each
// file named as a fit's, a bootstrap's or a projection's holds that kind of list (the fit's
// objective is the report's), and the tables read with read.table(file, header = TRUE).
const char* const rdata_checks = R"(
failures <- character(0)
check <- function(ok, what) if (!isTRUE(ok)) failures <<- c(failures, what)
# A file read by `read` (NULL when it is missing).
present <- function(file, read) if (file.exists(file)) read(file) else { check(FALSE, paste("no file", file)); NULL }
table <- function(file) present(file, function(f) read.table(f, header = TRUE))
fit <- present("namibian-hake.rdat", dget)
check(identical(names(fit), c("info", "inputs", "diagnostics", "estimates", "t.series")), "the fit's R data file")
line <- grep("TOTAL OBJECTIVE", readLines("namibian-hake.fit"), value = TRUE)
objective <- as.numeric(strsplit(trimws(sub(".*:", "", line)), " +")[[1]][1])
check(isTRUE(abs(fit$diagnostics$obj.fn.value / objective - 1) < 1e-8), "obj.fn.value is the report's objective")
boot <- present("namibian-hake-bootstrap.rdatb", dget)
check(identical(names(boot), c("info", "inputs", "diagnostics", "bootstrap")), "the bootstrap's R data file")
check(identical(rownames(boot$bootstrap), c("estimate", "lcl80", "ucl80", "lcl50", "ucl50", "iqr", "stderr")),
      "the rows of the bootstrap data frame")
check(identical(names(boot$bootstrap), c("B1.K", "K", "MSY", "q.01", "Bmsy", "Fmsy", "Bnext.Bmsy", "Flast.Fmsy",
                                         "Ynext.at.Fmsy", "Ynext.equil")), "the columns of the bootstrap data frame")
prj <- present("namibian-hake-projection.rdat", dget)
check(identical(names(prj), c("info", "t.series")), "the projection's R data file")
check(identical(names(prj$t.series), c("year", outer(c("", ".lc80", ".uc80"), c("brel", "Frel", "b", "F", "y"),
                                                     function(s, q) paste0(q, s)), "proj.value", "proj.type")),
      "the columns of the projection's t.series")
check(identical(as.integer(range(prj$t.series$year)), c(1965L, 2001L)), "the projection's years: first data year to 2001")
det <- table("namibian-hake-bootstrap.det")
check(identical(names(det), c("trial", "loss", "msy", "bmsy", "brel", "frel", "b1.k", "k", "q.01")) &&
      nrow(det) == 1000, "the detail file")
check(nrow(table("namibian-hake.prn")) >= 24, "the table file")
check(ncol(table("taven.sum")) == 32, "the summary file")
cat(if (length(failures) == 0) "all checks hold\n" else paste0("FAILED: ", failures, "\n"), sep = "")
)";

// The commands of the README and the guide run as written in a tree laid out like a fresh clone
// after ./run.sh, and print what the guide shows; run.sh makes the guide's first run; the paths
// both name exist; the guide's trajectory-file code agrees with the other computations above.
TEST_F(Guide, CommandsRunAsWrittenAndTheTrajectoryCodeAgrees) {
  const std::string top = make_tree();
  run_blocks(top, "README.md");
  const std::vector<block> guide = run_blocks(top, "docs/guide.md");

  // The guide's first block is what run.sh runs between its markers.
  ASSERT_FALSE(guide.empty());
  ASSERT_EQ(guide[0].kind, "sh");
  const std::string run_sh = read_file((source_dir() / "run.sh").string());
  const std::string begin = "(tests/guide_test.cpp checks it):\n", end = "# End of the first run.\n";
  const std::size_t from = run_sh.find(begin), to = run_sh.find(end);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(run_sh.substr(from + begin.size(), to - from - begin.size()), guide[0].text);

  // Paths named by the README and the guide: source files exist, programs are the three, and
  // the example's outputs are there after the first run.
  const std::set<std::string> programs = {"taven", "tavenp", "tavenpw"};
  for (const std::string name : {"README.md", "docs/guide.md"}) {
    const auto paths = named_paths(read_file((source_dir() / name).string()));
    EXPECT_FALSE(paths.empty()) << name;
    for (const auto& [folder, p] : paths) {
      SCOPED_TRACE(name + ": " + p);
      if (folder == "build/release") {
        EXPECT_TRUE(programs.count(p.substr(folder.size() + 1))) << "not a program of build/release";
      } else if (folder == "build/example") {
        EXPECT_TRUE(fs::exists(top + "/" + p));
      } else {
        EXPECT_TRUE(fs::exists(source_dir() / p));
      }
    }
  }
  // The guide's links to its own sections lead to headings (named as the markdown viewers name
  // them: lower case, without punctuation, blanks as hyphens).
  std::set<std::string> anchors;
  int links = 0;
  const std::string guide_text = read_file((source_dir() / "docs/guide.md").string());
  for (const std::string& line : split_lines(guide_text)) {
    if (!line.starts_with("#")) continue;
    std::string anchor;
    for (char c : line.substr(line.find_first_not_of('#'))) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
        anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (c == ' ') {
        anchor += '-';
      }
    }
    anchors.insert(anchor.substr(anchor.find_first_not_of('-')));
  }
  for (std::size_t at = guide_text.find("](#"); at != std::string::npos; at = guide_text.find("](#", at + 1), ++links) {
    const std::string target = guide_text.substr(at + 3, guide_text.find(')', at) - at - 3);
    EXPECT_TRUE(anchors.count(target)) << "a link to #" << target;
  }
  EXPECT_GT(links, 0);

  for (const char* script : {"run.sh", "test.sh", "tools/setup.sh"}) {
    EXPECT_EQ(fs::status(source_dir() / script).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  }

  if (!rscript_available()) GTEST_SKIP() << "Rscript is not installed: the R code of the guide was not run";
  // The trajectory code: the same projection with plain percentile intervals, and a projection of
  // every kind of target, each in a folder of its own beside the example's outputs.
  const std::string example = top + "/build/example";
  const std::string ctl = read_file(example + "/namibian-hake-projection.ctl");
  const std::string targets =
      "TAVENP-V4\n\"Targets per trial\"\nnamibian-hake-bootstrap.bio\n0\nPC 0\n0\n0 1 1\n7431\n"
      "1.0 FREL\n0.5 MSY\n1.0 YREL\nx2 1.0 FMSY\n100000 YABS\n%\n";
  for (const auto& [folder, text] : {std::pair<std::string, std::string>{"pc", replaced(ctl, "BC 1 ", "PC 0 ")},
                                     std::pair<std::string, std::string>{"targets", targets}}) {
    ASSERT_NE(text, ctl) << folder;
    fs::create_directories(example + "/" + folder);
    fs::copy_file(example + "/namibian-hake-bootstrap.bio", example + "/" + folder + "/namibian-hake-bootstrap.bio");
    std::ofstream(example + "/" + folder + "/namibian-hake-projection.ctl") << text;
    const shell_result r = shell(example + "/" + folder, shell_quoted(TAVENP_EXE) + " namibian-hake-projection.ctl",
                                 dir_ + "/" + folder);
    ASSERT_EQ(r.status, 0) << folder << "\n" << r.out << r.err;
  }
  write("rdata-checks.R", rdata_checks);
  const shell_result checked =
      shell(example, "Rscript " + shell_quoted(dir_ + "/rdata-checks.R"), dir_ + "/rdata-checks");
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out, "all checks hold\n") << checked.err;

  const block* code = nullptr;  // the R block of section 9, the one that reads a trajectory file
  for (const block& b : guide) {
    if (b.kind == "r" && b.text.starts_with("prb <- ")) code = &b;
  }
  ASSERT_NE(code, nullptr);
  ASSERT_EQ(code->folder, "build/example");
  write("prb-shares.R", code->text);
  write("cross-checks.R", cross_checks);
  const shell_result r = shell(example, "Rscript " + shell_quoted(dir_ + "/cross-checks.R") + " " +
                                            shell_quoted(dir_ + "/prb-shares.R"),
                               dir_ + "/cross-checks");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "all checks hold\n") << r.err;
}

// The shipped examples have stems of their own: the outputs of each are named after its stem
// (a fit's .rdat and a projection's .rdat alike), so two examples of one stem would overwrite each
// other's files in the folder they run in.
TEST(Examples, NoTwoShareAStem) {
  std::map<std::string, std::string> stems;
  for (const auto& entry : fs::directory_iterator(source_dir() / "examples")) {
    const std::string name = entry.path().filename().string();
    const auto [at, added] = stems.emplace(entry.path().stem().string(), name);
    EXPECT_TRUE(added) << name << " and " << at->second << " write outputs of the same names";
  }
  EXPECT_GE(stems.size(), 3u);
}

// ./run.sh, run twice in a tree whose build/example already holds files of the user's (as the
// guide's sections 9 and 10 leave them there), keeps every one of them as it was; taven.sum, to
// which the example runs append, keeps its earlier lines and gains two a run. The files that
// run.sh names at its end exist. Its build steps are left out (tools/setup.sh and cmake do
// nothing here; the programs are the test build's), and the bootstrap example is cut to 6 trials
// to keep the runs short.
TEST_F(Guide, RunShKeepsTheUsersFilesInTheExampleFolder) {
  const std::string top = make_tree();
  for (const auto& entry : fs::directory_iterator(top + "/examples")) {
    const std::string path = entry.path().string();
    if (read_file(path).starts_with("BOT")) {
      const std::string shorter = edited_file(path, {{5, "6  90"}});
      std::ofstream(path) << shorter;
    }
  }
  fs::copy_file(source_dir() / "run.sh", top + "/run.sh");
  std::string configured;  // what the stub of cmake prints
#ifdef TAVENPW_EXE
  fs::create_symlink(TAVENPW_EXE, top + "/build/release/tavenpw");
#else
  configured = "echo '-- Qt 6 Widgets not found: tavenpw is not built, only the console programs'\n";
#endif
  write("tree/tools/setup.sh", "#!/bin/sh\nexit 0\n");
  write("stubs/cmake", "#!/bin/sh\n" + configured + "exit 0\n");
  for (const std::string script : {"tree/run.sh", "tree/tools/setup.sh", "stubs/cmake"}) {
    fs::permissions(dir_ + "/" + script, fs::perms::owner_all, fs::perm_options::add);
  }

  const std::string example = top + "/build/example";
  const std::map<std::string, std::string> users = {
      {"prb-shares.R", "prb <- \"namibian-hake-projection.prb\"\n"},
      {"hake-seed2.inp", "an input file of the user's\n"},
      {"hake-seed2.log", "a console log\n"},
      {"namibian-hake-notes.txt", "notes beside the example\n"},
      {"runs/hake.ctl", "a control file in a folder of the user's\n"},
  };
  for (const auto& [name, text] : users) write("tree/build/example/" + name, text);
  const std::string earlier_summary = "a line of an earlier run\n";
  write("tree/build/example/taven.sum", earlier_summary);

  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE("run " + std::to_string(n) + " of run.sh");
    const shell_result r =
        shell(top, "PATH=" + shell_quoted(dir_ + "/stubs") + ":\"$PATH\" ./run.sh", dir_ + "/run-sh");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const auto& [name, text] : users) {
      EXPECT_TRUE(fs::exists(example + "/" + name)) << name;
      EXPECT_EQ(read_file(example + "/" + name), text) << name;
    }
    const std::string summary = read_file(example + "/taven.sum");
    EXPECT_TRUE(summary.starts_with(earlier_summary)) << summary;
    EXPECT_EQ(split_lines(summary).size(), 1u + 2u * n) << summary;  // a line for the fit and the bootstrap
    // The words of run.sh's closing lines (after the programs' output and a blank line) that name
    // files: paths, and names in the example folder.
    const std::size_t blank = r.out.rfind("\n\n");
    ASSERT_NE(blank, std::string::npos) << r.out;
    int named = 0;
    std::istringstream words(r.out.substr(blank + 2));
    for (std::string word; words >> word;) {
      while (!word.empty() && (word.front() == '(' || word.front() == '"')) word.erase(0, 1);
      while (!word.empty() && std::string(")\",:?").find(word.back()) != std::string::npos) word.pop_back();
      const std::size_t dot = word.rfind('.');
      if (word.starts_with("/")) {
        EXPECT_TRUE(fs::exists(word)) << word;
        ++named;
      } else if (dot != std::string::npos && dot > 0 && dot + 1 < word.size() && std::isalpha(word[dot + 1])) {
        EXPECT_TRUE(fs::exists(example + "/" + word)) << word;
        ++named;
      }
    }
    EXPECT_GE(named, 7) << r.out;
  }
}

// The line-4 examples of the guide: which files a fit and a bootstrap of the shipped examples
// write, whether a second run asks before it replaces the report, and what verbosity 0 leaves on
// the screen.
TEST_F(Guide, VerbosityCodeSwitchesTheFilesAndTheQuestion) {
  const std::string examples = (source_dir() / "examples").string() + "/";
  struct code_case {
    const char* code;
    bool bootstrap;
    std::set<std::string> files;  // besides the input file
    bool asks;                    // before replacing the report on a second run
  };
  const code_case cases[] = {
      {"-112", false, {"h.fit", "h.prn", "h.rdat", "taven.sum"}, false},
      {"250", false, {"h.fit", "h.prn", "h.rdat", "taven.sum"}, false},
      {"12", false, {"h.fit", "h.prn", "taven.sum"}, true},
      {"102", false, {"h.fit", "h.rdat"}, true},
      {"2", false, {"h.fit"}, true},
      {"-112", true, {"h.bot", "h.det", "h.bio", "h.rdatb", "taven.sum"}, false},
      {"250", true, {"h.bot", "h.det", "h.bio", "h.rdatb", "taven.sum"}, false},
      {"2", true, {"h.bot", "h.det", "h.bio"}, true},
  };
  for (const code_case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.bootstrap ? " bootstrap" : " fit"));
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    const std::string input = examples + (c.bootstrap ? "namibian-hake-bootstrap.inp" : "namibian-hake.inp");
    std::map<int, std::string> lines = {{4, c.code}};
    if (c.bootstrap) lines[5] = "6  90";  // six trials
    write("h.inp", edited_file(input, lines));
    const result first = run({"h.inp"});
    ASSERT_EQ(first.status, 0) << first.output;
    std::set<std::string> expected = c.files;
    expected.insert("h.inp");
    EXPECT_EQ(files_in_run_directory(), expected);
    const bool quiet = std::string(c.code) == "250";
    EXPECT_EQ(first.output.find(c.bootstrap ? "Tr:" : "R:") == std::string::npos, quiet) << first.output;
    EXPECT_EQ(first.output.find("TITLE: ") != std::string::npos, !quiet);  // verbosity 2
    const result second = run({"h.inp"});
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output.find("WARNING: Overwrite file ") != std::string::npos, c.asks) << second.output;
    if (c.files.count("taven.sum")) {
      EXPECT_EQ(split_lines(read_file(dir_ + "/taven.sum")).size(), 3u);  // header and one line per run
    }
  }
}

// The question of section 5 is what a rerun of the shipped bootstrap in build/example/ asks, with
// the source tree at /home/me/taven: the same earlier files, named by their paths in that folder.
// (The rerun here takes six trials: the question does not depend on their number.)
TEST_F(Guide, ReplaceQuestionSampleIsWhatARerunOfTheBootstrapAsks) {
  const std::string guide = read_file((source_dir() / "docs/guide.md").string());
  const std::string begin = "```text\nNOTE:  Replacing the report";
  const std::size_t from = guide.find(begin);
  ASSERT_NE(from, std::string::npos);
  const std::size_t start = from + begin.find('\n') + 1;
  const std::string sample = guide.substr(start, guide.find("```\n", start) - start);

  const std::string top = dir_ + "/taven";
  const std::string example = top + "/build/example";
  fs::create_directories(example);
  std::ofstream(example + "/namibian-hake-bootstrap.inp")
      << edited_file((source_dir() / "examples/namibian-hake-bootstrap.inp").string(), {{5, "6  90"}});
  const std::string command = shell_quoted(TAVEN_EXE) + " namibian-hake-bootstrap.inp";
  ASSERT_EQ(shell(example, command, dir_ + "/first").status, 0);
  const shell_result rerun = shell(example, command, dir_ + "/rerun");
  ASSERT_EQ(rerun.status, 0) << rerun.err;
  // The prompt's line ends with a blank that the guide's block does not keep.
  std::string asked;
  for (const std::string& line : split_lines(rerun.out)) asked += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  EXPECT_NE(asked.find("\n" + replaced(sample, "/home/me/taven", top)), std::string::npos) << asked << sample;
}

// The example commands of a markdown text: every line of its code blocks but R code and shown
// output (fenced blocks, and blocks indented by four blanks after an empty line) and every inline
// code span, each split into commands at "&&", "||", ";" and "|". Each comes with the folder it
// runs in: a code block starts at the top of the tree and follows its "cd" commands; an inline
// command runs in the same notional folder.
struct example_command {
  std::string folder;
  std::string words;
  int line = 0;
};

std::vector<example_command> example_commands(const std::string& markdown) {
  std::vector<std::pair<std::string, int>> code;  // command lines with their line numbers
  std::vector<std::pair<std::string, int>> spans;
  std::vector<int> block_starts;                  // indices into code where a block starts
  const std::vector<std::string> lines = split_lines(markdown);
  bool fenced = false, skipped = false, indented = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const int number = static_cast<int>(n) + 1;
    if (line.starts_with("```")) {
      if (!fenced) {
        const std::string language = line.substr(3);
        skipped = language == "r" || language == "text";
        block_starts.push_back(static_cast<int>(code.size()));
      }
      fenced = !fenced;
      continue;
    }
    if (fenced) {
      if (!skipped) code.emplace_back(line, number);
      continue;
    }
    const bool four_blanks = line.starts_with("    ");
    if (four_blanks && (indented || (n > 0 && lines[n - 1].empty()))) {
      if (!indented) block_starts.push_back(static_cast<int>(code.size()));
      indented = true;
      code.emplace_back(line, number);
      continue;
    }
    indented = false;
    for (std::size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at + 1)) {
      const std::size_t end = line.find('`', at + 1);
      if (end == std::string::npos) break;
      spans.emplace_back(line.substr(at + 1, end - at - 1), number);
      at = end;
    }
  }
  std::vector<example_command> commands;
  auto split = [&](const std::string& text, int number, std::string& folder) {
    std::string rest = text;
    const std::size_t comment = rest.find(" #");
    if (comment != std::string::npos) rest.erase(comment);
    for (const char* separator : {"&&", "||", ";", "|"}) rest = replaced(rest, separator, "\n");
    for (std::string part : split_lines(rest)) {
      std::istringstream words(part);
      std::string first, second;
      words >> first >> second;
      if (first == "do" || first == "then") {
        first = second;
        part = part.substr(part.find(second));
      }
      if (first == "cd") {
        folder = (fs::path(folder) / second).lexically_normal().string();
      } else if (!first.empty()) {
        commands.push_back({folder, part, number});
      }
    }
  };
  for (std::size_t b = 0; b < block_starts.size(); ++b) {
    std::string folder = ".";
    const std::size_t end = b + 1 < block_starts.size() ? block_starts[b + 1] : code.size();
    for (std::size_t c = block_starts[b]; c < end; ++c) split(code[c].first, code[c].second, folder);
  }
  for (const auto& [text, number] : spans) {
    std::string folder = ".";
    split(text, number, folder);
  }
  return commands;
}

// Every command of the guide that runs taven, tavenp or tavenpw on a file names the file it reads:
// taven's input file (taven.inp when none is given, the name ending in .inp), tavenp's control
// file (tavenp.ctl when none is given, ".ctl" added to a name without it). Their outputs are named
// after the stem, the name without that extension, in the file's folder: two different files of
// one stem in one folder, such as hake.inp and hake.ctl, write outputs of the same names (both
// write hake.rdat). A name made by the shell ($run.inp) and a call for help are left out.
TEST(Examples, GuideCommandsInOneFolderHaveStemsOfTheirOwn) {
  std::map<std::string, std::map<std::string, int>> files_of_stem;  // folder/stem: file, line
  int commands = 0;
  for (const example_command& c : example_commands(read_file((source_dir() / "docs/guide.md").string()))) {
    std::istringstream words(c.words);
    std::string program;
    words >> program;
    program = fs::path(program).filename().string();
    if (program != "taven" && program != "tavenp" && program != "tavenpw") continue;
    std::string argument;
    bool help = false;
    for (std::string w; words >> w;) {
      help = help || w == "--help" || w == "-help" || w == "/help";
      if (argument.empty() && !w.starts_with("<") && !w.starts_with(">") && !w.starts_with("2>") && !w.starts_with("-"))
        argument = w;
    }
    if (help || argument.find('$') != std::string::npos) continue;
    std::string file, stem;
    if (program == "taven") {
      file = argument.empty() ? "taven.inp" : argument;
      std::string extension = fs::path(file).extension().string();
      for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      ASSERT_EQ(extension, ".inp") << "line " << c.line << ": " << c.words;
      stem = file.substr(0, file.size() - 4);
    } else {
      file = argument.empty() ? "tavenp.ctl" : argument;
      if (!file.ends_with(".ctl")) file += ".ctl";
      stem = file.substr(0, file.size() - 4);
    }
    ++commands;
    const std::string where = (fs::path(c.folder) / stem).lexically_normal().string();
    files_of_stem[where].emplace((fs::path(c.folder) / file).lexically_normal().string(), c.line);
  }
  EXPECT_GE(commands, 10);
  for (const auto& [stem, files] : files_of_stem) {
    if (files.size() < 2) continue;
    std::string named;
    for (const auto& [file, line] : files) named += " " + file + " (line " + std::to_string(line) + ")";
    ADD_FAILURE() << "files of the stem " << stem << ":" << named;
  }
}

// The shell status of a child's end: its exit status, or 128 + the signal that ended it.
int shell_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// The guide's read.table(file, header = TRUE) on the files of runs stopped part-way: a bootstrap's
// detail file gives one row for each trial kept, a grid of shapes' .gen file one row for each fit
// made; the stop's reason ends each file (after a "#") and the report (as it stands).
TEST_F(Guide, StoppedRunsFilesReadInR) {
  if (!rscript_available()) GTEST_SKIP() << "Rscript is not installed";
  const std::string examples = (source_dir() / "examples").string() + "/";
  struct stopped_case {
    const char* what;
    std::string input;
    const char* report;
    const char* table;
    const char* progress;  // a console line begun for each step of the run
    std::size_t steps;     // shown when the run is interrupted
    const char* first_column;
  };
  const stopped_case cases[] = {
      {"bootstrap", read_file(examples + "namibian-hake-bootstrap.inp"), "hake.bot", "hake.det", "Tr:", 12, "trial"},
      {"grid of shapes", edited_file(examples + "namibian-hake.inp", {{3, "GENGRID YLD SSE 10 80 5 8d0"}}), "hake.fit",
       "hake.gen", "Fitting generalized model with exponent", 3, "exponent"},
  };
  for (const stopped_case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    write("hake.inp", c.input);
    const std::string console = dir_ + ".console";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // SIGINT acts as at a terminal, whatever the test runner's setting.
      signal(SIGINT, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const int in = open("/dev/null", O_RDONLY), out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || chdir(dir_.c_str()) != 0) _exit(99);
      setenv("SOURCE_DATE_EPOCH", "0", 1);
      execl(TAVEN_EXE, TAVEN_EXE, "hake.inp", static_cast<char*>(nullptr));
      _exit(98);
    }
    auto steps_shown = [&] {
      std::size_t n = 0;
      for (const std::string& line : split_lines(read_file(console))) n += line.starts_with(c.progress);
      return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (steps_shown() < c.steps && std::chrono::steady_clock::now() < deadline &&
           !taven::test_support::child_has_ended(pid)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGINT);
    int raw = 0;
    waitpid(pid, &raw, 0);
    ASSERT_EQ(shell_status(raw), 130) << read_file(console);

    const std::string reason = " FATAL: The run was interrupted by SIGINT; the files of this run are incomplete.";
    const std::vector<std::string> report = split_lines(read_file(dir_ + "/" + c.report));
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), reason);
    const std::vector<std::string> table = split_lines(read_file(dir_ + "/" + c.table));
    ASSERT_GE(table.size(), 3u);
    EXPECT_EQ(table.back(), "#" + reason);
    std::size_t kept = 0;  // the lines of whole rows, between the header and the reason
    for (std::size_t n = 1; n + 1 < table.size(); ++n) {
      EXPECT_FALSE(table[n].starts_with("#")) << table[n];
      ++kept;
    }
    EXPECT_GE(kept, c.steps - 1);
    const result read = run_r("read.R", std::string("x <- read.table('") + c.table + "', header = TRUE)\n" +
                                            "cat(nrow(x), names(x)[1], '\\n')\n" +
                                            "if (names(x)[1] == 'trial') cat(identical(x$trial, seq_len(nrow(x))), '\\n')\n");
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, std::to_string(kept) + " " + c.first_column + " \n" +
                               (std::string(c.first_column) == "trial" ? "TRUE \n" : ""));
  }
}

// The guide's runs side by side (section 14) on its inputs give the same files as the same runs one
// by one (the date fixed by SOURCE_DATE_EPOCH, the elapsed time aside), and one summary file of one
// header and one line for each run.
TEST_F(Guide, RunsSideBySideGiveWhatRunsOneByOneGive) {
  const std::string top = make_tree();
  const std::vector<block> blocks = marked_blocks(read_file((source_dir() / "docs/guide.md").string()), "docs/guide.md");
  const auto side_by_side =
      std::find_if(blocks.begin(), blocks.end(), [](const block& b) { return b.kind == "sh" && b.text.find("xargs -0") != std::string::npos; });
  ASSERT_NE(side_by_side, blocks.end());
  write("side-by-side.sh", side_by_side->text);
  const shell_result r = shell(top, "SOURCE_DATE_EPOCH=0 bash -e " + shell_quoted(dir_ + "/side-by-side.sh"), dir_ + "/side-by-side");
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::string folder = top + "/build/models";
  std::vector<std::string> inputs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".inp") inputs.push_back(entry.path().filename().string());
  }
  ASSERT_GE(inputs.size(), 3u);
  // The files of the runs, the elapsed time and the processor time of the R data files masked.
  auto outputs = [&] {
    std::map<std::string, std::string> texts;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".inp") continue;
      std::string text = normalized(read_file(entry.path().string()), folder);
      const std::string cpu_time = "cpu.time=structure(\n";
      const std::size_t at = text.find(cpu_time);
      if (at != std::string::npos) {
        const std::size_t from = at + cpu_time.size();
        text.replace(from, text.find('\n', from) - from, "(masked)");
      }
      texts[name] = text;
    }
    return texts;
  };
  const std::map<std::string, std::string> together = outputs();

  const std::vector<std::string> summary = split_lines(together.at("taven.sum"));
  ASSERT_EQ(summary.size(), inputs.size() + 1) << together.at("taven.sum");
  EXPECT_TRUE(summary[0].starts_with("day month year time inpfile")) << summary[0];
  std::set<std::string> summarized;
  for (std::size_t n = 1; n < summary.size(); ++n) {
    const std::vector<std::string> f = fields_of(summary[n]);
    ASSERT_EQ(f.size(), 32u) << summary[n];
    summarized.insert(fs::path(f[4]).filename().string());
  }
  EXPECT_EQ(summarized, std::set<std::string>(inputs.begin(), inputs.end()));

  for (const auto& [name, text] : together) fs::remove(folder + "/" + name);
  std::string one_by_one;
  for (const std::string& input : inputs) {
    const std::string stem = input.substr(0, input.size() - 4);
    one_by_one += "SOURCE_DATE_EPOCH=0 ../release/taven " + input + " > " + stem + ".log 2>&1\n";
  }
  write("one-by-one.sh", one_by_one);
  const shell_result s = shell(folder, "bash -e " + shell_quoted(dir_ + "/one-by-one.sh"), dir_ + "/one-by-one");
  ASSERT_EQ(s.status, 0) << s.out << s.err;
  std::map<std::string, std::string> apart = outputs();
  EXPECT_EQ(together.size(), apart.size());
  for (const auto& [name, text] : together) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(apart.count(name));
    if (name == "taven.sum") {
      std::vector<std::string> a = split_lines(text), b = split_lines(apart.at(name));
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_EQ(a, b);  // the lines come in the order in which the runs ended
    } else {
      EXPECT_EQ(text, apart.at(name));
    }
  }
}

// run.sh and test.sh build with CMAKE_BUILD_PARALLEL_LEVEL jobs and test.sh runs CTEST_PARALLEL_LEVEL
// tests at once, as CMake and CTest read them; unset or empty, one job per core (nproc). cmake,
// ctest and tools/setup.sh are stubs that note how they were called.
TEST_F(Guide, BuildScriptsTakeTheirJobsFromCMakesVariables) {
  const std::string top = make_tree();
  for (const char* script : {"run.sh", "test.sh"}) fs::copy_file(source_dir() / script, top + "/" + script);
  fs::create_directories(top + "/build/test");
  write("tree/tools/setup.sh", "#!/bin/sh\nexit 0\n");
  const std::string calls = dir_ + "/calls";
  for (const char* tool : {"cmake", "ctest"}) {
    write(std::string("stubs/") + tool, std::string("#!/bin/sh\necho ") + tool + " \"$@\" >> " + shell_quoted(calls) + "\n");
  }
  for (const std::string script : {"tree/run.sh", "tree/test.sh", "tree/tools/setup.sh", "stubs/cmake", "stubs/ctest"}) {
    fs::permissions(dir_ + "/" + script, fs::perms::owner_all, fs::perm_options::add);
  }
  const shell_result cores = shell(top, "nproc", dir_ + "/nproc");
  const std::string nproc = split_lines(cores.out).at(0);

  struct jobs_case {
    const char* environment;  // for env(1), after the two variables are unset
    std::string build, tests;
  };
  const jobs_case cases[] = {
      {"", nproc, nproc},
      {"CMAKE_BUILD_PARALLEL_LEVEL=3 CTEST_PARALLEL_LEVEL=5", "3", "5"},
      {"CMAKE_BUILD_PARALLEL_LEVEL= CTEST_PARALLEL_LEVEL=", nproc, nproc},
      {"CMAKE_BUILD_PARALLEL_LEVEL=2", "2", nproc},
      {"CTEST_PARALLEL_LEVEL=1", nproc, "1"},
  };
  // The number after "-j" in the noted call of `tool` that holds `word`.
  auto jobs = [&](const std::string& tool, const std::string& word) {
    for (const std::string& line : split_lines(read_file(calls))) {
      std::vector<std::string> f = fields_of(line);
      if (f.empty() || f[0] != tool || std::find(f.begin(), f.end(), word) == f.end()) continue;
      const auto j = std::find(f.begin(), f.end(), "-j");
      return j != f.end() && j + 1 != f.end() ? *(j + 1) : std::string("(none)");
    }
    return std::string("(no call)");
  };
  for (const jobs_case& c : cases) {
    SCOPED_TRACE(c.environment);
    const std::string env = "env -u CMAKE_BUILD_PARALLEL_LEVEL -u CTEST_PARALLEL_LEVEL " + std::string(c.environment) +
                            " PATH=" + shell_quoted(dir_ + "/stubs") + ":\"$PATH\" ";
    fs::remove(calls);
    const shell_result run_sh = shell(top, env + "./run.sh --help", dir_ + "/run-sh");
    ASSERT_EQ(run_sh.status, 0) << run_sh.out << run_sh.err;
    EXPECT_EQ(jobs("cmake", "--build"), c.build);
    fs::remove(calls);
    const shell_result test_sh = shell(top, env + "./test.sh", dir_ + "/test-sh");
    ASSERT_EQ(test_sh.status, 0) << test_sh.out << test_sh.err;
    EXPECT_EQ(jobs("cmake", "--build"), c.build);
    EXPECT_EQ(jobs("ctest", "--output-on-failure"), c.tests);
  }
}

}  // namespace

// End-to-end tests of taven's input side: the help switch and its sample file, the command line,
// every fatal input message with its exact text and status 1, the settings file and the small-K
// question at the end of console input. Each test runs the built program in a fresh directory
// with standard input from /dev/null (or from a prepared answer file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/run_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace run_support;

// True when `output` is `input_phase` followed by the output of the estimation: the input was
// read to its end and the run went on to fit (every fit run reports its elapsed time).
::testing::AssertionResult reached_estimation(const std::string& output, const std::string& input_phase) {
  // The input phase must be an exact prefix: comparing only input_phase.size() characters at
  // position 0 means any extra text printed before the estimation fails here. For example, banner
  // + "NOTE: ...\n" passes only if the output starts with exactly those bytes.
  if (output.compare(0, input_phase.size(), input_phase) != 0)
    return ::testing::AssertionFailure() << "output does not begin with the input phase:\n" << output;
  // The search starts where the prefix ends, so an "Elapsed time" inside the input phase cannot
  // count. The leading newline requires the phrase to begin a line of its own.
  if (output.find("\nElapsed time: ", input_phase.size()) == std::string::npos)
    return ::testing::AssertionFailure() << "the run did not reach the estimation:\n" << output;
  return ::testing::AssertionSuccess();
}

// A fixture of tests/data/input with lines replaced (numbered from 1); `keep` >= 0 keeps only
// that many lines.
std::string edited(const std::string& fixture, const std::map<int, std::string>& changes, int keep = -1,
                   const char* line_end = "\n") {
  // The path is built from the TAVEN_TEST_DATA directory given at build time. The default keep of
  // -1 keeps every line, so edited("base.inp", {}) yields the fixture unchanged with "\n" line
  // ends.
  return edited_file(std::string(TAVEN_TEST_DATA) + "/input/" + fixture, changes, keep, line_end);
}

class TavenInput : public program_test {
 protected:
  // Each test is given its own directory under the system temporary directory, named from this
  // pattern, which program_test receives; run() then starts the program there.
  TavenInput() : program_test((fs::temp_directory_path() / "taven_input_XXXXXX").string()) {}
};

// The help text is compared byte for byte after the banner, including the two empty lines before
// and after it.
const std::string help_text =
    "\n"
    "\n"
    "                          TAVEN HELP\n"
    "       A sample input file has been written to 'sample.inp'.\n"
    "       Examine and edit it with any ASCII editor.\n"
    "       Numerical values in sample.inp are recommended defaults.\n"
    "       Type 'taven sample.inp' (no quotes) to run it.\n"
    "       Then examine the output file 'sample.fit'.\n"
    "\n"
    "\n";

TEST_F(TavenInput, HelpWritesTheSampleFileWhichReadsBack) {
  const std::string golden = read_file(std::string(TAVEN_TEST_DATA) + "/input/sample.inp");
  for (const char* help : {"--help", "/help", "-help", "-help  "}) {
    SCOPED_TRACE(help);
    // The directory is rebuilt for each spelling, so the count of one entry below sees only this
    // run's files.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    // An existing sample.inp is replaced without a question; with standard input from /dev/null, a
    // question would find no answer and the run would not end with status 0.
    write("sample.inp", "an old file that is replaced without a question\n");
    const result r = run({help});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, banner + help_text);
    // The written sample must equal the checked-in copy exactly.
    EXPECT_EQ(read_file(dir_ + "/sample.inp"), golden);
    // Exactly one entry remains, so the help writes no file besides sample.inp.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  }
  // The sample just written is then run as input: status 0 and the estimation reached show that
  // the file reads back. Its title line is echoed as the TITLE note.
  const result back = run({"sample.inp"});
  EXPECT_EQ(back.status, 0);
  EXPECT_TRUE(reached_estimation(back.output, banner + "NOTE: Reading input file " + dir_ +
                                                  "/sample.inp\nTITLE: Put your run title here, within quotes, <=110 char\n\n"));
}

TEST_F(TavenInput, HelpStopsWhenTheSampleFileCannotBeCreated) {
  // A directory in the place of sample.inp makes the open fail; the message carries the system's
  // reason text, here "Is a directory".
  fs::create_directory(dir_ + "/sample.inp");
  const result r = run({"--help"});
  EXPECT_EQ(r.status, 1);
  // The file is opened first: no help text, only the reason.
  EXPECT_EQ(r.output, banner + " FATAL: Cannot open file sample.inp: Is a directory\n");
}

TEST_F(TavenInput, InputFileNamesOnTheCommandLine) {
  // No argument: taven.inp in the current directory.
  const result missing = run({});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, banner +
                                "NOTE: No input file specified -- assuming 'taven.inp'.\n"
                                "FATAL: Input file \"taven.inp\" not found in this directory.\n"
                                "NOTE:  Give a valid filename on command line (or use drag and drop).\n"
                                "       Use \"taven -help\" to obtain a sample input file.\n");
  // An unedited copy of base.inp as taven.inp is found, and the run goes on past the note to the
  // estimation.
  write("taven.inp", edited("base.inp", {}));
  const result found = run({});
  EXPECT_EQ(found.status, 0);
  EXPECT_TRUE(reached_estimation(found.output, banner + "NOTE: No input file specified -- assuming 'taven.inp'.\n"));

  // A name with a folder and an upper-case ".INP" extension is accepted, and a second argument
  // does not stop the run. Only the banner is required as the prefix here.
  write("sub/Run.INP", edited("base.inp", {}));
  EXPECT_TRUE(reached_estimation(run({"sub/Run.INP", "allruns"}).output, banner));

  // A name with no extension that does not exist gets the not-found message, which shows the name
  // as typed rather than its full path.
  const result wrong = run({"sub/Run"});
  EXPECT_EQ(wrong.output, banner + "FATAL: Input file \"sub/Run\" not found in this directory.\n"
                                   "NOTE:  Give a valid filename on command line (or use drag and drop).\n"
                                   "       Use \"taven -help\" to obtain a sample input file.\n");
  // run.txt exists, so the extension check is reached; unlike the not-found message, this one
  // shows the file's full path under dir_.
  write("run.txt", edited("base.inp", {}));
  const result extension = run({"run.txt"});
  EXPECT_EQ(extension.status, 1);
  EXPECT_EQ(extension.output,
            banner + "FATAL: Input file \"" + dir_ + "/run.txt\" does not have required file extension \".inp\".\n");
  // "-HELP" is not the help switch: the run fails with status 1, and the check below shows that no
  // sample file is written.
  EXPECT_EQ(run({"-HELP"}).status, 1);
  EXPECT_FALSE(fs::exists(dir_ + "/sample.inp"));
}

// A second argument that is empty or all blanks is no name: the summary line goes to taven.sum
// in the input file's folder, never to a hidden ".sum".
TEST_F(TavenInput, BlankSummaryFileArgumentIsNotGiven) {
  write("sub/run.inp", edited("base.inp", {{4, "10"}}));
  int runs = 0;
  // The empty string and a run of three blanks are both tried in the same directory, so the second
  // run appends to the file the first made.
  for (const char* blank : {"", "   "}) {
    SCOPED_TRACE(std::string("\"") + blank + "\"");
    EXPECT_EQ(run({"sub/run.inp", blank}).status, 0);
    ++runs;
    // After run n the file has 1 + n lines: the header is written once and each run adds one line.
    // After the second run, for example, there are 3 lines.
    EXPECT_EQ(split_lines(read_file(dir_ + "/sub/taven.sum")).size(), 1u + runs);  // a header and a line a run
    // No name in either folder may begin with '.', so the blank argument was not turned into a
    // hidden ".sum".
    for (const std::string& folder : {dir_, dir_ + "/sub"})
      for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

TEST_F(TavenInput, WindowsLineEndsReadTheSame) {
  write("crlf.inp", edited("base.inp", {{4, "2"}}, -1, "\r\n"));
  const result r = run({"crlf.inp"});
  EXPECT_EQ(r.status, 0);
  // The title is echoed with no carriage return before the newlines, so the CR is dropped before
  // the value is stored.
  EXPECT_TRUE(reached_estimation(r.output, banner + "NOTE: Reading input file " + dir_ + "/crlf.inp\nTITLE: Input test run\n\n"));
}

TEST_F(TavenInput, EveryFatalInputMessage) {
  // Each case has a fixture name, its line replacements, a keep count (-1 for all lines, 0 for an
  // empty file, n for the first n lines) and the exact output expected after the banner.
  struct Case {
    const char* fixture;
    std::map<int, std::string> changes;
    int keep;
    std::string message;  // {file} stands for the input file's full name
  };
  // This is the shared start of the data-line messages; the line number and the reason follow it
  // in each case.
  const std::string wrong_data = "FATAL: Data error on line ";
  const Case cases[] = {
      // Lines 1 to 11.
      {"base.inp", {}, 0, "FATAL input error: run type -- input file, line 1 (character, length 3).\n"},
      {"base.inp", {{1, "taven-v7 layout"}}, -1,
       "\n\nFATAL: Input file appears to be in TAVEN 7.0 format. Use TAVEN version 7 (taven7.exe)\n"
       "       to analyze files in the new format.\n"},
      {"base.inp", {{1, "IRB"}}, -1,
       " FATAL: 'IRB' is bad value for program runtype (line 1 of {file}).\n"
       " Value should be 'FIT', 'BOT', or 'IRF'.\n"},
      {"base.inp", {}, 1, "FATAL input error: title - *.INP file, line 2 (character*110).\n"},
      {"base.inp", {{3, std::string(80, ' ') + "LOGISTIC YLD SSE"}}, -1,
       "FATAL input error: model type - input file, line 3, 1st value (char*8).\n"},
      {"base.inp", {{3, "LOGISTIC YLD"}}, -1,
       "FATAL input error: objective function type: *.INP, line 3, 2nd value (char*3).\n"},
      {"base.inp", {{3, "GENGRID YLD SSE 30 60 x 8"}}, -1,
       "FATAL input error: PosMin PosMax PosStept MinMaxFactor: *.INP, line 3, 3rd-7th values (3 integers, 1 real).\n"},
      {"base.inp", {{3, "GENFIT YLD SSE 30 60"}}, -1,
       "FATAL input error: PosMin PosMax PosStart MinMaxFactor: *.INP, line 3, 3rd-7th values (3 integers, 1 real).\n"},
      {"base.inp", {{3, "schaefer YLD SSE"}}, -1,
       "FATAL: Bad model type, 1st value on line 3 of input file.\n"
       "       Acceptable values are: LOGISTIC, LOGGRID, FOX, GENFIT, and GENGRID.\n"
       "       Value read from input file ({file}) is 'SCHAEFER'\n\n"},
      {"base.inp", {{3, "DELMORA 1 2 3"}}, -1, "FATAL input error: DELMORA parameters: line 3 of *.INP file.\n"},
      {"base.inp", {{3, "LOGISTIC CAT SSE"}}, -1,
       "FATAL: Bad conditioning type, 2nd value on line 3 of input file.\n"
       "       Use 'YLD' or 'EFT' to condition on yield or effort, respectively.\n"
       "       Value in input file ({file}) is 'CAT'.\n"
       "       (For TAVEN 3.x option 'CAT', use 'EFT'.)\n\n\n"},
      {"base.inp", {{3, "LOGISTIC eff SSE"}}, -1,
       "FATAL: Bad conditioning type, 2nd value on line 3 of input file.\n"
       "       Use 'YLD' or 'EFT' to condition on yield or effort, respectively.\n"
       "       Value in input file ({file}) is 'EFF'.\n"
       "       (For TAVEN 3.x option 'EFF', use 'YLD'.)\n\n\n"},
      {"base.inp", {{3, "FOX CPUE SSE"}}, -1,
       "FATAL: Bad conditioning type, 2nd value on line 3 of input file.\n"
       "       Use 'YLD' or 'EFT' to condition on yield or effort, respectively.\n"
       "       Value in input file ({file}) is 'CPU'.\n"},
      {"base.inp", {{3, "LOGISTIC YLD LMS"}}, -1,
       "FATAL: Bad objective function type, 3rd value on line 3 of input file.\n"
       "       Value read from file is 'LMS'.\n\n"},
      {"base.inp", {{3, "LOGISTIC YLD WTD"}}, -1,
       "FATAL: Bad objective function type, 3rd value on line 3 of input file.\n"
       "       Value read from file is ''.\n\n"},
      {"base.inp", {{1, "IRF"}, {3, "LOGISTIC YLD LAV"}}, -1,
       "FATAL: When using runtype IRF, objective function type of LAV is not allowed.\n"
       "       Objective function must be 'SSE'.\n"},
      {"base.inp", {{3, "GENGRID YLD SSE 5 60 5 8"}}, -1,
       "FATAL: Minimum Bmsy/K out of range (10 to 80) ({file}, line 3, field 3).\n"},
      {"base.inp", {{3, "GENGRID YLD SSE 30 95 5 8"}}, -1,
       "FATAL: Maximum Bmsy/K out of range (10 to 90) ({file}, line 3, field 4).\n"},
      {"base.inp", {{3, "GENFIT YLD SSE 30 60 95 8"}}, -1, "FATAL: PWRGUES out of range in subroutine read_data.\n"},
      {"base.inp", {{3, "GENGRID YLD SSE 10 90 2 8"}}, -1,
       "FATAL: Too many values in generalized-model grid search for exponent.  Maximum is 20\n"
       "  Please correct parameters on line 3 of input file {file}.\n"},
      {"base.inp", {{1, "BOT"}, {3, "GENGRID YLD SSE 30 60 5 8"}}, -1,
       "FATAL: 'GENGRID' model type can be used only with 'FIT' run type.\n"
       "  Please edit line 1 of input file {file} and try again.\n"},
      {"base.inp", {{4, "2.5"}}, -1, "FATAL input error: verbosity level: {file}, line 4 (integer needed).\n"},
      {"base.inp", {{5, "many"}}, -1,
       "FATAL input error: number of bootstrap runs -- input file, line 5 (integer < 1001).\n"},
      {"base.inp", {{6, "0 x"}}, -1, "FATAL input error: MC search parameters: *.INP, line 6 (2 integers).\n"},
      {"base.inp", {}, 6, "FATAL input error: conv. criterion #1: *.INP, line 7 (real needed).\n"},
      {"base.inp", {{8, "3d-8 eight"}}, -1,
       "FATAL input error: conv. criterion #2; nrestarts: *.INP, line 8 (real, integer).\n"},
      // The Fox model reads a step count on line 9: without it, line 10's 6d0 is taken for it.
      {"base.inp", {{3, "FOX YLD SSE"}, {9, "1d-4"}}, -1,
       "FATAL input error: conv. criterion for F; nsteps: *.INP,line 9 (real, integer).\n"},
      {"base.inp", {{10, "six"}}, -1, "FATAL input error: maximum F: *.INP,line 10 (real needed).\n"},
      {"base.inp", {{11, "none"}}, -1, "FATAL input error: penalty factor: *.INP, line 11 (real needed).\n"},
      // Lines 12 to 22.
      {"base.inp", {{12, "two"}}, -1, "FATAL input error: number of fisheries: {file}, line 12 (integer needed).\n"},
      {"base.inp", {{13, "1d0 x"}}, -1, "FATAL input error: series weights: {file}, line 13 (2 reals needed).\n"},
      {"base.inp", {{14, "half"}}, -1, "FATAL input error: guess for B1-ratio: *.INP, line 14 (real needed).\n"},
      {"base.inp", {{15, "x"}}, -1, "FATAL input error: guess for MSY: *.INP, line 15 (real needed).\n"},
      {"base.inp", {{16, "x"}}, -1, "FATAL input error: guess for K: {file}, line 16 (real).\n"},
      {"base.inp", {{17, "0.8 x"}}, -1, "FATAL input error: guesses for q: {file}, line 17 (2 reals needed).\n"},
      {"base.inp", {{18, "1 1 1 1 x"}}, -1,
       "FATAL input error: flags: {file}, line 18 (5 values [1 or 0] needed).\n"},
      {"base.inp", {{19, "1d6 x"}}, -1, "FATAL input error: MSY constraints: *.INP, line 19 (2 reals needed).\n"},
      {"base.inp", {{20, "x"}}, -1, "FATAL input error: K constraints: *.INP, line 20 (2 reals needed).\n"},
      {"base.inp", {{21, "1.5"}}, -1, "FATAL input error: random number seed: *.INP, line 21 (integer needed).\n"},
      {"base.inp", {{22, "x"}}, -1, "FATAL input error: number of years: *.INP, line 22 (integer needed).\n"},
      {"grid.inp", {{14, "0.5d0"}}, -1,
       "FATAL input error: guess for B1-ratio, nsteps for B1/K: *.INP, line 14 (real, integer).\n"},
      {"grid.inp", {{15, "1.2d7 x"}}, -1,
       "FATAL input error: guess for MSY, nsteps for MSY: *.INP, line 15 (real, integer).\n"},
      {"grid.inp", {{16, "x 6"}}, -1,
       "FATAL input error: guess for K, nsteps for K: *.INP, line 16 (real, integer).\n"},
      {"grid.inp", {{17, "0.8 7.5"}}, -1,
       "FATAL input error: guess for q(1), nsteps for q(1): *.INP, line 17 (reals, integer).\n"},
      {"base.inp", {{12, "11"}}, -1,
       "FATAL: The number 11 is invalid for number of data series.\n"
       " Number must be between 1 and 10 (line 12 of {file}).\n"},
      {"base.inp", {{12, "0"}}, -1,
       "FATAL: The number  0 is invalid for number of data series.\n"
       " Number must be between 1 and 10 (line 12 of {file}).\n"},
      {"grid.inp", {{12, "2"}}, -1,
       "FATAL: The number  2 is invalid for number of data series.\n"
       " Number must be 1 when DELMORA or LOGGRID model type is chosen (line 12 of {file}).\n"},
      {"base.inp", {{22, "251"}}, -1,
       "FATAL input error: number of years given is   251\n The maximum allowed is   250\n"},
      {"base.inp", {{22, "0"}}, -1,
       "FATAL input error: number of years given is     0\n The minimum allowed is     1\n"},
      // Series blocks.
      {"base.inp", {}, 22, " Data error: fishery # 1: {file}, line 23\n"},
      {"base.inp", {}, 28, " Data error: fishery # 2: {file}, line 29\n"},
      {"base.inp", {{31, "1962 x"}}, -1, " Data error: fishery # 2: {file}, line 31\n"},
      {"base.inp", {{29, "x1"}}, -1,
       "FATAL: Input error on line 29 of input file {file}.\n"
       "       'X1' is bad value for series type, data series 2.\n"
       "       Allowable values are: CE, CC, B0, B1, B2, I0, I1, or I2.\n"},
      {"base.inp", {{24, "CE"}, {25, "1961 0 5"}}, -1,
       wrong_data + "25 of input file {file}.\n       When effort is zero, catch must be zero.\n"},
      {"base.inp", {{24, "CE"}, {26, "1962 10 0"}}, -1,
       wrong_data + "26 of input file {file}.\n"
                    "       When effort is nonzero, catch must not be zero. CPUE=0 not allowed.\n"},
      {"base.inp", {{3, "LOGISTIC EFT SSE"}, {24, "CE"}, {25, "1961 -1 5"}}, -1,
       wrong_data + "25 of input file {file}.\n"
                    "       Negative (missing) effort is not allowed when conditioning on effort.\n"},
      {"base.inp", {{24, "CE"}, {26, "1962 1d-320 5"}}, -1,
       wrong_data + "26 of input file {file}.\n"
                    "       Catch / effort (the CPUE) is too large a number: the effort is too small.\n"},
      {"base.inp", {{24, "CE"}, {25, "1961 10 -1"}}, -1,
       wrong_data + "25 of input file {file}.\n"
                    "       Negative (missing) catch is not allowed when conditioning on catch.\n"},
      {"base.inp", {{25, "1961 0 5"}}, -1,
       " FATAL: In data series 1, index is zero for year 1961.\n"
       "        Zero CPUE not permitted. Please consult TAVEN User's Manual.\n"},
      {"base.inp", {{31, "1962 0"}}, -1,
       " FATAL: In data series 2, index is zero for year 1962.\n"
       "        Zero CPUE not permitted. Please consult TAVEN User's Manual.\n"},
      {"base.inp", {{25, "1961 5 -1"}}, -1,
       wrong_data + "25 of input file {file}.\n       Negative (missing) catch is not allowed in CC data series.\n"},
      {"base.inp", {{3, "LOGISTIC EFT SSE"}, {25, "1961 -5 5"}}, -1,
       wrong_data + "25 of input file {file}.\n"
                    "       Negative (missing) or zero CPUE is not allowed when conditioning on effort.\n"},
      {"base.inp", {{26, "1963 1.131E+08 1.01770E+07"}}, -1,
       "\nFATAL: Non-contiguous year IDs in input file.  Values are:   1961   1963\n"},
      {"base.inp", {{30, "1962 1.0E+7"}}, -1,
       "\nFATAL: Year of fishery #2 does not match fishery #1.\nExpected:  1961    Year found:  1962\n"},
      // A data line that lacks a value takes the next line's year as that value, and the reading
      // goes on at the line after: the year messages show the year of the short line (series 1)
      // or the year after it (later series), as the guide tells.
      {"base.inp", {{25, "1961 1.096E+08"}}, -1,
       "\nFATAL: Non-contiguous year IDs in input file.  Values are:   1961   1963\n"},
      {"base.inp", {{30, "1961"}}, -1,
       "\nFATAL: Year of fishery #2 does not match fishery #1.\nExpected:  1962    Year found:  1963\n"},
      {"base.inp", {{24, "I1"}}, -1,
       "\nFATAL: No data series have qtype of 'CE' or 'CC.'  At least one such series is required.\n"},
  };
  // This is the full name the run reports for its input file; it replaces each {file} in the
  // expected messages.
  const std::string file = dir_ + "/run.inp";
  for (const Case& c : cases) {
    std::string message = c.message;
    // Each pass replaces the first "{file}" (6 characters) and searches again from the start until
    // none is left; the inserted path holds no "{file}", so the loop ends.
    for (std::size_t at; (at = message.find("{file}")) != std::string::npos;) message.replace(at, 6, file);
    // The trace shows the expanded message, so a failure names the case.
    SCOPED_TRACE(message);
    // The same run.inp is rewritten for each case; the program runs in the same directory every
    // time.
    write("run.inp", edited(c.fixture, c.changes, c.keep));
    const result r = run({"run.inp"});
    EXPECT_EQ(r.status, 1);
    // The message must follow the banner directly: nothing else may be printed before a fatal
    // input error.
    EXPECT_EQ(r.output, banner + message);
  }
}

TEST_F(TavenInput, SmallKGuessQuestionAtTheEndOfInput) {
  const std::string& question = small_k_question;
  write("run.inp", edited("base.inp", {{15, "2"}, {16, "5"}, {19, "0 0"}, {20, "0 0"}}));
  // Standard input is /dev/null, so the question meets the end of console input: a newline ends
  // the prompt's line, the fatal reason follows, and the status is 1.
  const result ended = run({"run.inp"});
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.output,
            banner + question + "\nFATAL: No answer to the question on the guess for K (end of console input).\n");

  struct Case {
    const char* answer;
    bool goes_on;
  };
  // "A" and "g" go on, and the CRLF in "g\r\n" shows that the carriage return is dropped and a
  // lower-case letter is taken. "q" and an empty line stop the run.
  const Case cases[] = {{"A\n", true}, {"g\r\n", true}, {"q\n", false}, {"\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    write("answer.txt", c.answer);
    // The answer file becomes the program's standard input in place of /dev/null.
    const result r = run({"run.inp"}, dir_ + "/answer.txt");
    if (c.goes_on) {
      EXPECT_EQ(r.status, 0);
      // When the run goes on, the question is the whole input phase, and the estimation follows
      // it.
      EXPECT_TRUE(reached_estimation(r.output, banner + question));
    } else {
      // The prompt's line is ended, and the run says why it stops.
      EXPECT_EQ(r.status, 1);
      // small_k_stopped is the stop message shared through run_support.
      EXPECT_EQ(r.output, banner + question + "\n" + small_k_stopped);
    }
  }
}

TEST_F(TavenInput, SettingsFileInTheCurrentDirectory) {
  // This note is printed whenever taven.ini is read from the current directory.
  const std::string ignored = "NOTE: File taven.ini is found but is no longer used. See manual.\n";
  write("sub/run.inp", edited("base.inp", {{3, "LOGISTIC YLD LMS"}}));
  // The file beside the input file is not the one read: LMS stays refused.
  write("sub/taven.ini", "expert=1\n");
  const result refused = run({"sub/run.inp"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, banner +
                                "FATAL: Bad objective function type, 3rd value on line 3 of input file.\n"
                                "       Value read from file is 'LMS'.\n\n");

  // Expert mode admits LMS; the run then fits (the well-posed hake data keep that fit short).
  write("taven.ini", "# settings\r\nMaxIter = 5000\r\nExpert=T\r\n");
  // hake.inp is used here because, per the comment above, its well-posed data keep the LMS fit
  // short.
  write("sub/run.inp", edited("hake.inp", {{3, "LOGISTIC YLD LMS"}}));
  const result expert = run({"sub/run.inp"});
  EXPECT_EQ(expert.status, 0);
  // The notes come in a fixed order: the note that taven.ini is no longer used, then each setting
  // in file order.
  EXPECT_TRUE(reached_estimation(expert.output, banner + ignored +
                                                    "NOTE: MXITER set to 5000 (from taven.ini).\n"
                                                    "NOTE: Expert mode entered (set from taven.ini).\n"));

  write("taven.ini", "expert=yes\n");
  const result bad = run({"sub/run.inp"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output, banner + ignored +
                            "FATAL: Bad value in taven.ini, line 1: 'yes'.\n"
                            "       A number, t or f is needed after the \"=\".\n");
}

}  // namespace

// Helpers of the window tests that run real projections: a run directory holding the BIO file
// fixture and a control file (and, if asked, an earlier run's files), the console program tavenp
// run there for comparison, and the same projection run in a console window.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "projection/projection_main.hpp"
#include "testing/test_support.hpp"
#include "window/console_host.hpp"
#include "window/console_window.hpp"
#include "window/window_test_support.hpp"

namespace taven::test_support {

// A tagged control file for the logistic.bio fixture: MSY fixed, no side files, three projected
// years.
inline std::string projection_control(const std::string& bio = "logistic.bio") {
  return "TAVENP-V4\n'A projection in the window'\n" + bio + "\n0\nBC 0\n0\n0 0 0\n2006\nx2 1.0 FREL\n110 YABS\n%\n";
}

// A run directory: the BIO file fixture and `ctl` as run.ctl.
inline void prepare_projection(const std::filesystem::path& dir, const std::string& ctl) {
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(TAVEN_TEST_DATA) + "/tavenp/logistic.bio", dir / "logistic.bio",
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream((dir / "run.ctl").string(), std::ios::binary) << ctl;
}

// projection_control with the trajectory file (.prb) and the R data file (.rdat) on.
inline std::string projection_control_with_side_files() {
  std::string ctl = projection_control();
  ctl.replace(ctl.find("\n0 0 0\n"), 7, "\n0 1 1\n");
  return ctl;
}

// The files of an earlier run of projection_control_with_side_files, by name: its report,
// trajectory file and R data file.
inline const std::map<std::string, std::string> earlier_run_files = {
    {"run.prj", "an old report\n"}, {"run.prb", "an old trajectory file\n"}, {"run.rdat", "an old R data file\n"}};

// A run directory for projection_control_with_side_files where an earlier run left its files
// (earlier_run_files): the run asks whether to replace them.
inline void prepare_projection_after_earlier_run(const std::filesystem::path& dir) {
  prepare_projection(dir, projection_control_with_side_files());
  for (const auto& [name, text] : earlier_run_files) std::ofstream((dir / name).string(), std::ios::binary) << text;
}

// tavenp's console text `output` as the window shows it when `typed` was typed at the overwrite
// question: the typed line stands after the question. Empty when `output` has no such question.
inline std::string shown_with_typed_answer(std::string output, const std::string& typed) {
  const std::string question = "Overwrite? (Y/n) ";
  const std::size_t at = output.find(question);
  if (at == std::string::npos) return {};
  output.insert(at + question.size(), typed + "\n");
  return output;
}

// Starts the program tavenpw on run.ctl in `dir` with the Qt platform `platform` ("offscreen",
// "xcb") and no keyboard input; false when it did not start.
inline bool start_tavenpw(QProcess& tavenpw, const std::filesystem::path& dir, const QString& platform) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", platform);
  tavenpw.setProcessEnvironment(env);
  tavenpw.setWorkingDirectory(QString::fromStdString(dir.string()));
  tavenpw.setStandardInputFile(QProcess::nullDevice());
  tavenpw.start(TAVENPW_EXE, {"run.ctl"});
  return tavenpw.waitForStarted();
}

struct console_run {
  int status = -1;
  std::string output;
};

// Runs the console program tavenp with `args` in `dir`, standard input from `input`; its console
// output and exit status.
inline console_run run_tavenp_program(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                      const std::string& input = "/dev/null") {
  const std::string out = (dir / "console.txt").string();
  std::string command = "cd '" + dir.string() + "' && exec '" + std::string(TAVENP_EXE) + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " < '" + input + "' > '" + out + "' 2>&1";
  const int raw = std::system(command.c_str());
  console_run result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.output = read_file(out);
  std::filesystem::remove(out);
  return result;
}

// What the person at the window does once it waits for a line.
using window_answer = std::function<void(console_window&)>;
// Types `line` and presses Enter, as key events.
inline window_answer typed(const QString& line) {
  return [line](console_window& window) { type_line(window, line); };
}
// Closes the window as its close button does (QWidget::close, a close event).
inline window_answer closed() {
  return [](console_window& window) { window.close(); };
}

// Runs the projection with `args` in `window`, in `dir` as the current directory. Each of
// `answers` is done once the window waits for a line. Gives the exit status (-1 when the run did
// not end in time); the window stays open unless an answer closed it.
inline int run_projection_in_window(console_window& window, const std::filesystem::path& dir,
                                    const std::vector<std::string>& args, const std::vector<window_answer>& answers = {}) {
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(dir.string()));
  QSignalSpy finished(&window, &console_window::finished);
  QSignalSpy awaited(&window, &console_window::input_awaited);
  int status = -1;
  {
    console_host host(window);
    host.start([args](console& con) { return run_tavenp(con, args); });
    for (const window_answer& answer : answers) {
      if (awaited.isEmpty() && !awaited.wait(120000)) break;
      awaited.removeFirst();
      answer(window);
    }
    status = wait_for_run_end(finished);
  }
  QDir::setCurrent(previous);
  return status;
}

}  // namespace taven::test_support

/*
 * Plays the game's demo in a forked child and turns what goes wrong into report entries. The child
 * sends each line the game prints down a pipe; the parent reads until the pipe closes, collects
 * the exit status, and only then reports the lines and the way the child ended. A crash therefore
 * ends the child and not the check.
 */
#include "rehearsal.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <vector>

#include "game/game.h"
#include "game/run_loop.h"
#include "platform/script/script.h"

namespace {

// In the child: play the demo, sending what the game prints down the pipe as it goes, so that
// a crash loses no more than its own frame.
[[noreturn]] void playInChild(int out) {
  scriptReset();
  size_t sent = 0;
  // sent counts the lines already gone, so each call passes on only the new ones.
  auto send = [out, &sent] {
    const std::vector<std::string>& lines = scriptLines();
    for (; sent < lines.size(); ++sent) {
      const std::string text = lines[sent] + "\n";
      if (write(out, text.data(), text.size()) < 0) _exit(3);
    }
  };
  scriptOnPresent([&send](int64_t) { send(); });
  beginCycle(game);
  for (int32_t frame = 0; frame < kRehearsalFrames && !game.quitRequested; ++frame) {
    runFrame(game);
  }
  releaseGame(game);
  // Once more, for lines printed after the last frame was shown or during releaseGame.
  send();
  close(out);
  // _exit skips the exit handlers and the stdio buffers copied from the parent.
  _exit(0);
}

std::string describe(int status) {
  if (WIFSIGNALED(status)) return "it died of signal " + std::to_string(WTERMSIG(status));
  return "it ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

void rehearseGame(CCheck& check) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    reportWarning(check.report, "(game)", 0, "could not be started for a trial run");
    return;
  }
  // Text still buffered would be copied into the child, which could print it a second time.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    reportWarning(check.report, "(game)", 0, "could not be started for a trial run");
    return;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    playInChild(pipeEnds[1]);
  }
  // While the parent held this end open, read would never see the end of the pipe.
  close(pipeEnds[1]);
  std::string printed;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    printed.append(buffer, static_cast<size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);

  std::set<std::string> told;
  size_t start = 0;
  while (start < printed.size()) {
    const size_t end = printed.find('\n', start);
    const std::string line = printed.substr(start, end - start);
    start = end + 1;
    // A message repeated every frame is reported once.
    if (!told.insert(line).second) continue;
    const std::string asset = assetOfMessage(line);
    if (asset.empty()) {
      reportError(check.report, "(game)", 0, "the game says " + quoted(line));
    } else if (!check.missingAssets.count(asset)) {
      reportError(check.report, asset, 0,
                  "the game asks for this file by name, and it does not load");
      check.missingAssets.insert(asset);
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    reportError(check.report, "(game)", 0,
                "the game does not survive " + std::to_string(kRehearsalFrames) +
                    " frames of its demo on this content: " + describe(status));
  }
}

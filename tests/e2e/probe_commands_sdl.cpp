/*
 * Gathers standard input into whole lines and carries out the pad commands on the virtual
 * controller. The caller owns the pending text and must pass the same string at each call, since a
 * line split between two reads is joined there.
 */
#include "probe_commands.h"

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "virtual_pad.h"

std::vector<std::string> readCommands(std::string& pending) {
  std::vector<std::string> lines;
  pollfd in{STDIN_FILENO, POLLIN, 0};
  while (poll(&in, 1, 0) > 0 && (in.revents & POLLIN)) {
    char buffer[512];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    // At end of input poll can go on reporting POLLIN while read returns 0, so without this break
    // the loop would never end.
    if (got <= 0) break;
    pending.append(buffer, static_cast<size_t>(got));
  }
  for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
    lines.push_back(pending.substr(0, end));
    pending.erase(0, end + 1);
  }
  return lines;
}

void padCommand(std::istringstream& words) {
  std::string what, name;
  int32_t value = 0;
  words >> what;
  bool ok = false;
  if (what == "attach") {
    ok = virtualPadAttach() != 0;
  } else if (what == "detach") {
    virtualPadDetach();
    // Detaching counts as done even when no pad was attached.
    ok = true;
  } else if (what == "button" && (words >> name >> value)) {
    ok = virtualPadButton(name.c_str(), value) != 0;
  } else if (what == "axis" && (words >> name >> value)) {
    ok = virtualPadAxis(name.c_str(), value) != 0;
  }
  std::printf("pad %s\n", ok ? "ok" : "failed");
}

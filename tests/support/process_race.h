// Runs steps in processes of their own on the test's world, all at once:
// each step is forked, waits at a common gate and then runs, so that their
// file work overlaps as that of programs started together would. A step's
// answer is its process's exit code (0-254); a step that does not exit by
// itself answers -1.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace processrace {

// How long RunHeld waits for its step to reach the hold or exit.
constexpr int kHoldWaitMs = 60000;

inline std::vector<int> RunAtOnce(const std::vector<std::function<int()>>& steps) {
  int gate[2];
  if (pipe(gate) != 0) return std::vector<int>(steps.size(), -1);
  std::vector<pid_t> children;
  for (const std::function<int()>& step : steps) {
    pid_t pid = fork();
    if (pid == 0) {
      close(gate[1]);
      char c = 0;
      // Every child leaves the gate once the parent closes its end.
      (void)!read(gate[0], &c, 1);
      _exit(step() & 0xFF);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);
  std::vector<int> answers;
  for (pid_t pid : children) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
      answers.push_back(-1);
    } else {
      answers.push_back(WEXITSTATUS(status));
    }
  }
  return answers;
}

// Runs `hold` in a process of its own and kills that process (SIGKILL) once
// `hold` has returned, as a program killed in the middle of its work: what
// `hold` took (locks, open files) is left as the system leaves a dead
// process's. True when the process ran and was killed.
inline bool RunAndKill(const std::function<void()>& hold) {
  int ready[2];
  if (pipe(ready) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    hold();
    char c = 'y';
    (void)!write(ready[1], &c, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  bool held = pid > 0 && read(ready[0], &c, 1) == 1;
  close(ready[0]);
  if (pid > 0) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return held;
}

// Runs `step` in a process of its own. The step calls the `hold` it is
// given at a point of its choosing (a message box the person reads, a
// selection made) and waits there while this process runs `meanwhile`,
// as another program would; then the step goes on. Answers the step's exit
// code (0-254); -1 when it did not exit by itself (or was stuck before the
// hold for kHoldWaitMs and killed); -2 when it never held (`meanwhile`
// does not run then).
inline int RunHeld(const std::function<int(const std::function<void()>& hold)>& step,
                   const std::function<void()>& meanwhile) {
  int held[2];
  int go[2];
  if (pipe(held) != 0) return -1;
  if (pipe(go) != 0) {
    close(held[0]);
    close(held[1]);
    return -1;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(held[0]);
    close(go[1]);
    auto hold = [&]() {
      char c = 'h';
      (void)!write(held[1], &c, 1);
      (void)!read(go[0], &c, 1);
    };
    _exit(step(hold) & 0xFF);
  }
  close(held[1]);
  close(go[0]);
  char c = 0;
  // A step that neither holds nor exits within a minute is stuck (a
  // dead lock, a dialog no script answers): it is killed and answers -1,
  // rather than the suite waiting for its own timeout.
  pollfd wait = {held[0], POLLIN, 0};
  bool ready = pid > 0 && poll(&wait, 1, kHoldWaitMs) == 1;
  if (pid > 0 && !ready) kill(pid, SIGKILL);
  bool wasHeld = ready && read(held[0], &c, 1) == 1;
  if (wasHeld) meanwhile();
  close(go[1]);
  close(held[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return wasHeld ? WEXITSTATUS(status) : -2;
}

}  // namespace processrace

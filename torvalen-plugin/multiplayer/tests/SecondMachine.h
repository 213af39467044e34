#pragma once
// The other machine of a two-machine test: this test program started again
// with one case and a variable of its own in the environment.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// Starts this test program running the cases `filter` with `variable`
// ("NAME=value") added to this process's environment; its pid, -1 when it
// could not be started.
inline pid_t startSecondMachine(const std::string& filter, const std::string& variable) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    env.emplace_back(*e);
  env.push_back(variable);
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filterOption = "--gtest_filter=" + filter;
  char* argv[] = {self.data(), filterOption.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    return -1;
  return pid;
}

// Waits for the process `pid` to end: its exit code, 128 + the signal that
// ended it, or -1.
inline int exitStatusOf(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

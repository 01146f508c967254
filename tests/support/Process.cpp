/*
 * Runs other programs with their output tied to pipes, in two ways. Spawn leaves the child running
 * and hands over its pid and the read end, from which ReadLine takes text and KillAndCollect the
 * remainder; Run reads both streams to their end and reaps the child before it returns. Both start
 * the child through Start, and the parent then closes its write ends so that end of file can
 * arrive.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdexcept>

extern char** environ;

namespace vdtest {
namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

pid_t Start(const std::string& program, const std::vector<std::string>& args, int out, int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  // All copies are in place before a pointer is taken, since a growing vector would move the
  // strings.
  std::vector<std::string> copies{program};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : copies)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  return pid;
}

}  // namespace

Child Spawn(const std::string& program, const std::vector<std::string>& args) {
  int ends[2];
  // O_CLOEXEC keeps the pipe's own descriptors out of the child; the dup2 copies on its standard
  // streams lack the flag and survive.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  Child child;
  try {
    child.pid = Start(program, args, ends[1], -1);
  } catch (...) {
    close(ends[0]);
    close(ends[1]);
    throw;
  }
  // With this end still open here, reads would never see the child's end of output.
  close(ends[1]);
  child.output = ends[0];
  return child;
}

std::string ReadLine(Child& child) {
  std::string line;
  char c;
  // One byte at a time, so nothing past the newline is taken from a later read.
  while (line.find('\n') == std::string::npos && read(child.output, &c, 1) == 1)
    line += c;
  return line;
}

std::string KillAndCollect(Child& child) {
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  return ReadAll(child.output);
}

Finished Run(const std::string& program, const std::vector<std::string>& args) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = Start(program, args, out[1], err[1]);
  close(out[1]);
  close(err[1]);
  Finished f;
  // Both pipes at once, so a chatty standard error cannot fill up and stall the child.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&f.out, &f.err};
  int open = 2;
  while (open > 0 && poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips a negative descriptor, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and reports -1.
  f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return f;
}

}  // namespace vdtest

#pragma once
// Child processes for tests: started without a shell, their output read through pipes.
#include <sys/types.h>
#include <string>
#include <vector>

namespace vdtest {

struct Child {
  pid_t pid = -1;
  int output = -1;  // the read end of its standard output
};

// Starts `program` with `args`; throws std::runtime_error when it cannot be started.
Child Spawn(const std::string& program, const std::vector<std::string>& args);
// Reads the child's output up to the first newline (or its end); blocks until then.
std::string ReadLine(Child& child);
// Kills and reaps the child, then returns everything it printed that was not read yet.
std::string KillAndCollect(Child& child);

struct Finished {
  int exitCode = -1;
  std::string out, err;
};
// Runs a program to its end.
Finished Run(const std::string& program, const std::vector<std::string>& args);

}  // namespace vdtest

// A page starts no programs. The desktop's services (xdg-open for addresses) are linked in
// with the shared code but never chosen here; their one call to start a program fails.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const[], char* const[]) {
  return ENOSYS;
}

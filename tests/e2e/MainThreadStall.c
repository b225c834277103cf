// Preloaded into the program by the end-to-end tests: SIGUSR2 sent to one thread stalls that
// thread alone for three seconds, as a long computation or a blocking call on it would, while
// the others run on. The file named by QW_STALL_MARKER, when set, gets the line "stalled" as
// the stall begins and "resumed" as it ends. The handler calls only what is safe in one.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static char marker[4096];

static void mark(const char* line)
{
    if (!marker[0])
        return;
    const int fd = open(marker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const ssize_t written = write(fd, line, strlen(line));
    (void)written;
    close(fd);
}

static void stall(int signal)
{
    (void)signal;
    const int saved = errno;
    mark("stalled\n");
    struct timespec left = { 3, 0 };
    while (nanosleep(&left, &left) != 0 && errno == EINTR)
        ;
    mark("resumed\n");
    errno = saved;
}

__attribute__((constructor)) static void installStall(void)
{
    const char* path = getenv("QW_STALL_MARKER");
    if (path && strlen(path) < sizeof marker)
        strcpy(marker, path);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = stall;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, NULL);
}

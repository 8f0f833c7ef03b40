// Runs one command and prints its wall time in seconds and its peak
// resident memory in KiB: "vllaunch [--differs] command [args...]"; with
// --differs an exit status of 1 is a success too (vldiff's "different").
//
// Peak memory of a child counts what the forked process held before its
// exec, so the process that forks must be small: this launcher uses the C
// library only and is started fresh for every measurement.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
    bool differs = argc > 1 && std::strcmp(argv[1], "--differs") == 0;
    if (differs) {
        --argc;
        ++argv;
    }
    if (argc < 2)
        return 2;
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0)
        return 2;
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > (differs ? 1 : 0))
        return 1;
    double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
    std::printf("%.9f %ld\n", seconds, usage.ru_maxrss);
    return 0;
}

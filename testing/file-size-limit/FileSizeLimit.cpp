// tessel_file_size_limit BYTES PROGRAM [ARGUMENT...]: runs the program with the files it may write
// limited to BYTES, a full disk for the tests. Writes past the limit fail with EFBIG: SIGXFSZ,
// which would end the program instead, is ignored, and both the limit and the ignored signal
// survive the exec. Exits 2 on a malformed command line, 126 when the limit cannot be set, 127
// when the program cannot be run.

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BYTES PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long bytes = std::strtoull(argv[1], &end, 10);
    if (errno != 0 || end == argv[1] || *end != '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "%s: not a number of bytes: %s\n", argv[0], argv[1]);
        return 2;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::perror("setrlimit");
        return 126;
    }
    execv(argv[2], argv + 2);
    std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], argv[2], std::strerror(errno));
    return 127;
}

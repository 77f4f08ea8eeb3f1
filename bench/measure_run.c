/* Runs one command and writes its wall time, peak resident memory and exit status.
 *
 *   measure_run RESULT_FILE COMMAND [ARGUMENT...]
 *
 * The command inherits standard input, output and error. RESULT_FILE receives one line:
 * seconds, peak resident kilobytes, exit status. A process keeps the largest resident
 * size it ever had, across exec as well; a command started straight from the benchmark
 * script would report the script's own size. Started from this small program it
 * reports its own. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: measure_run RESULT_FILE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child < 0) {
    perror("fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0) {
    perror("wait4");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  FILE* result = fopen(argv[1], "w");
  if (!result) {
    perror(argv[1]);
    return 2;
  }
  fprintf(result, "%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
  fclose(result);
  return 0;
}

/* Starts one command many times back to back and writes the wall time of every run and
 * the largest peak resident memory of any.
 *
 *   measure_startup RESULT_FILE RUNS STDIN_FILE COMMAND [ARGUMENT...]
 *
 * Each run gets STDIN_FILE as standard input and /dev/null as standard output and
 * error. RESULT_FILE receives one line per run: wall milliseconds, processor
 * milliseconds (user and system), peak resident kilobytes, exit status. The runs follow one another without a pause, so that the figures are
 * the program's start-up and not the time an idle processor takes to wake. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: measure_startup RESULT_FILE RUNS STDIN_FILE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const int runs = atoi(argv[2]);
  FILE* result = fopen(argv[1], "w");
  if (!result || runs <= 0) {
    perror(argv[1]);
    return 2;
  }
  for (int run = 0; run < runs; ++run) {
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = fork();
    if (child < 0) {
      perror("fork");
      return 2;
    }
    if (child == 0) {
      int in = open(argv[3], O_RDONLY);
      int out = open("/dev/null", O_WRONLY);
      if (in < 0 || out < 0) _exit(127);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      execvp(argv[4], argv + 4);
      _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) < 0) {
      perror("wait4");
      return 2;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    double ms = (double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    double cpu = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    fprintf(result, "%.4f %.4f %ld %d\n", ms, cpu, usage.ru_maxrss, code);
  }
  return fclose(result) == 0 ? 0 : 2;
}

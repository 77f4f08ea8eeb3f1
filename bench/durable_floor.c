/* The least a conversion that replaces its output safely can cost on this machine.
 *
 *   durable_floor DOCUMENT TARGET OUTPUT_BYTES [tight]
 *
 * Reads the document once in reads of 1 MiB, loading one byte of every 64 as a parser
 * must, and while it reads writes as many of OUTPUT_BYTES as the share of the document
 * read so far into a temporary file beside TARGET, in writes of 1 MiB. Every 2 MiB
 * written it starts the disk's writeback of them and waits for the 2 MiB before
 * (sync_file_range), so that the bytes go to the disk while the run goes on. At the end
 * it makes the file durable (fsync), renames it over TARGET and makes the folder durable.
 * With "tight" it leaves out the writeback and both fsyncs: the same work with the
 * bytes left in the page cache. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define CHUNK (1 << 20)
#define STEP (2LL << 20)

static void fail(const char* what) {
  perror(what);
  exit(1);
}

struct output {
  int fd;
  int durable;
  long long written, started, waited;
};

/* Writes up to due bytes of buffer's text, pacing the writeback. */
static void write_until(struct output* out, const char* buffer, long long due) {
  while (out->written < due) {
    long long size = due - out->written < CHUNK ? due - out->written : CHUNK;
    ssize_t done = write(out->fd, buffer, (size_t)size);
    if (done < 0) fail("write");
    out->written += done;
    if (!out->durable || out->written - out->started < STEP) continue;
    if (sync_file_range(out->fd, out->started, out->written - out->started, SYNC_FILE_RANGE_WRITE) != 0)
      fail("sync_file_range");
    if (out->started > out->waited &&
        sync_file_range(out->fd, out->waited, out->started - out->waited,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
      fail("sync_file_range");
    out->waited = out->started;
    out->started = out->written;
  }
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: durable_floor DOCUMENT TARGET OUTPUT_BYTES [tight]\n");
    return 2;
  }
  const char* target = argv[2];
  const long long output_bytes = atoll(argv[3]);
  const int durable = !(argc > 4 && strcmp(argv[4], "tight") == 0);

  int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) fail("open the document");
  struct stat status;
  if (fstat(in, &status) != 0) fail("fstat");
  const long long input_bytes = status.st_size > 0 ? status.st_size : 1;
  char* text = malloc(CHUNK);
  char* lines = malloc(CHUNK);
  if (!text || !lines) fail("malloc");
  memset(lines, ' ', CHUNK);
  for (int at = 63; at < CHUNK; at += 64) lines[at] = '\n';

  char temporary[4096];
  snprintf(temporary, sizeof temporary, "%s.floor-%d", target, (int)getpid());
  struct output out = {open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644), durable, 0, 0, 0};
  if (out.fd < 0) fail("create the temporary output");

  long long read_total = 0;
  unsigned sum = 0;
  for (;;) {
    ssize_t got = read(in, text, CHUNK);
    if (got < 0) fail("read");
    if (got == 0) break;
    for (ssize_t at = 0; at < got; at += 64) sum += (unsigned char)text[at];
    read_total += got;
    write_until(&out, lines, (long long)((double)output_bytes * read_total / input_bytes));
  }
  write_until(&out, lines, output_bytes);
  if (durable && fsync(out.fd) != 0) fail("fsync");
  if (close(out.fd) != 0) fail("close");
  if (rename(temporary, target) != 0) fail("rename");
  if (durable) {
    char folder[4096];
    snprintf(folder, sizeof folder, "%s", target);
    int directory = open(dirname(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || fsync(directory) != 0) fail("fsync the folder");
    close(directory);
  }
  close(in);
  free(text);
  free(lines);
  if (sum == 0xdeadbeefu) fputc(0, stderr); /* the sum is used, so the loads stay */
  return 0;
}

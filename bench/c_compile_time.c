/* Native in-memory compiling through the C interface, the same call the
 * converter page makes: reads FILE once, compiles it RUNS times in memory and
 * prints the fastest run in milliseconds, by the clock and in processor time.
 *   c_compile_time FILE [RUNS] */

#define _POSIX_C_SOURCE 199309L
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <vell/vell.h>

static double now(clockid_t clock) {
  struct timespec at;
  clock_gettime(clock, &at);
  return (double)at.tv_sec * 1e3 + (double)at.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  FILE* file;
  char* text;
  long size;
  int runs, i;
  double best = 1e30, bestProcessor = 1e30;
  if (argc < 2) {
    fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
    return 2;
  }
  runs = argc > 2 ? atoi(argv[2]) : 5;
  file = fopen(argv[1], "rb");
  if (!file) return 1;
  fseek(file, 0, SEEK_END);
  size = ftell(file);
  fseek(file, 0, SEEK_SET);
  text = malloc((size_t)size + 1);
  if (!text || fread(text, 1, (size_t)size, file) != (size_t)size) return 1;
  fclose(file);
  for (i = 0; i < runs; ++i) {
    vell_bytes binary;
    vell_fault fault;
    double started = now(CLOCK_MONOTONIC), startedProcessor = now(CLOCK_PROCESS_CPUTIME_ID), took;
    if (vell_compile(text, (size_t)size, &binary, &fault) != VELL_OK) {
      fprintf(stderr, "%s\n", fault.message);
      return 1;
    }
    took = now(CLOCK_MONOTONIC) - started;
    if (took < best) best = took;
    took = now(CLOCK_PROCESS_CPUTIME_ID) - startedProcessor;
    if (took < bestProcessor) bestProcessor = took;
    vell_bytes_free(&binary);
  }
  printf("%.3f %.3f\n", best, bestProcessor);
  free(text);
  return 0;
}

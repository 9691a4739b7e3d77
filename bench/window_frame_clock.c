// Times the frames a game shows in its window from outside the game, so two builds
// that time themselves differently (or not at all) are measured alike: a frame is
// the wall time from the end of one swap to the end of the next, less what the
// swapping thread slept in between, so a frame-rate cap does not pad it.
//
// Loaded with LD_PRELOAD into a program that shows its frames with
// SDL_GL_SwapWindow, linked or looked up with dlsym; writes one line per frame, in
// milliseconds, to the file that WINDOW_FRAME_CLOCK names.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static FILE* out;
static pthread_t swapper;
static int swapped;
static double lastSwapEnd;
static double slept;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

// The C library's own dlsym, for a game that looks its window functions up at run
// time rather than linking them.
static void* RealDlsym(void* handle, const char* name) {
  static void* (*real)(void*, const char*);
  if (!real) real = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
  if (!real) real = (void* (*)(void*, const char*))dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
  return real(handle, name);
}

static void* Real(const char* name) {
  void* f = RealDlsym(RTLD_NEXT, name);
  if (!f) {
    fprintf(stderr, "window frame clock: %s is not found\n", name);
    abort();
  }
  return f;
}

static int OnSwapper(void) {
  return swapped && pthread_equal(pthread_self(), swapper);
}

static void (*realSwap)(void*);

void SDL_GL_SwapWindow(void* window) {
  if (!realSwap) realSwap = (void (*)(void*))Real("SDL_GL_SwapWindow");
  realSwap(window);
  const double end = Now();
  if (!swapped) {
    const char* path = getenv("WINDOW_FRAME_CLOCK");
    out = path ? fopen(path, "w") : NULL;
    if (path && !out) fprintf(stderr, "window frame clock: cannot write %s\n", path);
    swapper = pthread_self();
    swapped = 1;
  } else if (out) {
    fprintf(out, "%.4f\n", end - lastSwapEnd - slept);
  }
  lastSwapEnd = end;
  slept = 0;
}

int nanosleep(const struct timespec* request, struct timespec* remaining) {
  static int (*real)(const struct timespec*, struct timespec*);
  if (!real) real = (int (*)(const struct timespec*, struct timespec*))Real("nanosleep");
  const double start = Now();
  const int r = real(request, remaining);
  if (OnSwapper()) slept += Now() - start;
  return r;
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request,
                    struct timespec* remaining) {
  static int (*real)(clockid_t, int, const struct timespec*, struct timespec*);
  if (!real)
    real = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))Real(
        "clock_nanosleep");
  const double start = Now();
  const int r = real(clock, flags, request, remaining);
  if (OnSwapper()) slept += Now() - start;
  return r;
}

void* dlsym(void* handle, const char* name) {
  void* f = RealDlsym(handle, name);
  if (f && strcmp(name, "SDL_GL_SwapWindow") == 0) {
    realSwap = (void (*)(void*))f;
    return (void*)SDL_GL_SwapWindow;
  }
  return f;
}

__attribute__((destructor)) static void Close(void) {
  if (out) fclose(out);
}

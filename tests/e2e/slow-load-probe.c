/*
 * Preloaded into kzm-testbed by the end-to-end tests that press keys while the
 * map loads (lib.sh's start_slow_testbed); built with the tests, never part of
 * the program, which runs unchanged.
 *
 * It notes what happens, one line each, in the file named by KZM_PROBE_LOG:
 * opening a file named "NewWorld.kzm" notes "loading", sleeps KZM_LOAD_SECONDS
 * (a whole number, 2 unless set), notes "loaded" and opens the file as usual,
 * so the map's opening takes that long and a test sees when it starts and
 * ends; every SDL_RenderPresent, once done, notes "present", so a test can
 * count the frames shown after the load.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char kMapName[] = "NewWorld.kzm";

static void Note(const char* line)
{
    const char* path = getenv("KZM_PROBE_LOG");
    if (!path)
        return;
    const int file = open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (file < 0)
        return;
    if (write(file, line, strlen(line)) < 0) {
        /* nothing to be done: the test sees a line missing */
    }
    close(file);
}

static void SlowDownMapOpening(const char* path)
{
    const size_t length = strlen(path);
    if (length < sizeof kMapName - 1 || strcmp(path + length - (sizeof kMapName - 1), kMapName) != 0)
        return;
    const char* seconds = getenv("KZM_LOAD_SECONDS");
    Note("loading\n");
    sleep(seconds ? (unsigned)atoi(seconds) : 2u);
    Note("loaded\n");
}

typedef FILE* (*OpenFunction)(const char*, const char*);

static FILE* OpenWith(const char* name, const char* path, const char* mode)
{
    SlowDownMapOpening(path);
    const OpenFunction real = (OpenFunction)dlsym(RTLD_NEXT, name);
    return real ? real(path, mode) : NULL;
}

FILE* fopen(const char* path, const char* mode)
{
    return OpenWith("fopen", path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    return OpenWith("fopen64", path, mode);
}

typedef void (*PresentFunction)(void*);

void SDL_RenderPresent(void* renderer)
{
    static PresentFunction real = NULL;
    if (!real)
        real = (PresentFunction)dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (real)
        real(renderer);
    Note("present\n");
}

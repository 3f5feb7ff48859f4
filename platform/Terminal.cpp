/*
 * Reports whether standard error is a terminal and how wide it is, and can install SIGINT and
 * SIGTERM handlers that erase the current line before the signal takes its usual course. Arming
 * saves the earlier actions in SavedActions and disarming puts them back. Armed makes a repeated
 * call with the same value do nothing, so the saved actions are never overwritten by this file's
 * own handler.
 */
#include "platform/Terminal.h"

#include <csignal>
#include <cstring>
#include <iterator>

// A terminal is a Unix desktop's: the browser build has none.
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#define KZM_HAS_TERMINAL 1
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace kzm {

#if defined(KZM_HAS_TERMINAL)
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

struct sigaction SavedActions[2];
bool Armed = false;

// Only async-signal-safe calls: write, sigaction, raise.
void EraseAndEnd(int signal)
{
    // A carriage return to the line's start, then the standard sequence that erases to the end of
    // the line.
    const char erase[] = "\r\033[K";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, erase, sizeof erase - 1);
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == signal)
            sigaction(signal, &SavedActions[i], nullptr);
    // The saved action was restored just above, so this raise ends the process or runs the earlier
    // handler.
    raise(signal);
}

}  // namespace
#endif

bool StandardErrorIsTerminal()
{
#if defined(KZM_HAS_TERMINAL)
    return isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

int TerminalColumns()
{
#if defined(KZM_HAS_TERMINAL)
    winsize size{};
    // A width of 0 means the terminal did not tell, and the function falls back to 80.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

void EraseLineOnInterrupt(bool armed)
{
#if defined(KZM_HAS_TERMINAL)
    if (armed == Armed)
        return;
    Armed = armed;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (armed) {
            struct sigaction action;
            std::memset(&action, 0, sizeof action);
            action.sa_handler = EraseAndEnd;
            sigemptyset(&action.sa_mask);
            sigaction(kSignals[i], &action, &SavedActions[i]);
        } else {
            sigaction(kSignals[i], &SavedActions[i], nullptr);
        }
    }
#else
    (void)armed;
#endif
}

}  // namespace kzm

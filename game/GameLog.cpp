#include "game/GameLog.h"

#include <mutex>
#include <utility>

namespace kzm {

namespace {

// The game's callback; a kit call on any thread takes a copy as it begins.
std::mutex CallbackLock;
LogCallback Callback;

LogCallback CurrentCallback()
{
    const std::lock_guard lock(CallbackLock);
    return Callback;
}

}  // namespace

LogCallback SetLogCallback(LogCallback callback)
{
    const std::lock_guard lock(CallbackLock);
    return std::exchange(Callback, std::move(callback));
}

GameLogScope::GameLogScope() : Divert(CurrentCallback()) {}

}  // namespace kzm

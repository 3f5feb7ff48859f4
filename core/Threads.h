// Whether this build may start threads. The browser's build has none (it
// defines KZM_NO_THREADS): there a thread asked for is waited for forever
// rather than refused, so code that would hand work to one does it in place.
#pragma once

namespace kzm {

#ifdef KZM_NO_THREADS
inline constexpr bool kHaveThreads = false;
#else
inline constexpr bool kHaveThreads = true;
#endif

}  // namespace kzm

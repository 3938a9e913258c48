// Whether this build runs under AddressSanitizer.  Its shadow memory and
// quarantine reserve address space far beyond what a job allocates, so a
// limit on the address space measures the sanitizer, not the job (a tight
// one makes the sanitizer's own mapping fail); and it runs work of many
// records some thirty times slower.  The release build holds such tests;
// the sanitizer build skips them.
//
// Header only.
#pragma once

namespace qxtest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace qxtest

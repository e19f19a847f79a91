#pragma once
// KVIRLON_ASAN is 1 in a build with AddressSanitizer (g++ or clang++), else 0.
// Its allocator keeps freed memory in quarantine and maps its own shadow, so
// measurements of resident memory mean nothing there.

#if defined(__SANITIZE_ADDRESS__)
#define KVIRLON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVIRLON_ASAN 1
#endif
#endif
#ifndef KVIRLON_ASAN
#define KVIRLON_ASAN 0
#endif

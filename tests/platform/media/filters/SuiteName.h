#pragma once
// The sanitized build runs the same cases; its own suite names keep CTest's test names apart.
#ifdef NATIVE_FILTERS_SANITIZED
#define SUITE(name) name##Sanitized
#else
#define SUITE(name) name
#endif

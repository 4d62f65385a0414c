// Export marker for the host's own libraries.
//
// The plug-in is compiled with hidden visibility; every host class that it
// uses across the library boundary (exceptions in particular, whose type
// information must be one object for throw and catch) carries ZK_HOST_API so
// that it keeps default visibility everywhere.
#pragma once

#ifdef _WIN32
// A DLL without export marks exports all its symbols, and the modules that
// link it import its data (type information, virtual tables) automatically.
#define ZK_HOST_API
#else
#define ZK_HOST_API __attribute__((visibility("default")))
#endif

// Export marker for the host's own libraries.
//
// The plug-in is compiled with hidden visibility; every host class that it
// uses across the library boundary (exceptions in particular, whose type
// information must be one object for throw and catch) carries ZK_HOST_API so
// that it keeps default visibility everywhere.
#pragma once

#define ZK_HOST_API __attribute__((visibility("default")))

#pragma once
// The host's storage factory and its in-memory trees. Values and sub-nodes keep the order
// in which they were first set or created; setting a value again replaces it in place.
// Creating a sub-node under a name that exists hands out the existing one, so that two
// writers of one list share it.

#include <uvo/storage.h>

namespace uvo::host {

// The factory with one reference for the caller. Trees are built over nothing; an I/O
// object given to CreateStorage is ignored, and OpenStorage answers 0x80000042.
IStorageFactory* CreateStorageFactory();

// A new empty tree with one reference for the caller.
IStorage* CreateMemoryStorage(const char* name);

} // namespace uvo::host

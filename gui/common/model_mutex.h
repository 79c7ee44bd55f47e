#pragma once
// The kind of lock the program's own code takes, said once: the standard library's. Its
// hand-offs and lock order are what the thread sanitizer checks; Qt's mutexes work inside
// a library it does not instrument, where it sees neither. A model's state that its event
// thread shares is guarded by a ModelMutex (not recursive); where a Part needs re-entry,
// by the standard recursive mutex (the product connection, a subscription's queue).
//
// Where a Part needs Qt's own kind, it stays: the settings model's recursive list mutex,
// which its refreshes take again, and the plain refresh mutex beside it, and the backup
// worker's recursive mutex.

#include <mutex>

namespace qmx {
namespace gui {

using ModelMutex = std::mutex;
using ModelLock = std::lock_guard<ModelMutex>;

} // namespace gui
} // namespace qmx

#pragma once
// The setter every published property of the models has: the new value is stored, and the
// property's change signal emitted with it, only when it differs from the value held.
//
//     void SetTitle(const QString& title) { SetIfChanged(*this, m_title, title, &EventsListModel::titleChanged); }
//
// The signal runs after the value is stored: a handler that reads the property back sees
// the new value.

#include <utility>

namespace qmx {
namespace gui {

// True when the value changed (and the signal was emitted).
template <class Owner, class Member, class Value, class Signal>
bool SetIfChanged(Owner& owner, Member& member, Value&& value, Signal changed)
{
    if (member == value)
        return false;
    member = std::forward<Value>(value);
    (owner.*changed)(member);
    return true;
}

} // namespace gui
} // namespace qmx

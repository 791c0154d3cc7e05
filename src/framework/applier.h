#pragma once

// The record applier: each entry of a decoded property record sets the
// property of that name, in record order, through a table of setters per
// control class (plus the table every control shares). Names that mean
// nothing on this platform (design codes such as MacProcID, DataSource,
// _ScrollOffset) are accepted and ignored.

#include <QByteArray>

#include <vector>

namespace fw {

class Control;
class Window;
struct PropEntry;
using PropRecord = std::vector<PropEntry>;

// Applies every entry in order.
void ApplyEntries(Control& control, const PropRecord& entries);
void ApplyEntries(Window& window, const PropRecord& entries);

// One entry through the tables of `className` then the shared one; false when
// no table knows the name (the entry is then ignored).
bool ApplyControlEntry(Control& control, const QByteArray& className, const PropEntry& entry);
bool ApplyWindowEntry(Window& window, const PropEntry& entry);

// Whether a setter exists for that property of that class (tests, checks).
bool HasSetter(const QByteArray& className, const QByteArray& propertyName);

} // namespace fw

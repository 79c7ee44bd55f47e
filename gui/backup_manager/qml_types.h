#pragma once
// The QML types of the backup storage.

namespace qmx {
namespace gui {

void RegisterBackupQmlTypes();

} // namespace gui
} // namespace qmx

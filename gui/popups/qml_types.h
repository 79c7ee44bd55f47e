#pragma once

namespace qmx::gui {

void RegisterPopupsQmlTypes();

} // namespace qmx::gui

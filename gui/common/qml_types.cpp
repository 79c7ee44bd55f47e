#include <gui/common/qml_types.h>

#include <gui/common/user_role.h>

namespace qmx {
namespace gui {

void RegisterCommonQmlTypes()
{
    UserRole::RegisterQmlType();
}

} // namespace gui
} // namespace qmx

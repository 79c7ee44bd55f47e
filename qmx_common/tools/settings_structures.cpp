/*
 * Holds the compiled copies of the settings conversion templates that the header declares extern,
 * and the tracer lookup they share.
 */
#include "qmx_common/tools/settings_structures.h"

namespace qmx::tools {
namespace detail {

// Null when there is no locator or no tracer; the templates carry on without one.
uvo::objptr_t<uvo::ITracer> StructuresTracer(uvo::IServiceLocator* locator)
{
    uvo::objptr_t<uvo::ITracer> tracer;
    if (!locator || locator->GetInterface(uvo::ITracer::iid, 0, reinterpret_cast<void**>(tracer.Ref())) < 0)
        tracer.reset();
    return tracer;
}

} // namespace detail

// Keep this list in step with the extern declarations in the header.
template result_t SettingsFromChangeList<qmx::settings::ChangeListSettingsA>(
    uvo::IServiceLocator*, const qmx::settings::SettingsChangeList&, qmx::settings::ChangeListSettingsA&);
template result_t SettingsFromChangeList<qmx::settings::ChangeListSettingsB>(
    uvo::IServiceLocator*, const qmx::settings::SettingsChangeList&, qmx::settings::ChangeListSettingsB&);
template result_t ChangeListFromSettings<qmx::settings::ScanTaskSettings>(
    uvo::IServiceLocator*, const qmx::settings::ScanTaskSettings&, qmx::settings::SettingsChangeList&);

} // namespace qmx::tools

// The JSON change-list loader on any file content: a result, never an exception or a crash.
// A document it accepts is flattened again from its own parse and must give the same
// changes.

#include "fuzz_support.h"

#include <qmx_common/tools/json_change_list.h>

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::MemoryFile file(fuzz::Text(data, size));
    qmx::settings::SettingsChangeList list;
    const result_t result =
        qmx::tools::json::LoadChangeListJson(nullptr, qmx::NativePath(file.Path().c_str()), list);
    if (UVO_FAILED(result) || !list.replaceAll)
        return 0;

    Json::Value root;
    Json::Reader reader;
    const std::string text(fuzz::Text(data, size));
    if (!reader.parse(text, root, true))
        std::abort();
    qmx::settings::SettingsChangeList again;
    try {
        qmx::tools::json::FlattenJson(root, qmx::tools::json::PrefixMap(), again, 0);
    } catch (const std::exception&) {
        std::abort();
    }
    if (again.changes.size() != list.changes.size())
        std::abort();
    for (std::size_t i = 0; i < list.changes.size(); ++i)
        if (!(again.changes[i].name == list.changes[i].name) || !(again.changes[i].value == list.changes[i].value))
            std::abort();
    return 0;
}

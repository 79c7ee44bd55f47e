#include <gui/common/tr_once.h>

#include <mutex>
#include <unordered_map>

namespace qmx {
namespace gui {

namespace {

// Each thread asks the process-wide table once per id and keeps where the text is; entries
// are never removed, so they stay where they are.
template <class Text, class Translate>
const Text& Once(const char* id, Translate translate)
{
    thread_local std::unordered_map<const char*, const Text*> seen;
    const auto known = seen.find(id);
    if (known != seen.end())
        return *known->second;
    static std::mutex mutex;
    static std::unordered_map<const char*, Text> translated;
    const Text* text = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = translated.find(id);
        if (found == translated.end())
            found = translated.emplace(id, translate(id)).first;
        text = &found->second;
    }
    seen.emplace(id, text);
    return *text;
}

} // namespace

const QString& TrOnce(const char* id)
{
    return Once<QString>(id, [](const char* text) { return qtTrId(text); });
}

const std::string& TrOnceUtf8(const char* id)
{
    return Once<std::string>(id, [](const char* text) { return TrOnce(text).toStdString(); });
}

} // namespace gui
} // namespace qmx

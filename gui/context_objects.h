#pragma once
// The context properties of the QML engine's root context and the objects behind them,
// owned in one list: a new QML-facing object is one Own() line, and the objects go in the
// reverse order of their creation when Clear() is called (before the engine and the
// product connection go).

#include <QObject>
#include <QQmlContext>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace qmx {
namespace gui {

class ContextObjects {
public:
    explicit ContextObjects(QQmlContext* context) noexcept : m_context(context) {}
    ~ContextObjects() { Clear(); }
    ContextObjects(const ContextObjects&) = delete;
    ContextObjects& operator=(const ContextObjects&) = delete;

    // Creates a `T` (no parent), keeps it and publishes it as `name`.
    template <class T, class... Args>
    T* Own(const char* name, Args&&... args)
    {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = object.get();
        m_objects.push_back(std::move(object));
        Set(name, raw);
        return raw;
    }

    // A value, or an object someone else owns.
    void Set(const char* name, QObject* object) { m_context->setContextProperty(QString::fromLatin1(name), object); }
    void Set(const char* name, const QVariant& value)
    {
        m_context->setContextProperty(QString::fromLatin1(name), value);
    }

    // Destroys the owned objects, the last created first.
    void Clear() noexcept
    {
        while (!m_objects.empty())
            m_objects.pop_back();
    }

private:
    QQmlContext* m_context;
    std::vector<std::unique_ptr<QObject>> m_objects;
};

} // namespace gui
} // namespace qmx

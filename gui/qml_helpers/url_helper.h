#pragma once
// "urlHelper" of QML: opens product links in the desktop's browser. Links are named by
// link id; the URL is built here, never taken whole from QML.

#include <QObject>
#include <QString>

namespace qmx {
namespace tools {

// The URL of the maker's link redirect service for a link id.
QString GetInterceptorLink(const QString& linkName);

namespace detail {
QString BuildInterceptorLink(const QString& linkName, const QString& language);
} // namespace detail

class UrlHelper : public QObject {
    Q_OBJECT

public:
    explicit UrlHelper(QObject* parent = nullptr);

public slots:
    void OpenUrlExternally(const QString& linkName);
};

} // namespace tools
} // namespace qmx

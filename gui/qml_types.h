#pragma once
// The one place where the program's QML types are registered: the fonts singleton, then
// each subsystem folder's Register...QmlTypes(). The Qt start and the Qt Quick tests call
// it, so that tests see the types the program has.

#include <QString>
#include <QUrl>

namespace qmx {
namespace gui {

// The fonts singleton's file for the UI language.
QUrl FontsSingletonUrl(const QString& language);

void RegisterQmlTypes(const QUrl& fontsUrl);

} // namespace gui
} // namespace qmx

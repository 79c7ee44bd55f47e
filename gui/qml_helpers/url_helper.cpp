/*
 * Builds a redirect URL from a link id and opens it in the desktop's browser. OpenUrlExternally
 * asks GetInterceptorLink for the URL, which joins the id with the UI language, link version and
 * product id through BuildInterceptorLink. Around the launch FONTCONFIG_FILE is taken out of the
 * process environment and then put back. Both functions catch exceptions, since the slot is there
 * to be called from QML.
 */
#include <gui/qml_helpers/url_helper.h>

#include <gui/vrek_gui.h>

#include <types/product_constants.h>

#include <uvo/rtl/error_handling.h>

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

#include <stdexcept>

namespace qmx {
namespace tools {

namespace {

constexpr char kRedirectHost[] = "https://go.morvantis.com";
constexpr char kLinkTemplate[] = "https://go.morvantis.com/?hl=%1&version=%2&pid=%3&link=%4";
constexpr char kProductId[] = "ZOLM";
constexpr char kFontconfigFile[] = "FONTCONFIG_FILE";
constexpr char kGetInterceptorLinkSignature[] = "GetInterceptorLink";
constexpr char kOpenUrlExternallySignature[] = "OpenUrlExternally";

// Taken once: the language is chosen before the first page exists and never changes.
const QString& UiLanguage()
{
    // An exception leaves the static uninitialized, so a call made before the application object
    // exists fails and a later one tries again.
    static const QString language = [] {
        const auto& instance = qmx::gui::VrekGuiApp::GetInstance();
        if (!instance)
            throw std::runtime_error("no application object");
        return QString::fromStdString(instance->GetUiLanguage());
    }();
    return language;
}

} // namespace

namespace detail {

// Language "en" and link "help" give "hl=en" at the start of the query and "link=help" at its end.
// The arguments are not percent-encoded here, so callers pass ids that can stand in a query as
// they are.
QString BuildInterceptorLink(const QString& linkName, const QString& language)
{
    // One pass: placeholder-like text inside the arguments stays as it is.
    return QString::fromLatin1(kLinkTemplate)
        .arg(language, QString::fromLatin1(qmx::product::kLinkVersion), QString::fromLatin1(kProductId), linkName);
}

} // namespace detail

QString GetInterceptorLink(const QString& linkName)
{
    try {
        const QString url = detail::BuildInterceptorLink(linkName, UiLanguage());
        UVO_TRACE(qmx::gui::GetTracer(), uvo::trace_level::info)
            << kGetInterceptorLinkSignature << " link:" << url.toStdString();
        return url;
    } catch (...) {
        UVO_TRACE(qmx::gui::GetTracer(), uvo::trace_level::error)
            << kGetInterceptorLinkSignature << " failed to get correct link, this link leads to " << kRedirectHost;
        return QString::fromLatin1(kLinkTemplate);
    }
}

UrlHelper::UrlHelper(QObject* parent) : QObject(parent) {}

void UrlHelper::OpenUrlExternally(const QString& linkName)
{
    try {
        UVO_TRACE(qmx::gui::GetTracer(), uvo::trace_level::detail) << kOpenUrlExternallySignature;
        // The browser must not inherit this program's font configuration.
        const bool hadFontconfig = qEnvironmentVariableIsSet(kFontconfigFile);
        // Copied before the removal, since the value is needed again afterwards. The environment
        // belongs to the whole process, so other code also misses the variable until it is
        // restored.
        const QByteArray fontconfig = qgetenv(kFontconfigFile);
        if (hadFontconfig && !qunsetenv(kFontconfigFile)) {
            UVO_TRACE(qmx::gui::GetTracer(), uvo::trace_level::warning)
                << " failed to unset FONTCONFIG_FILE environment variable";
        }

        // StrictMode makes a URL with forbidden characters invalid instead of letting Qt repair
        // it.
        QDesktopServices::openUrl(QUrl(GetInterceptorLink(linkName), QUrl::StrictMode));

        if (!fontconfig.isEmpty() && !qputenv(kFontconfigFile, fontconfig)) {
            UVO_TRACE(qmx::gui::GetTracer(), uvo::trace_level::warning)
                << " failed to return FONTCONFIG_FILE environment variable";
        }
    } catch (...) {
        uvo::HandleCurrentException(qmx::gui::GetTracer(), kOpenUrlExternallySignature);
    }
}

} // namespace tools
} // namespace qmx

/*
 * Grabs the contents of a QML window and stores them as a PNG, named after the current time, in
 * the temporary directory. TakeScreenshot builds the path and passes the image to SavePicture,
 * which encodes it in memory first and opens the file when that has worked. The caller gets no
 * result: a failed save shows in the trace.
 */
#include <gui/qml_helpers/screen_saver.h>

#include <gui/qml_helpers/text_tools.h>
#include <gui/vrek_gui.h>

#include <uvo/posix/file_descriptor.h>
#include <uvo/rtl/error_handling.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickWindow>
#include <QStandardPaths>

#include <cstddef>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmx {
namespace tools {

namespace {

constexpr char kTakeScreenshotSignature[] = "TakeScreenshot";

} // namespace

ScreenSaver::ScreenSaver(QObject* parent) : QObject(parent)
{
    // Makes the pointer type known by name to Qt's meta-object system, so that it can be passed as
    // a method argument.
    qRegisterMetaType<QQuickWindow*>("QQuickWindow*");
}

bool ScreenSaver::SavePicture(const QImage& image, const QString& path)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;

    // The name is predictable and the directory usually shared: never follow a planted
    // link, never write into somebody else's file.
    const QByteArray nativePath = QFile::encodeName(path);
    const uvo::posix::FileDescriptor fd(::open(nativePath.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        return false;
    struct stat st {};
    // The order matters: the file is emptied after it has proved to be a regular file of the
    // effective user, which is why open() has no O_TRUNC. A second picture within the same second
    // has the same name and replaces the first.
    return ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::ftruncate(fd.get(), 0) == 0 &&
           uvo::posix::WriteAll(fd.get(), data.constData(), static_cast<std::size_t>(data.size()));
}

void ScreenSaver::TakeScreenshot(QQuickWindow* quickWindow)
{
    try {
        UVO_TRACE(qmx::gui::GetTracer(), uvo::trace_level::detail) << kTakeScreenshotSignature;
        if (!quickWindow)
            return;
        const QString name = QStringLiteral("screen-") +
                             QString::fromStdString(qmx::utils::DateToString(std::time(nullptr), "%Y-%m-%d %H:%M:%S")) +
                             QStringLiteral(".png");
        const QString directory = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        const QString path = QDir(directory).absoluteFilePath(name);
        if (!SavePicture(quickWindow->grabWindow(), path)) {
            UVO_TRACE(qmx::gui::GetTracer(), uvo::trace_level::warning)
                << kTakeScreenshotSignature << " cannot save " << path.toStdString();
        }
    } catch (...) {
        uvo::HandleCurrentException(qmx::gui::GetTracer(), kTakeScreenshotSignature);
    }
}

} // namespace tools
} // namespace qmx

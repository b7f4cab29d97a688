#include "TestSupport.h"

#include "model/Globals.h"
#include "platform/WindowBase.h"

#include <QDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace TestSupport {

ScriptedPrompts& Prompts()
{
    return static_cast<ScriptedPrompts&>(::Prompts::Current());
}

QString DataPath(const QString& name)
{
    return QDir(QStringLiteral(HARNVELD_TEST_DATA)).filePath(name);
}

void ResetGlobals()
{
    Globals::ThePrefs.clear();
    Globals::Delimiter.clear();
    Globals::rR.fill(0.0);
    Globals::devVersion = false;
    // A test that quit the application leaves the flag behind it.
    WindowBase::SetAppQuitting(false);
}

bool WriteNativeFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

} // namespace TestSupport

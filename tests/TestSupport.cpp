#include "TestSupport.h"

#include "model/Globals.h"
#include "platform/WindowBase.h"

#include <QDir>
#include <gtest/gtest.h>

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

} // namespace TestSupport

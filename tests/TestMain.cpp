#include "TestSupport.h"

#include "platform/ExceptionBarrier.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <gmock/gmock.h>

namespace {

// Every test starts with fresh scripted prompts and module state, and ends with no
// window left open. A prompt that needs an answer nobody queued fails the test.
class IsolationListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        auto prompts = std::make_unique<ScriptedPrompts>();
        prompts->onUnexpected = [](const QString& what) {
            ADD_FAILURE() << "unexpected prompt: " << what.toStdString();
        };
        Prompts::Install(std::move(prompts));
        ExceptionBarrier::SetHandler({});
        TestSupport::ResetGlobals();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // The windows a test leaves open close as a user who keeps nothing closes them.
        Prompts::Install(std::make_unique<TestSupport::DroppingPrompts>());
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The leak checker of Debian's GCC 12 reads the dynamic thread-local blocks it
// noted from __tls_get_addr; with the printer plugin's libraries loaded under a
// UTF-8 locale one of them is noted with a bogus range, and the checker crashes at
// exit after every test passed. Blocks of those libraries hold none of our memory.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own, so test programs running side by side never share a
    // preferences file.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);

    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());

    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new IsolationListener);
    return RUN_ALL_TESTS();
}

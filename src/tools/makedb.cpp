// harnveld-makedb <data folder> <database file>: builds the shipped database from
// the data folder's text files when no file, or an empty one, stands at
// <database file>.
#include "app/ShippedDatabase.h"
#include "platform/ScriptedPrompts.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // Past a file-size limit the build fails with the engine's text and leaves no
    // part behind, rather than ending by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: harnveld-makedb <data folder> <database file>\n");
        return 2;
    }
    // No dialog can show here: whatever the records would tell is kept and printed.
    auto* prompts = new ScriptedPrompts;
    Prompts::Install(std::unique_ptr<Prompts>(prompts));

    QString error;
    const ShippedDatabase::Result result = ShippedDatabase::Build(args.at(1), args.at(2), &error);
    for (const QString& message : prompts->Messages())
        std::fprintf(stderr, "harnveld-makedb: %s\n", qPrintable(message));
    switch (result) {
    case ShippedDatabase::Result::Built:
        std::printf("harnveld-makedb: built %s\n", qPrintable(args.at(2)));
        return 0;
    case ShippedDatabase::Result::AlreadyThere:
        return 0;
    case ShippedDatabase::Result::Failed:
        break;
    }
    std::fprintf(stderr, "harnveld-makedb: %s\n", qPrintable(error));
    return 1;
}

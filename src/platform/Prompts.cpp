#include "Prompts.h"
#include "HeldFiles.h"
#include "QtPrompts.h"

#include <QFileInfo>
#include <QPrinter>

namespace {
std::unique_ptr<Prompts>& installed()
{
    static std::unique_ptr<Prompts> prompts;
    return prompts;
}
} // namespace

Prompts& Prompts::Current()
{
    auto& p = installed();
    if (!p)
        p = std::make_unique<QtPrompts>();
    return *p;
}

// Every file the user names for a write comes through here: an export, a printout
// or a new database written over a file that a window holds open would destroy its
// database under it. The same file by device and inode, so a link or a hard link
// to it is no way round.
bool Prompts::refusedForWriting(const QString& path)
{
    if (path.isEmpty() || HeldFiles::Count(path) == 0)
        return false;
    MsgBox(QStringLiteral("\"%1\" is open in a window. Close that window first, or choose another name.")
               .arg(QFileInfo(path).fileName()));
    return true;
}

QString Prompts::SaveFile(const FileDialogSpec& spec)
{
    const QString path = ShowSaveDialog(spec);
    return refusedForWriting(path) ? QString() : path;
}

bool Prompts::PrintDialog(QPrinter& printer)
{
    return ShowPrintDialog(printer) && !refusedForWriting(printer.outputFileName());
}

std::unique_ptr<Prompts> Prompts::Install(std::unique_ptr<Prompts> prompts)
{
    auto previous = std::move(installed());
    installed() = std::move(prompts);
    return previous;
}

#include "Prompts.h"
#include "HeldFiles.h"
#include "QtPrompts.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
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
    if (path.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName();
    if (HeldFiles::Count(path) > 0) {
        MsgBox(QStringLiteral("\"%1\" is open in a window. Close that window first, or choose another name.")
                   .arg(name));
        return true;
    }
    // The engine finds a database's logs by their names beside it: a file written
    // there would be played into the database, or would take its log's place.
    const QString canonical =
        QString::fromStdString(std::filesystem::weakly_canonical(QFile::encodeName(path).toStdString()).string());
    for (const char* ending : {"-journal", "-wal", "-shm"}) {
        const QString end = QString::fromLatin1(ending);
        for (const QString& candidate : {path, canonical}) {
            if (candidate.endsWith(end) && HeldFiles::Count(candidate.chopped(end.size())) > 0) {
                MsgBox(QStringLiteral("\"%1\" is the name of a log file of a database open in a window. Close "
                                      "that window first, or choose another name.")
                           .arg(name));
                return true;
            }
        }
    }
    return false;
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

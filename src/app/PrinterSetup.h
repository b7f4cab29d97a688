#pragma once
#include <QPageLayout>
#include <QString>
#include <functional>
#include <optional>

class PrintSurface;
class QPrinter;

// The page setup kept in the preference "PrinterSetup": our own text of page size,
// orientation and margins (never an output file), Base64 in lines of 76
// characters. Every print command reads it through here; only the application's
// Printer Setup command writes it.
namespace PrinterSetup {

QString Encode(const QPageLayout& layout);
// The layout in a stored text; nothing for a text that is not ours or not sane.
std::optional<QPageLayout> Decode(const QString& stored);

// The stored layout, if there is a usable one.
std::optional<QPageLayout> Stored();
void Store(const QPageLayout& layout);
// Gives printer the stored layout; a printer without one keeps its default.
void Apply(QPrinter& printer);

// A print command: the print dialog on the stored layout, then draw on the chosen
// printer. A printout that fails shows failureText. Nothing happens when cancelled.
void Print(const std::function<void(PrintSurface& surface)>& draw, const QString& failureText);

} // namespace PrinterSetup

/*
 * Turns a list of rows into a menu appended to a bar, giving the clipboard items their fallback.
 */
#include "MenuTable.h"

namespace MenuTable {

namespace {
// The clipboard items have no handler of the program: they act on the focused field.
MenuItem::Fallback fallbackOf(const QString& name)
{
    // Names are compared exactly; any other name gets None.
    if (name == QLatin1String("EditCut"))
        return MenuItem::Fallback::Cut;
    if (name == QLatin1String("EditCopy"))
        return MenuItem::Fallback::Copy;
    if (name == QLatin1String("EditPaste"))
        return MenuItem::Fallback::Paste;
    return MenuItem::Fallback::None;
}
} // namespace

void AddMenu(MenuBar* bar, const char* name, const char* caption, std::initializer_list<Row> rows)
{
    auto* menu = new MenuItem(QString::fromLatin1(name), QString::fromLatin1(caption), QString(), MenuItem::Kind::Menu, true);
    bar->Append(menu);
    for (const Row& row : rows) {
        const QString itemName = QString::fromLatin1(row.name);
        auto* item = new MenuItem(itemName, QString::fromLatin1(row.caption), QString::fromLatin1(row.shortcut), row.kind, row.autoEnable);
        // Rows of Kind::Quit get no fallback; all other rows, separators included, get one, None
        // for most.
        if (row.kind != MenuItem::Kind::Quit)
            item->SetFallback(fallbackOf(itemName));
        // The menu is found again by name; it exists because it was appended at the start.
        bar->Child(QString::fromLatin1(name))->Append(item);
    }
}

} // namespace MenuTable

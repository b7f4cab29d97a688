#pragma once
#include "platform/MenuBar.h"

#include <initializer_list>

// The rows from which the two menu bars are built.
namespace MenuTable {

struct Row {
    const char* name;
    const char* caption; // "&" before the letter that Alt (in the bar) or the letter (in a menu) picks
    const char* shortcut; // "" for none; separators leave it unset
    MenuItem::Kind kind = MenuItem::Kind::Item;
    bool autoEnable = true;
};

// Appends a menu with its items to bar, in row order.
void AddMenu(MenuBar* bar, const char* name, const char* caption, std::initializer_list<Row> rows);

} // namespace MenuTable

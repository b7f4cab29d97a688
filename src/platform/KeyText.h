#pragma once
#include <QString>

class QKeyEvent;

// The text of a pressed key as the fields' key handlers compare it.
namespace KeyText {

// The key's text, except that Return and the keypad's Enter are both "\r": Enter
// commits what Return commits, whatever text the platform gives either key.
QString Of(const QKeyEvent& event);

} // namespace KeyText

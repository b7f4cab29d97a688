#pragma once
#include <QString>

// The program's long version text, fixed at build time. A developer build carries
// the developer marker in it, which selects the developer menu bar.
namespace AppVersion {
QString LongVersion();
QString DeveloperMarker();
}

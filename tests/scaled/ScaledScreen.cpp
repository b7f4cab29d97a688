// A desktop scaled to 200 % tells the program so through its environment, before
// the application object exists; static initialisation comes before the test main.
#include <QByteArray>
#include <QtGlobal>

namespace {
[[maybe_unused]] const bool scaled = qputenv("QT_SCALE_FACTOR", QByteArray("2"));
} // namespace

/*
 * Builds the long version text from the build's version macro, adding the developer marker only
 * when the developer-build macro is defined.
 */
#include "AppVersion.h"

#ifndef HARNVELD_VERSION_TEXT
#define HARNVELD_VERSION_TEXT "1.0.0"
#endif

namespace AppVersion {

QString DeveloperMarker()
{
    return QStringLiteral("(developer build)");
}

QString LongVersion()
{
    QString text = QStringLiteral("Harnveld " HARNVELD_VERSION_TEXT);
#ifdef HARNVELD_DEV_BUILD
    text += QLatin1Char(' ') + DeveloperMarker();
#endif
    return text;
}

} // namespace AppVersion

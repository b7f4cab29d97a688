#include "TrialFolders.h"

#include "StaleFiles.h"

#include <sys/stat.h>

void TrialFolders::RemoveStale(const QString& folder)
{
    // Earlier versions tried a recovery on a full copy in a folder of this naming;
    // one killed halfway left it. None is in use after an hour.
    StaleFiles::Sweep(folder, {[](const QString& name) {
                                   return name.startsWith(QLatin1String(".hv-recovery-")) && name.size() == 19;
                               },
                               [](const QString&, const struct stat& status) {
                                   return StaleFiles::OlderThan(status, 60 * 60);
                               },
                               {QStringLiteral("trial.rpd"), QStringLiteral("trial.rpd-journal"),
                                QStringLiteral("trial.rpd-wal"), QStringLiteral("trial.rpd-shm")}});
}

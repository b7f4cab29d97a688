// News between listeners on one file: the same file whatever path or link led to
// it, never another file, never the sender itself.
#include "ModelTestSupport.h"
#include "model/RecordNews.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace ModelTest;

TEST(RecordNews, ReachesEveryOtherListenerOnTheSameFileOnly)
{
    Folder folder;
    const QString file = folder.Path(QStringLiteral("d.rpd"));
    WriteFile(file, "x");
    WriteFile(folder.Path(QStringLiteral("copy.rpd")), "x");
    ASSERT_TRUE(QFile::link(file, folder.Path(QStringLiteral("link.rpd"))));
    QDir().mkpath(folder.Path(QStringLiteral("sub")));

    // Held open as a connection holds it: the file's inode stays its own.
    QFile held(file);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));

    QStringList heard;
    std::function<void()> whenLinkHears;
    auto listener = [&](const QString& name, const QString& path) {
        auto news = std::make_unique<RecordNews>();
        news->Listen(path, [&, name](const RecordNews::Item& item) {
            const bool saved = item.change == RecordNews::Change::Saved;
            heard << QStringLiteral("%1:%2 %3 %4")
                         .arg(name, item.table)
                         .arg(item.key)
                         .arg(saved ? QStringLiteral("saved") : QStringLiteral("deleted"));
            if (name == QLatin1String("link") && whenLinkHears)
                whenLinkHears();
        });
        return news;
    };
    auto sender = listener(QStringLiteral("sender"), file);
    auto viaLink = listener(QStringLiteral("link"), folder.Path(QStringLiteral("link.rpd")));
    auto viaOtherPath = listener(QStringLiteral("path"), folder.Path(QStringLiteral("sub/../d.rpd")));
    auto copy = listener(QStringLiteral("copy"), folder.Path(QStringLiteral("copy.rpd")));
    auto missing = listener(QStringLiteral("missing"), folder.Path(QStringLiteral("none.rpd")));
    EXPECT_EQ(sender->Others(), 2);
    EXPECT_EQ(missing->Others(), 0);

    sender->Tell({QStringLiteral("Props"), 7, RecordNews::Change::Saved});
    EXPECT_EQ(heard, QStringList({QStringLiteral("link:Props 7 saved"), QStringLiteral("path:Props 7 saved")}));

    // One that stops (its window closed) hears nothing more, also when it stops
    // while the news goes round; the others still hear it.
    heard.clear();
    whenLinkHears = [&] { viaOtherPath.reset(); };
    copy->Tell({QStringLiteral("Profile"), 2, RecordNews::Change::Deleted});
    EXPECT_TRUE(heard.isEmpty());
    sender->Tell({QStringLiteral("Profile"), 2, RecordNews::Change::Deleted});
    EXPECT_EQ(heard, QStringList{QStringLiteral("link:Profile 2 deleted")});
    whenLinkHears = nullptr;

    // A file put in place of the one a window opened is another file.
    viaLink->Stop();
    ASSERT_TRUE(QFile::remove(file));
    WriteFile(file, "new");
    auto later = listener(QStringLiteral("later"), file);
    heard.clear();
    sender->Tell({QStringLiteral("Props"), 1, RecordNews::Change::Saved});
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(later->Others(), 0);
}

// Paths the database engine cannot take are named as such.
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "model/ClassDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A path of exactly length characters ending in name, in folders made under base.
QString PathOfLength(const QString& base, int length, const QString& name)
{
    QString folder = base;
    while (folder.size() + 1 + name.size() < length) {
        const int room = length - int(folder.size()) - 2 - int(name.size());
        folder += QLatin1Char('/') + QString(std::clamp(room, 1, 200), QLatin1Char('d'));
        QDir().mkpath(folder);
    }
    return folder + QLatin1Char('/') + name;
}

} // namespace

// Beyond the engine's limit (512 bytes, of which it keeps 8 for the journal's name)
// a database is neither made nor opened, and the message says why, with the length;
// at the limit it is both.
TEST(EngineConnection, APathTooLongForTheEngineIsSaidToBe)
{
    ModelTest::Folder folder;
    const QString made = folder.Path(QStringLiteral("made.rpd"));
    {
        ClassDB maker;
        ASSERT_TRUE(maker.NewDB(made));
    }
    struct Case {
        int length;
        QString name;
        QString why; // empty: opens
    };
    const QString umlaut = QString::fromUtf8("d\xC3\xBC.rpd");
    const Case cases[] = {
        {504, QStringLiteral("d.rpd"), QString()},
        {505, QStringLiteral("d.rpd"), "(505 characters; the engine takes at most 504)."},
        {1166, QStringLiteral("d.rpd"), "(1166 characters; the engine takes at most 504)."},
        {504, umlaut, "(504 characters, 505 bytes; the engine takes at most 504)."},
    };
    auto& p = TestSupport::Prompts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const QString base = folder.Path(QStringLiteral("x%1%2").arg(c.length).arg(c.name.size()));
        const QString path = PathOfLength(base, c.length, c.name);
        ASSERT_EQ(path.size(), c.length);
        p.shown.clear();
        ClassDB db;
        const bool created = db.NewDB(path);
        db.CloseDB();
        EXPECT_EQ(created, c.why.isEmpty());
        if (!c.why.isEmpty()) {
            EXPECT_EQ(p.Messages(), QStringList("Cannot create the database \"" + c.name
                                                + "\": its path is too long for the database engine " + c.why));
            EXPECT_FALSE(QFileInfo::exists(path)); // nothing left behind
            ASSERT_TRUE(QFile::copy(made, path));
        }
        p.shown.clear();
        const int opened = db.OpenDB(path);
        db.CloseDB();
        if (c.why.isEmpty()) {
            EXPECT_EQ(opened, ClassDB::Opened);
            EXPECT_TRUE(p.Messages().isEmpty());
        } else {
            EXPECT_EQ(opened, ClassDB::CannotOpen);
            EXPECT_EQ(p.Messages(), QStringList("Cannot open the database \"" + c.name
                                                + "\": its path is too long for the database engine " + c.why));
        }
    }
}

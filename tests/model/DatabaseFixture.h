/*
 * Gives each test a new, open database in a folder of its own. addProp writes a Props row with a
 * name and diameter 254, and messages reads back the prompts shown.
 */
#pragma once
#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "model/ClassDB.h"
#include "model/DatabaseRecord.h"

#include <gtest/gtest.h>

namespace ModelTest {

// A new database of this program's, open, in a folder of the test's own.
class DatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.Path(QStringLiteral("test.rpd"));
        ASSERT_TRUE(ClassDB().NewDB(path));
        ASSERT_EQ(db.OpenDB(path), ClassDB::Opened);
    }

    int32_t addProp(const QString& name, int32_t key = 0)
    {
        DatabaseRecord record;
        // Only Name and Dia are set; every other column is left to SetRecord.
        record.SetColumn(QStringLiteral("Name"), name);
        record.SetDoubleColumn(QStringLiteral("Dia"), 254);
        // The result of SetRecord, which callers treat as the row's key.
        return db.SetRecord(QStringLiteral("Props"), record, key);
    }

    QStringList messages() { return TestSupport::Prompts().Messages(); }

    Folder folder;
    QString path;
    ClassDB db;
};

} // namespace ModelTest

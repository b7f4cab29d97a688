#include "ClassPolare.h"

#include "ClassDB.h"
#include "RowPrint.h"

#include <algorithm>
#include <vector>

ClassPolare::ClassPolare(ClassDB* db)
    : db(db)
{
}

int32_t ClassPolare::DB2Polare(int32_t profilId, double re)
{
    if (db == nullptr)
        return 0;
    auto rows = db->ReadByKey(QStringLiteral("Polare"), {QStringLiteral("profil_id"), QStringLiteral("Re")},
                              {DbValue(profilId), DbValue(re)});
    if (!rows) {
        storedPrint.clear();
        return 0;
    }
    storedPrint = RowPrint::Of(QStringLiteral("Polare"), *rows);
    // The record holds 33 points; a 33rd row left unread would be lost at the next save.
    int32_t i = 0;
    const QString myid = QStringLiteral("myid");
    const QString caName = QStringLiteral("ca");
    const QString cwName = QStringLiteral("cw");
    const QString alphaName = QStringLiteral("alpha");
    for (; !rows->Eof() && i < MaxPoints; rows->MoveNext(), ++i) {
        id[std::size_t(i)] = rows->Field(myid).IntegerValue();
        ca[std::size_t(i)] = rows->Field(caName).DoubleValue();
        cw[std::size_t(i)] = rows->Field(cwName).DoubleValue();
        alpha[std::size_t(i)] = rows->Field(alphaName).DoubleValue();
    }
    n_points = i;
    return i;
}

bool ClassPolare::Polare2DB(int32_t profilId, double re)
{
    if (db == nullptr)
        return false;
    const int points = std::clamp(n_points, 0, MaxPoints);
    const auto keysBefore = id;
    const bool show = db->SetShowErrors(false);
    bool ok = false;
    {
        ClassDB::Transaction transaction(*db);
        // Rows are addressed by the engine's own row number: myid need not be
        // unique in a file (a row of key 0 may belong to any airfoil).
        auto rows = transaction.Begun()
            ? db->Select(QStringLiteral("select rowid, myid from Polare where profil_id=? and Re=? order by rowid"),
                         {DbValue(profilId), DbValue(re)})
            : std::nullopt;
        ok = rows.has_value();
        int i = 0;
        for (; ok && !rows->Eof() && i < points; rows->MoveNext(), ++i) {
            const std::size_t k = std::size_t(i);
            // A point never stored keeps the row's own key rather than writing 0 into it.
            if (id[k] == 0)
                id[k] = rows->IdxField(2).IntegerValue();
            ok = db->Execute(QStringLiteral("update Polare set ca=?,cw=?,alpha=?,myid=? where rowid=?"),
                             {DbValue(ca[k]), DbValue(cw[k]), DbValue(alpha[k]), DbValue(id[k]),
                              rows->IdxField(1)});
        }
        for (; ok && !rows->Eof(); rows->MoveNext())
            ok = db->Execute(QStringLiteral("delete from Polare where rowid=?"), {rows->IdxField(1)});
        DatabaseRecord record;
        for (; ok && i < points; ++i) {
            const std::size_t k = std::size_t(i);
            record.SetIntegerColumn(QStringLiteral("profil_id"), profilId);
            record.SetDoubleColumn(QStringLiteral("Re"), re);
            record.SetDoubleColumn(QStringLiteral("ca"), ca[k]);
            record.SetDoubleColumn(QStringLiteral("cw"), cw[k]);
            record.SetDoubleColumn(QStringLiteral("alpha"), alpha[k]);
            id[k] = db->InsertRec(QStringLiteral("Polare"), record);
            ok = id[k] != 0;
        }
        ok = ok && transaction.Commit();
        if (!ok)
            transaction.Rollback();
    }
    db->SetShowErrors(show);
    if (ok) {
        // The rows as they now stand: those kept in their order, then those added.
        RowPrint print;
        DatabaseRecord row;
        for (int k = 0; k < points; ++k) {
            const std::size_t p = std::size_t(k);
            row.SetIntegerColumn(QStringLiteral("myid"), id[p]);
            row.SetIntegerColumn(QStringLiteral("profil_id"), profilId);
            row.SetDoubleColumn(QStringLiteral("Re"), re);
            row.SetDoubleColumn(QStringLiteral("ca"), ca[p]);
            row.SetDoubleColumn(QStringLiteral("cw"), cw[p]);
            row.SetDoubleColumn(QStringLiteral("alpha"), alpha[p]);
            print.AddRow(QStringLiteral("Polare"), row);
        }
        storedPrint = print.Result();
    }
    if (!ok) {
        id = keysBefore;
        // Inside the caller's unit (an airfoil saved with its polars) once that has ended.
        db->ShowFailure();
    }
    return ok;
}

/*
 * Reads a propeller (name, diameter, blade count, and chord ratio and blade angle per station)
 * from a text file or a Props row, stores it back, and holds its airfoil in prof. DB2Prop loads
 * the row and then the airfoil named by profil_id. calc_beta derives beta, tr, t, H and HD from
 * otr, beta_u, the airfoil's delta_beta, tau, tf and Radius, so it must run again after any of
 * these changes. storedPrint keeps the row as read or last stored.
 */
#include "ClassProp.h"

#include "ClassDB.h"
#include "Globals.h"
#include "TextLineReader.h"
#include "platform/NumberText.h"
#include "platform/VectorState.h"

#include <cmath>

ClassProp::ClassProp(ClassDB* db)
    : db(db)
    , prof(db)
{
}

bool ClassProp::read_propgeo(const QString& path, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    TextLineReader file;
    if (!file.Open(path))
        return fail(file.OpenFailure(QStringLiteral("Cannot open the propeller file: ")));
    name = Globals::CleanName(file.ReadLine());
    Dia = NumberText::Val(file.ReadLine());
    Blattzahl = NumberText::ToInt32(NumberText::Val(file.ReadLine()));
    for (int i = FirstStation; i <= LastStation; ++i) {
        const QString line = file.ReadLine();
        tr[std::size_t(i)] = NumberText::Val(Globals::NthPart(line, 1));
        beta_u[std::size_t(i)] = NumberText::Val(Globals::NthPart(line, 2));
    }
    // otr keeps the file's ratios; t here leaves out tf until calc_beta runs.
    Radius = Dia / 2;
    for (std::size_t i = FirstStation; i <= LastStation; ++i) {
        t[i] = tr[i] * Radius;
        otr[i] = tr[i];
    }
    if (!file.Refusal().isEmpty())
        return fail(file.Refusal());
    return true;
}

void ClassProp::Prop2DB()
{
    if (db == nullptr) {
        id = 0;
        return;
    }
    DatabaseRecord record;
    record.SetIntegerColumn(QStringLiteral("myid"), id);
    record.SetColumn(QStringLiteral("Name"), name);
    record.SetDoubleColumn(QStringLiteral("Dia"), Dia);
    record.SetIntegerColumn(QStringLiteral("blattzahl"), Blattzahl);
    record.SetIntegerColumn(QStringLiteral("profil_id"), profil_id);
    // Columns tR0..tR8 and b0..b8 map to stations FirstStation..FirstStation+8.
    for (int i = 0; i <= 8; ++i)
        record.SetDoubleColumn(QStringLiteral("tR%1").arg(i), otr[std::size_t(i + FirstStation)]);
    for (int i = 0; i <= 8; ++i)
        record.SetDoubleColumn(QStringLiteral("b%1").arg(i), beta_u[std::size_t(i + FirstStation)]);
    record.SetIntegerColumn(QStringLiteral("rpm"), lastrpm);
    record.SetDoubleColumn(QStringLiteral("tau"), tau);
    // SetRecord returns the row's key, or 0 on failure, and puts the written row's print into
    // storedPrint.
    id = db->SetRecord(QStringLiteral("Props"), record, id, &storedPrint);
    if (id > 0)
        changedElsewhere.reset();
}

void ClassProp::TakeStoredPrint()
{
    DatabaseRecord record;
    if (db != nullptr && id >= 1 && db->GetRecord(QStringLiteral("Props"), record, id) > 0)
        storedPrint = RowPrint::Of(QStringLiteral("Props"), record);
}

int32_t ClassProp::DB2Prop(int32_t key)
{
    DatabaseRecord record;
    changedElsewhere.reset();
    // A missing row leaves every field as it was, but the airfoil is still reloaded by the old
    // profil_id and calc_beta still runs.
    id = db != nullptr ? db->GetRecord(QStringLiteral("Props"), record, key) : 0;
    storedPrint = id > 0 ? RowPrint::Of(QStringLiteral("Props"), record) : QByteArray();
    if (id > 0) {
        id = record.IntegerColumn(QStringLiteral("myid"));
        name = Globals::CleanName(record.Column(QStringLiteral("Name")));
        Dia = record.DoubleColumn(QStringLiteral("Dia"));
        profil_id = record.IntegerColumn(QStringLiteral("profil_id"));
        Blattzahl = NumberText::ToInt32(record.DoubleColumn(QStringLiteral("blattzahl")));
        for (int i = 0; i <= 8; ++i)
            otr[std::size_t(i + FirstStation)] = record.DoubleColumn(QStringLiteral("tR%1").arg(i));
        for (int i = 0; i <= 8; ++i)
            beta_u[std::size_t(i + FirstStation)] = record.DoubleColumn(QStringLiteral("b%1").arg(i));
        lastrpm = record.IntegerColumn(QStringLiteral("rpm"));
        tau = record.DoubleColumn(QStringLiteral("tau"));
    }
    // DB2Profil returns 0 for a missing airfoil or one with an empty polar, so profil_id is then
    // 0.
    profil_id = prof.DB2Profil(profil_id);
    Radius = Dia / 2;
    calc_beta();
    return id;
}

void ClassProp::calc_beta()
{
    VectorState::ClearUpperHalves();
    for (std::size_t i = FirstStation; i <= LastStation; ++i) {
        beta[i] = (beta_u[i] + prof.delta_beta) + tau;
        tr[i] = otr[i] * tf;
        t[i] = (otr[i] * tf) * Radius;
        // H is 2π·rR·Radius·tan(beta). Example: Radius 0.1, rR 0.75, beta 20 give 0.4712·0.364 ≈
        // 0.1715, so HD = 0.1715/0.2 ≈ 0.857.
        H[i] = (((Globals::rR[i] * 6.283185307179586) * Radius) * std::sin(beta[i] / 57.3)) / std::cos(beta[i] / 57.3);
        HD[i] = H[i] / Dia;
    }
}

// Runs show, which may load another propeller into this one, then puts back the values held before
// it, together with their name and key.
void ClassProp::KeepAcross(const std::function<void()>& show)
{
    ClassProp typed(db);
    typed.CopyProp(*this);
    const QString typedName = name;
    const int32_t typedId = id;
    show();
    CopyProp(typed);
    if (profil_id == 0)
        prof.pic = QImage(); // as the airfoil list leaves a propeller without one
    name = typedName;
    id = typedId;
    calc_beta();
}

void ClassProp::CopyProp(const ClassProp& source)
{
    Dia = source.Dia;
    Blattzahl = source.Blattzahl;
    tf = source.tf;
    for (std::size_t i = FirstStation; i <= LastStation; ++i) {
        otr[i] = source.otr[i];
        beta_u[i] = source.beta_u[i];
    }
    lastrpm = source.lastrpm;
    tau = source.tau;
    // The airfoil is read again only when the key differs, and the result may be 0.
    if (source.profil_id != profil_id)
        profil_id = prof.DB2Profil(source.profil_id);
    Radius = Dia / 2;
}
